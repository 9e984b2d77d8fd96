/*
 * Converts a script between its Windows-1252 bytes on disk and the UTF-8 text with CR LF breaks
 * that the editor holds. Decoding also reports which break the file used, and that value has to
 * reach the encoding on save or the breaks change. Both directions write through a raw pointer
 * into a buffer sized for the worst case and cut it to length at the end. Two helpers stand apart:
 * one guesses from the bytes whether a file is a script at all, the other completes a file name.
 */
#include "editor/ScriptFormat.h"

#include "core/Cp1252.h"
#include "core/Failure.h"

#include <QDir>

#include <array>

namespace scriptformat {
namespace {

// Each Windows-1252 byte as UTF-8 (one to three bytes).
struct Utf8Table {
    std::array<std::array<char, 3>, 256> bytes{};
    std::array<unsigned char, 256> length{};
    Utf8Table()
    {
        for (int b = 0; b < 256; ++b) {
            // One QChar is a single UTF-16 unit, which takes at most three bytes in UTF-8, so the
            // copy below stays inside the row.
            const QByteArray u = QString(cp1252::toUnicode(static_cast<unsigned char>(b))).toUtf8();
            length[b] = static_cast<unsigned char>(u.size());
            for (qsizetype i = 0; i < u.size(); ++i)
                bytes[b][i] = u.at(i);
        }
    }
};

const Utf8Table &utf8Table()
{
    static const Utf8Table table;
    return table;
}

} // namespace

QByteArray lineBreakBytes(LineBreak lineBreak)
{
    switch (lineBreak) {
    case LineBreak::Cr:
        return QByteArrayLiteral("\r");
    case LineBreak::Lf:
        return QByteArrayLiteral("\n");
    case LineBreak::CrLf:
        break;
    }
    return QByteArrayLiteral("\r\n");
}

Decoded decode(const QByteArray &fileBytes)
{
    const Utf8Table &table = utf8Table();
    Decoded out;
    // Worst case: every byte becomes three (or a lone break two).
    out.utf8.resize(fileBytes.size() * 3);
    char *dst = out.utf8.data();
    bool sawCr = false, sawLf = false;
    const char *src = fileBytes.constData();
    const char *const end = src + fileBytes.size();
    while (src < end) {
        const auto b = static_cast<unsigned char>(*src++);
        if (b < 0x80 && b != '\r' && b != '\n') {
            *dst++ = char(b);
        } else if (b == '\r') {
            sawCr = true;
            // A CR LF pair counts as one break and sets both flags; taken as two, it would put an
            // empty line after each line of such a file.
            if (src < end && *src == '\n') {
                sawLf = true;
                ++src;
            }
            *dst++ = '\r';
            *dst++ = '\n';
        } else if (b == '\n') {
            sawLf = true;
            *dst++ = '\r';
            *dst++ = '\n';
        } else {
            for (int i = 0; i < table.length[b]; ++i)
                *dst++ = table.bytes[b][i];
        }
    }
    out.utf8.truncate(dst - out.utf8.constData());
    // With both flags set, or neither, the default CrLf of Decoded stands.
    if (sawCr && !sawLf)
        out.lineBreak = LineBreak::Cr;
    else if (sawLf && !sawCr)
        out.lineBreak = LineBreak::Lf;
    return out;
}

// `at` has to lie inside the text, since the lead byte is read unchecked. For E2 82 AC the lead
// gives length 3 and the bits 2; the next two bytes make 0x82 and then 0x20AC. Malformed input
// still has length 1, so a loop that steps by the length moves on.
CodePoint codePointAt(QByteArrayView utf8, qsizetype at)
{
    const auto *s = reinterpret_cast<const unsigned char *>(utf8.data()) + at;
    const qsizetype left = utf8.size() - at;
    const unsigned char lead = s[0];
    if (lead < 0x80)
        return {lead, 1};
    const int length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
    if (length == 0 || length > left)
        return {0xFFFD, 1};
    char32_t value = lead & (0x7F >> length);
    for (int k = 1; k < length; ++k) {
        if ((s[k] & 0xC0) != 0x80)
            return {0xFFFD, 1};
        value = (value << 6) | (s[k] & 0x3F);
    }
    return {value, length};
}

QByteArray encode(QByteArrayView utf8, LineBreak lineBreak)
{
    const QByteArray br = lineBreakBytes(lineBreak);
    // Never longer than twice the input (a lone CR or LF written as CR LF).
    QByteArray out(utf8.size() * 2, Qt::Uninitialized);
    char *dst = out.data();
    const char *src = utf8.data();
    const qsizetype n = utf8.size();
    int line = 1;
    qsizetype lineStart = 0;
    for (qsizetype i = 0; i < n;) {
        const auto b = static_cast<unsigned char>(src[i]);
        if (b >= 0x80) {
            const CodePoint cp = codePointAt(utf8, i);
            char byte;
            // The range test has to come first: the cast to char16_t would turn U+1F600 into
            // U+F600 and look up the wrong character.
            if (cp.value > 0xFFFF || !cp1252::fromUnicode(QChar(char16_t(cp.value)), byte)) {
                const QString shown = QString::fromUcs4(&cp.value, 1);
                // Counts code points, not bytes: after "aä", which is three bytes long, the column
                // is 3.
                const qsizetype column = QString::fromUtf8(utf8.sliced(lineStart, i - lineStart)).toUcs4().size() + 1;
                throw Failure(QStringLiteral("Das Zeichen \u201E%1\u201C (U+%2) in Zeile %3, Spalte %4 gibt es "
                                             "in Windows-1252 nicht. Die Datei wurde nicht gespeichert.")
                                  .arg(shown)
                                  .arg(QString::number(uint(cp.value), 16).toUpper().rightJustified(4, u'0'))
                                  .arg(line)
                                  .arg(column));
            }
            *dst++ = byte;
            i += cp.length;
        } else if (b == '\r' || b == '\n') {
            i += (b == '\r' && i + 1 < n && src[i + 1] == '\n') ? 2 : 1;
            for (const char c : br)
                *dst++ = c;
            ++line;
            lineStart = i;
        } else {
            *dst++ = char(b);
            ++i;
        }
    }
    out.truncate(dst - out.constData());
    return out;
}

bool looksBinary(const QByteArray &fileBytes)
{
    const qsizetype sample = qMin<qsizetype>(fileBytes.size(), 64 * 1024);
    qsizetype controls = 0;
    for (qsizetype i = 0; i < sample; ++i) {
        const auto b = static_cast<unsigned char>(fileBytes.at(i));
        if ((b < 0x20 && (b < 9 || b > 13)) || b == 0x7F)
            ++controls;
    }
    // Of 1000 sampled bytes, 100 controls still pass as text and 101 do not. The floor of 16 keeps
    // a short file from being judged by a handful of bytes.
    return controls > 16 && controls * 10 > sample;
}

QString withScriptExtension(const QString &fileName)
{
    const qsizetype slash = qMax(fileName.lastIndexOf(u'/'), fileName.lastIndexOf(QDir::separator()));
    const qsizetype point = fileName.lastIndexOf(u'.');
    // "dir.d/name" gets the ending because its last point lies before the slash, "name." because
    // nothing follows the point.
    if (point > slash && point + 1 < fileName.size())
        return fileName;
    return fileName + QStringLiteral(".py");
}

} // namespace scriptformat
