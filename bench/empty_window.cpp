// The Qt runtime's own baseline: an empty window of the program's client
// size, built the way the program builds its window, and nothing else.
#include <QApplication>
#include <QWidget>

#include "design.h"

int main(int argc, char *argv[])
{
    QGuiApplication::setHighDpiScaleFactorRoundingPolicy(Qt::HighDpiScaleFactorRoundingPolicy::Round);
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QString::fromUtf8(qumbel::design.title));
    window.setFixedSize(qumbel::clientPixels.width, qumbel::clientPixels.height);
    window.show();
    return QApplication::exec();
}
