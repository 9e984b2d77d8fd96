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
    if (sawCr && !sawLf)
        out.lineBreak = LineBreak::Cr;
    else if (sawLf && !sawCr)
        out.lineBreak = LineBreak::Lf;
    return out;
}

QByteArray encode(QStringView text, LineBreak lineBreak)
{
    const QByteArray br = lineBreakBytes(lineBreak);
    // At most two bytes per character (a lone CR or LF written as CR LF).
    QByteArray out(text.size() * 2, Qt::Uninitialized);
    char *dst = out.data();
    int line = 1;
    qsizetype lineStart = 0;
    const QChar *data = text.data();
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t u = data[i].unicode();
        if (u < 0x80 && u != '\r' && u != '\n') {
            *dst++ = char(u);
            continue;
        }
        if (u == '\r' || u == '\n') {
            if (u == '\r' && i + 1 < text.size() && data[i + 1] == u'\n')
                ++i;
            for (const char c : br)
                *dst++ = c;
            ++line;
            lineStart = i + 1;
            continue;
        }
        char byte;
        if (!cp1252::fromUnicode(data[i], byte)) {
            const bool pair = data[i].isHighSurrogate() && i + 1 < text.size() && data[i + 1].isLowSurrogate();
            const char32_t code = pair ? QChar::surrogateToUcs4(data[i], data[i + 1]) : char32_t(u);
            const QString shown = text.mid(i, pair ? 2 : 1).toString();
            const qsizetype column = text.mid(lineStart, i - lineStart).toUcs4().size() + 1;
            throw Failure(QStringLiteral("Das Zeichen \u201E%1\u201C (U+%2) in Zeile %3, Spalte %4 gibt es "
                                         "in Windows-1252 nicht. Die Datei wurde nicht gespeichert.")
                              .arg(shown)
                              .arg(QString::number(uint(code), 16).toUpper().rightJustified(4, u'0'))
                              .arg(line)
                              .arg(column));
        }
        *dst++ = byte;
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
    return controls > 16 && controls * 10 > sample;
}

QString withScriptExtension(const QString &fileName)
{
    const qsizetype slash = qMax(fileName.lastIndexOf(u'/'), fileName.lastIndexOf(QDir::separator()));
    const qsizetype point = fileName.lastIndexOf(u'.');
    if (point > slash && point + 1 < fileName.size())
        return fileName;
    return fileName + QStringLiteral(".py");
}

} // namespace scriptformat
