#pragma once

#include <QByteArray>
#include <QString>

// Windows-1252, the character set of every script, snippet and caption.
// Qt has no codec for it, so this is a plain table. The five bytes that
// Windows-1252 leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) map to the
// C1 control characters of the same value, so any byte sequence decodes and
// encodes back unchanged.
namespace cp1252 {

QChar toUnicode(unsigned char byte);
QString decode(const QByteArray &bytes);

// Returns false if `ch` has no Windows-1252 byte; `byte` is left untouched then.
bool fromUnicode(QChar ch, char &byte);

// Position of the first character that Windows-1252 cannot hold, or -1.
qsizetype firstUnencodable(const QString &text);

// Encodes `text`; characters outside the set become '?'. Check with
// firstUnencodable() first where losing a character matters.
QByteArray encode(const QString &text);

} // namespace cp1252
