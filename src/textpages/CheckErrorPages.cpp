// Build step: reads and checks the error pages' data file and copies it,
// checked, to where the program's resources are made from.
#include "core/Failure.h"
#include "textpages/ErrorPageContent.h"

#include <QCoreApplication>
#include <QFile>
#include <QSaveFile>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: veltrano-check-errorpages IN.json OUT.json\n");
        return 2;
    }
    try {
        QFile in(args[0]);
        if (!in.open(QIODevice::ReadOnly))
            throw Failure(QStringLiteral("%1: %2").arg(args[0], in.errorString()));
        const QByteArray bytes = in.readAll();
        errorPagesFrom(bytes, args[0]);
        QSaveFile out(args[1]);
        if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.flush() || !out.commit())
            throw Failure(QStringLiteral("%1: %2").arg(args[1], out.errorString()));
    } catch (const Failure &f) {
        std::fprintf(stderr, "%s\n", f.message().toLocal8Bit().constData());
        return 1;
    }
    return 0;
}
