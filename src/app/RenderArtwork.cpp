// Build step: paints the splash picture and the program icon once, so
// start-up only uses their pixels.
#include "app/Artwork.h"

#include <QGuiApplication>
#include <QImage>

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    if (argc != 2)
        return 2;
    const QString dir = QString::fromLocal8Bit(argv[1]);
    // Raw 32-bit pixels: start-up uses them in place (see rawPicture).
    const QImage splash = artwork::splash(QSize(505, 425)).toImage().convertToFormat(QImage::Format_RGB32);
    bool ok = artwork::writeRawPicture(dir + QStringLiteral("/splash.raw"), splash);
    for (const int size : artwork::iconSizes()) {
        const QImage icon = artwork::paintedIcon(size).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
        ok = artwork::writeRawPicture(dir + QStringLiteral("/icon-%1.raw").arg(size), icon) && ok;
    }
    return ok ? 0 : 1;
}
