#pragma once

#include <QByteArray>
#include <QString>

// Small file helpers for fixtures.
namespace testfiles {

// Writes `bytes` to `path`; a fixture that cannot be written stops the test run.
void writeFile(const QString &path, const QByteArray &bytes);

// The file's bytes, or "<unreadable>" when it cannot be opened.
QByteArray readFile(const QString &path);

} // namespace testfiles
