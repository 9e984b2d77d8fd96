#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// How a script sits on disk: Windows-1252 bytes, no header, lines split at
// CR, LF or CR LF. The editor holds the same lines as UTF-8 joined by CR LF;
// these functions convert between the two forms in one pass each, so large
// scripts open and save quickly and every byte of an unedited file survives.
namespace scriptformat {

// The line break a script is written with: the one of the last file read.
enum class LineBreak { CrLf, Cr, Lf };

QByteArray lineBreakBytes(LineBreak lineBreak);

struct Decoded {
    QByteArray utf8; // the editor's form
    LineBreak lineBreak = LineBreak::CrLf;
};

// File bytes to the editor's form. The line break is CR alone if the bytes
// hold CR but no LF, LF alone if LF but no CR, CR LF otherwise.
Decoded decode(const QByteArray &fileBytes);

// The editor's text, UTF-8 with any of CR, LF or CR LF between lines, to
// file bytes: each line break becomes `lineBreak`, the last line gets none.
// Throws Failure naming the first character Windows-1252 cannot hold, with
// its line and column (from 1).
QByteArray encode(QByteArrayView utf8, LineBreak lineBreak);

// One character of valid UTF-8 at `at`: its code point and byte length.
// A malformed byte reads as U+FFFD of length 1.
struct CodePoint {
    char32_t value;
    int length;
};
CodePoint codePointAt(QByteArrayView utf8, qsizetype at);

// True when the bytes look like a program or picture rather than a script:
// control characters other than TAB, LF, VT, FF and CR make up more than a
// tenth of the first 64 KB (and more than 16 of them). A few NULs in a
// script do not make it binary.
bool looksBinary(const QByteArray &fileBytes);

// The length of a line without its trailing blanks (spaces and TABs), for
// the editor's bytes and for text alike.
inline bool isBlank(char c) { return c == ' ' || c == '\t'; }
inline bool isBlank(QChar c) { return c == u' ' || c == u'\t'; }
template <typename Line>
qsizetype lengthWithoutTrailingBlanks(const Line &line)
{
    qsizetype end = line.size();
    while (end > 0 && isBlank(line.at(end - 1)))
        --end;
    return end;
}

// The name rule of every save: a name whose last path component has an
// extension (a point followed by at least one character) stays as it is;
// any other gets ".py".
QString withScriptExtension(const QString &fileName);

} // namespace scriptformat
