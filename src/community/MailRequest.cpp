/*
 * Turns the fields of a mail form into a multipart/form-data post in Windows-1252 and reads the
 * answer back. send() fixes the order: check that every character can be encoded, insist on a
 * secure address, choose a boundary, then post. The boundary search and the body take their values
 * from the same helper, so the bytes searched are the bytes sent. Two further helpers serve the
 * windows, one taking the message out of its edit and one splitting the answer into lines.
 */
#include "community/MailRequest.h"

#include "core/Cp1252.h"
#include "core/Failure.h"
#include "core/HttpClient.h"

#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTextBlock>

#include <algorithm>
#include <array>

namespace mail {

// Every piece of the format has a fixed width, 6 * 2 + 3 = 15 digits, so a boundary is always 8 +
// 15 = 23 ASCII characters long.
QByteArray boundary(const QDateTime &localTime)
{
    return QByteArrayLiteral("--------")
           + localTime.toString(QStringLiteral("MMddyyHHmmsszzz")).toLatin1();
}

// Line breaks are dropped, not replaced by a space: "a\r\nb" becomes "ab".
QString oneLine(const QString &text)
{
    QString out = text;
    out.remove(QLatin1Char('\r'));
    out.remove(QLatin1Char('\n'));
    return out;
}

namespace {

struct Part {
    const char *name;
    QByteArray value;
};

// Only the message text keeps its line breaks. The order here is the order of the parts in the
// request.
std::array<Part, 4> parts(const Fields &fields)
{
    // The mail endpoint puts recipient, subject and sender into the mail's
    // header lines: a line break there would add header lines of the
    // sender's choosing (mail header injection).
    return {{{"zu", cp1252::encode(oneLine(fields.zu))},
             {"betreff", cp1252::encode(oneLine(fields.betreff))},
             {"text", cp1252::encode(fields.text)},
             {"von", cp1252::encode(oneLine(fields.von))}}};
}

// The field's caption for a message about its content.
struct Named {
    const QString *text;
    const char *caption;
    bool multiLine;
};

} // namespace

QByteArray body(const QByteArray &boundary, const Fields &fields)
{
    QByteArray out;
    for (const Part &part : parts(fields)) {
        out += "--" + boundary + "\r\n";
        out += QByteArrayLiteral("Content-Disposition: form-data; name=\"") + part.name + "\"\r\n";
        out += "\r\n";
        out += part.value;
        // In multipart data this line break belongs to the boundary line that follows, so the
        // value arrives without an extra one.
        out += "\r\n";
    }
    out += "--" + boundary + "--\r\n";
    return out;
}

QByteArray freeBoundary(const QDateTime &localTime, const Fields &fields)
{
    const std::array<Part, 4> values = parts(fields);
    // Each value can hold only so many boundaries of this form, so some
    // millisecond soon after is free.
    for (QDateTime time = localTime;; time = time.addMSecs(1)) {
        // If a value already contains the candidate, the next millisecond is tried: a boundary
        // ending in 042 gives way to one ending in 043.
        const QByteArray candidate = boundary(time);
        const bool taken = std::any_of(values.cbegin(), values.cend(),
                                       [&](const Part &p) { return p.value.contains(candidate); });
        if (!taken)
            return candidate;
    }
}

// Fields are checked in the order listed and the first hit throws, so the user hears of one
// character at a time.
void requireEncodable(const Fields &fields)
{
    const Named named[] = {{&fields.zu, "Empfänger", false},
                           {&fields.betreff, "Betreff", false},
                           {&fields.text, "Nachricht", true},
                           {&fields.von, "Absender", false}};
    for (const Named &field : named) {
        const qsizetype at = cp1252::firstUnencodable(*field.text);
        if (at < 0)
            continue;
        const QString &text = *field.text;
        // A character outside the basic plane takes two UTF-16 units, which are joined so that the
        // message names the whole character. A lone surrogate is reported by its own code.
        const char32_t code = text.at(at).isHighSurrogate() && at + 1 < text.size()
                                      && text.at(at + 1).isLowSurrogate()
                                  ? QChar::surrogateToUcs4(text.at(at), text.at(at + 1))
                                  : char32_t(text.at(at).unicode());
        QString where;
        if (field.multiLine) {
            const qsizetype lineStart = text.lastIndexOf(QLatin1Char('\n'), at) + 1;
            where = QStringLiteral(", Zeile %1, Spalte %2")
                        .arg(text.left(at).count(QLatin1Char('\n')) + 1)
                        .arg(text.mid(lineStart, at - lineStart).toUcs4().size() + 1);
        }
        throw Failure(QStringLiteral("Das Zeichen \u201E%1\u201C (U+%2) im Feld \u201E%3\u201C%4 gibt es "
                                     "in Windows-1252 nicht. Die Nachricht wurde nicht gesendet.")
                          .arg(QString::fromUcs4(&code, 1))
                          .arg(QString::number(uint(code), 16).toUpper().rightJustified(4, u'0'))
                          .arg(QString::fromUtf8(field.caption))
                          .arg(where));
    }
}

QString send(HttpClient &client, const QUrl &url, const Fields &fields, const QDateTime &now)
{
    requireEncodable(fields);
    // Messages and sender addresses must not travel in the clear.
    requireSecureUrl(url);
    // The header and the body must carry the same boundary, so it is chosen once and passed to
    // both.
    const QByteArray b = freeBoundary(now, fields);
    client.setProgressLabel(QStringLiteral("Nachricht wird gesendet..."));
    const QByteArray answer =
        client.post(url, QByteArrayLiteral("multipart/form-data; boundary=") + b, body(b, fields));
    return cp1252::decode(answer);
}

QStringList answerLines(const QString &answer)
{
    if (answer.isEmpty())
        return {};
    // CR LF has to come first in the pattern; otherwise each such pair would split twice and add
    // an empty line.
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\n|\r"));
    QStringList lines = answer.split(lineBreak);
    // Only one trailing empty line is dropped: "OK\r\n" gives one line, while "OK\n\n" keeps an
    // empty second one.
    if (lines.size() > 1 && lines.constLast().isEmpty())
        lines.removeLast();
    return lines;
}

QString messageText(const QPlainTextEdit *memo)
{
    // Block by block rather than toPlainText(), which turns non-breaking
    // spaces into plain ones; the message goes out as typed.
    QStringList lines;
    // A block's text comes without its own break, which the join below supplies; line separators
    // inside a block become CR LF as well.
    for (QTextBlock block = memo->document()->begin(); block.isValid(); block = block.next())
        lines << block.text().replace(QChar::LineSeparator, QStringLiteral("\r\n"));
    return lines.join(QStringLiteral("\r\n"));
}

} // namespace mail
