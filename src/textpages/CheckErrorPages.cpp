// Build step: reads and checks the error pages' data file and copies it,
// checked, to where the program's resources are made from.
#include "core/CheckedCopy.h"
#include "textpages/ErrorPageContent.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: veltrano-check-errorpages IN.json OUT.json\n");
        return 2;
    }
    return checkAndCopy({{args[0], args[1]}}, [&](const QList<QByteArray> &bytes) { errorPagesFrom(bytes[0], args[0]); });
}
