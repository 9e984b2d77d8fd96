#include "core/CheckedCopy.h"

#include "core/Failure.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cstdio>

int checkAndCopy(const QList<CheckedCopy> &copies, const std::function<void(const QList<QByteArray> &)> &check)
{
    try {
        QList<QByteArray> bytes;
        for (const CheckedCopy &copy : copies) {
            QFile in(copy.from);
            if (!in.open(QIODevice::ReadOnly))
                throw Failure(QStringLiteral("%1: %2").arg(copy.from, in.errorString()));
            bytes << in.readAll();
        }
        check(bytes);
        for (qsizetype i = 0; i < copies.size(); ++i) {
            QDir().mkpath(QFileInfo(copies[i].to).absolutePath());
            QSaveFile out(copies[i].to);
            if (!out.open(QIODevice::WriteOnly) || out.write(bytes[i]) != bytes[i].size() || !out.flush() || !out.commit())
                throw Failure(QStringLiteral("%1: %2").arg(copies[i].to, out.errorString()));
        }
    } catch (const Failure &f) {
        std::fprintf(stderr, "%s\n", f.message().toLocal8Bit().constData());
        return 1;
    }
    return 0;
}
