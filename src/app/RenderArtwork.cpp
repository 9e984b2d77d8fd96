// Build step: paints the splash picture once, so start-up only decodes it.
#include "app/Artwork.h"

#include <QGuiApplication>

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    if (argc != 2)
        return 2;
    return artwork::splash(QSize(505, 425)).save(QString::fromLocal8Bit(argv[1])) ? 0 : 1;
}
