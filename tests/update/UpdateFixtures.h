#pragma once

#include "TestFiles.h"

#include "core/Failure.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>

namespace fixtures {

QByteArray md5(const QByteArray &bytes); // lower-case hex

struct Listed {
    QString name;
    QByteArray checksum; // as written into the list
};

// A well-formed list: [General] FileCount, then [File<i>] FileName/Checksum.
QByteArray fileList(const QList<Listed> &files);

// Every file below `folder` (relative path -> content); folders appear with
// a trailing "/" and no content. Compared before and after a failure, it
// shows that nothing was half-written and no temporary file was left.
QMap<QString, QByteArray> snapshot(const QString &folder);

// Runs `request` and returns the failure's text, or "<no failure>".
template <typename F>
QString failureOf(F request)
{
    try {
        request();
    } catch (const Failure &failure) {
        return failure.message();
    }
    return QStringLiteral("<no failure>");
}

using testfiles::readFile;
using testfiles::writeFile;

} // namespace fixtures
