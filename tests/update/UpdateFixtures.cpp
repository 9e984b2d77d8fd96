/*
 * Makes the data that update tests feed in and compare: checksums, INI-style file lists and a map
 * of a folder's tree.
 */
#include "UpdateFixtures.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>

namespace fixtures {

QByteArray md5(const QByteArray &bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex();
}

QByteArray fileList(const QList<Listed> &files)
{
    QByteArray text = "[General]\r\nFileCount=" + QByteArray::number(files.size()) + "\r\n";
    // Sections count from 0: two files give FileCount=2 with File0 and File1.
    for (qsizetype i = 0; i < files.size(); ++i) {
        text += "[File" + QByteArray::number(i) + "]\r\n";
        text += "FileName=" + files[i].name.toLatin1() + "\r\n";
        text += "Checksum=" + files[i].checksum + "\r\n";
    }
    return text;
}

QMap<QString, QByteArray> snapshot(const QString &folder)
{
    QMap<QString, QByteArray> out;
    const QDir root(folder);
    // Hidden and system entries are included, so that a leftover with such an attribute shows up
    // too.
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString rel = root.relativeFilePath(path);
        // The slash tells a folder from an empty file, whose value is empty as well.
        if (it.fileInfo().isDir())
            out.insert(rel + QLatin1Char('/'), QByteArray());
        else
            out.insert(rel, readFile(path));
    }
    return out;
}

} // namespace fixtures
