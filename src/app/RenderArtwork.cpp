// Build step: paints the splash picture once, so start-up only decodes it.
#include "app/Artwork.h"

#include <QGuiApplication>

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    if (argc != 2)
        return 2;
    const QString dir = QString::fromLocal8Bit(argv[1]);
    bool ok = artwork::splash(QSize(505, 425)).save(dir + QStringLiteral("/splash.png"));
    for (const int size : artwork::iconSizes())
        ok = artwork::paintedIcon(size).save(dir + QStringLiteral("/icon-%1.png").arg(size)) && ok;
    return ok ? 0 : 1;
}
