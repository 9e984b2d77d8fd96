// Build step: paints the splash picture once, so start-up only decodes it.
#include "app/Artwork.h"

#include <QFile>
#include <QGuiApplication>
#include <QImage>

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    if (argc != 2)
        return 2;
    const QString dir = QString::fromLocal8Bit(argv[1]);
    // The splash as raw 32-bit pixels behind a small header: start-up uses
    // them in place instead of decoding a picture file.
    const QImage splash = artwork::splash(QSize(505, 425)).toImage().convertToFormat(QImage::Format_RGB32);
    QFile raw(dir + QStringLiteral("/splash.raw"));
    bool ok = raw.open(QIODevice::WriteOnly);
    const quint32 header[2] = {quint32(splash.width()), quint32(splash.height())};
    ok = ok && raw.write(reinterpret_cast<const char *>(header), sizeof header) == sizeof header;
    for (int y = 0; ok && y < splash.height(); ++y)
        ok = raw.write(reinterpret_cast<const char *>(splash.constScanLine(y)), splash.width() * 4) == splash.width() * 4;
    raw.close();
    for (const int size : artwork::iconSizes())
        ok = artwork::paintedIcon(size).save(dir + QStringLiteral("/icon-%1.png").arg(size)) && ok;
    return ok ? 0 : 1;
}
