// Build step: paints the program icon at the desktop's icon-theme sizes,
// from the same artwork as the icon compiled into the program.
#include "app/Artwork.h"

#include <QGuiApplication>

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    if (argc < 3)
        return 2;
    const QString dir = QString::fromLocal8Bit(argv[1]);
    bool ok = true;
    for (int i = 2; i < argc; ++i) {
        const int size = QByteArray(argv[i]).toInt();
        ok = size > 0 && artwork::paintedIcon(size).save(dir + QStringLiteral("/veltrano-%1.png").arg(size)) && ok;
    }
    return ok ? 0 : 1;
}
