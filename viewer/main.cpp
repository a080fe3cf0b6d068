#include <QApplication>

#include "qumbel.h"

int main(int argc, char *argv[])
{
    // Whole scale factors only, so the pictures stay pixel-sharp.
    QGuiApplication::setHighDpiScaleFactorRoundingPolicy(Qt::HighDpiScaleFactorRoundingPolicy::Round);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Qumbel"));
    QApplication::setApplicationVersion(QStringLiteral("1.00"));

    try {
        qumbel::Qumbel window;
        window.show();
        return QApplication::exec();
    } catch (const qumbel::RunTimeFailure &failure) {
        qumbel::reportRunTimeFailure(failure.what());
        return 1;
    }
}
