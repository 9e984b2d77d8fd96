#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QString>

// The list under `key` in the top object of a JSON data file. Throws Failure
// naming `file` when the bytes are no JSON or the list is missing or empty.
QJsonArray jsonListIn(const QByteArray &json, const QString &file, const char *key);
