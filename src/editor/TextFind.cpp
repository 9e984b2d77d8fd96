#include "editor/TextFind.h"

#include "core/Cp1252.h"
#include "editor/ScriptEditor.h"

namespace textfind {
namespace {

// Letter by letter, never changing the length: ß stays ß (QString::toUpper
// would make it "SS" and shift every later position).
void upperInPlace(QString &text)
{
    QChar *d = text.data();
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t u = d[i].unicode();
        if (u < 0x80) {
            if (u >= 'a' && u <= 'z')
                d[i] = QChar(char16_t(u - 32));
        } else if (QChar::isHighSurrogate(u) && i + 1 < n && d[i + 1].isLowSurrogate()) {
            const char32_t up = QChar::toUpper(QChar::surrogateToUcs4(d[i], d[i + 1]));
            if (QChar::requiresSurrogates(up)) {
                d[i] = QChar(QChar::highSurrogate(up));
                d[i + 1] = QChar(QChar::lowSurrogate(up));
            }
            ++i;
        } else {
            const char32_t up = QChar::toUpper(char32_t(u));
            if (!QChar::requiresSurrogates(up))
                d[i] = QChar(char16_t(up));
        }
    }
}

// Bytes taken by the first `units` UTF-16 units of valid UTF-8 text.
qsizetype utf8Bytes(const char *utf8, qsizetype units)
{
    qsizetype bytes = 0;
    while (units > 0) {
        const auto lead = static_cast<unsigned char>(utf8[bytes]);
        const int length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        bytes += length;
        units -= length == 4 ? 2 : 1;
    }
    return bytes;
}

} // namespace

bool isWordCharacter(QChar ch)
{
    char byte;
    if (!cp1252::fromUnicode(ch, byte))
        return false;
    const auto b = static_cast<unsigned char>(byte);
    return (b >= 48 && b <= 57) || (b >= 64 && b <= 90) || (b >= 96 && b <= 122) || b == 180 || b == 196
           || b == 214 || b == 220 || b == 223 || b == 228 || b == 246 || b == 252;
}

Result find(QString rest, QString needle, Options options)
{
    if (!options.matchCase) {
        upperInPlace(rest);
        upperInPlace(needle);
    }
    qsizetype at = rest.indexOf(needle);
    if (at < 0)
        return {Outcome::NoOccurrence, -1};
    if (!options.wholeWord)
        return {Outcome::Found, at};
    // Overlapping occurrences count too: each next one is looked for from
    // one character after the start of the one before.
    for (; at >= 0; at = rest.indexOf(needle, at + 1)) {
        const qsizetype after = at + needle.size();
        const bool freeBefore = at == 0 || !isWordCharacter(rest.at(at - 1));
        const bool freeAfter = after >= rest.size() || !isWordCharacter(rest.at(after));
        if (freeBefore && freeAfter)
            return {Outcome::Found, at};
    }
    return {Outcome::NoWholeWord, -1};
}

Outcome findNext(ScriptEditor *editor, const QString &needle, Options options)
{
    using B = QsciScintillaBase;
    const long start = editor->SendScintilla(B::SCI_GETSELECTIONEND);
    const long length = editor->SendScintilla(B::SCI_GETLENGTH);
    // The document's own bytes from the start on, without a copy.
    const auto *rest = reinterpret_cast<const char *>(
        editor->SendScintilla(B::SCI_GETRANGEPOINTER, start, length - start));
    const Result result = find(QString::fromUtf8(rest, length - start), needle, options);
    switch (result.outcome) {
    case Outcome::Found: {
        const qsizetype from = utf8Bytes(rest, result.position);
        const qsizetype to = from + utf8Bytes(rest + from, needle.size());
        editor->SendScintilla(B::SCI_SETSEL, long(start + from), long(start + to));
        editor->SendScintilla(B::SCI_SCROLLRANGE, long(start + to), long(start + from));
        break;
    }
    case Outcome::NoOccurrence:
        editor->activateWindow();
        editor->setFocus();
        break;
    case Outcome::NoWholeWord:
        break;
    }
    return result.outcome;
}

} // namespace textfind
