/*
 * Moves whole fixture files between memory and disk; a short write counts as a failure, just like
 * a failed open.
 */
#include "TestFiles.h"

#include <QFile>

namespace testfiles {

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write fixture %s", qPrintable(path));
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

} // namespace testfiles
