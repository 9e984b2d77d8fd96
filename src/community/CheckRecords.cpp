// Build step: reads and checks the community's data files and copies them,
// checked, to where the program's resources are made from. A data error
// stops the build with the loader's message.
#include "community/Records.h"
#include "core/Failure.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() != 3) {
        std::fprintf(stderr, "usage: veltrano-check-community OUTDIR contributors.json addons.json\n");
        return 2;
    }
    try {
        QList<QByteArray> bytes;
        for (const QString &path : args.mid(1)) {
            QFile in(path);
            if (!in.open(QIODevice::ReadOnly))
                throw Failure(QStringLiteral("%1: %2").arg(path, in.errorString()));
            bytes << in.readAll();
        }
        records::contributorsFrom(bytes[0], args[1]);
        records::addonsFrom(bytes[1], args[2]);
        QDir().mkpath(args[0]);
        for (int i = 0; i < 2; ++i) {
            QSaveFile out(QDir(args[0]).filePath(QFileInfo(args[i + 1]).fileName()));
            if (!out.open(QIODevice::WriteOnly) || out.write(bytes[i]) != bytes[i].size() || !out.flush() || !out.commit())
                throw Failure(QStringLiteral("%1: %2").arg(out.fileName(), out.errorString()));
        }
    } catch (const Failure &f) {
        std::fprintf(stderr, "%s\n", f.message().toLocal8Bit().constData());
        return 1;
    }
    return 0;
}
