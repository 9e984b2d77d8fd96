// Build step: reads and checks the community's data files and copies them,
// checked, to where the program's resources are made from. A data error
// stops the build with the loader's message.
#include "community/Records.h"
#include "core/CheckedCopy.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() != 3) {
        std::fprintf(stderr, "usage: veltrano-check-community OUTDIR contributors.json addons.json\n");
        return 2;
    }
    const auto into = [&](const QString &path) { return QDir(args[0]).filePath(QFileInfo(path).fileName()); };
    return checkAndCopy({{args[1], into(args[1])}, {args[2], into(args[2])}}, [&](const QList<QByteArray> &bytes) {
        records::windowsOf(records::contributorsFrom(bytes[0], args[1]), records::addonsFrom(bytes[1], args[2]));
    });
}
