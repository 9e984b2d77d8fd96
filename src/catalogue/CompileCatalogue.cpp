// Build step: reads and checks the catalogue's data files and writes the
// compiled catalogue the program ships. A data error stops the build with
// the loader's message.
#include "catalogue/Catalogue.h"
#include "core/Failure.h"

#include <QCoreApplication>
#include <QSaveFile>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: veltrano-compile-catalogue OUT.bin FILE.json...\n");
        return 2;
    }
    try {
        const catalogue::Catalogue c = catalogue::Catalogue::fromFiles(args.mid(1));
        QSaveFile out(args.first());
        if (!out.open(QIODevice::WriteOnly) || out.write(c.toBinary()) < 0 || !out.commit()) {
            std::fprintf(stderr, "%s: %s\n", qPrintable(args.first()), qPrintable(out.errorString()));
            return 1;
        }
    } catch (const Failure &f) {
        std::fprintf(stderr, "%s\n", f.message().toLocal8Bit().constData());
        return 1;
    }
    return 0;
}
