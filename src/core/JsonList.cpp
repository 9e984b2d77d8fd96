/*
 * Parses a data file's bytes and returns one non-empty array from the top object, or throws
 * Failure with a German message naming the file.
 */
#include "core/JsonList.h"

#include "core/Failure.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

QJsonArray jsonListIn(const QByteArray &json, const QString &file, const char *key)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
    if (doc.isNull())
        throw Failure(QStringLiteral("%1: kein gültiges JSON (Zeichen %2: %3)")
                          .arg(file)
                          .arg(error.offset)
                          .arg(error.errorString()));
    // For a top-level array object() is empty, so the list counts as missing below.
    const QJsonValue list = doc.object().value(QLatin1String(key));
    if (!list.isArray() || list.toArray().isEmpty())
        throw Failure(QStringLiteral("%1: die Liste \"%2\" fehlt oder ist leer").arg(file, QLatin1String(key)));
    return list.toArray();
}
