#include "pictures.h"

#include <QImageReader>
#include <QString>

namespace qumbel {

Image1Array loadImage1()
{
    Image1Array holders;
    for (int i = 0; i < int(holders.size()); ++i) {
        const QString path = QStringLiteral(":/frames/pic%1.jpg").arg(i, 2, 10, QLatin1Char('0'));
        QImageReader reader(path, "jpeg");
        QImage image = reader.read();
        if (image.isNull())
            throw RunTimeFailure("cannot decode the embedded picture " + path.toStdString() + ": "
                                 + reader.errorString().toStdString());
        holders[i] = std::make_shared<QtPicture>(std::move(image));
    }
    return holders;
}

}  // namespace qumbel
