#include "community/MailRequest.h"

#include "core/Cp1252.h"
#include "core/HttpClient.h"

#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTextBlock>

namespace mail {

QByteArray boundary(const QDateTime &localTime)
{
    return QByteArrayLiteral("--------")
           + localTime.toString(QStringLiteral("MMddyyHHmmsszzz")).toLatin1();
}

QByteArray body(const QByteArray &boundary, const Fields &fields)
{
    const std::pair<const char *, const QString *> parts[] = {
        {"zu", &fields.zu},
        {"betreff", &fields.betreff},
        {"text", &fields.text},
        {"von", &fields.von},
    };
    QByteArray out;
    for (const auto &[name, value] : parts) {
        out += "--" + boundary + "\r\n";
        out += QByteArrayLiteral("Content-Disposition: form-data; name=\"") + name + "\"\r\n";
        out += "\r\n";
        out += cp1252::encode(*value);
        out += "\r\n";
    }
    out += "--" + boundary + "--\r\n";
    return out;
}

QString send(HttpClient &client, const QUrl &url, const Fields &fields, const QDateTime &now)
{
    // Messages and sender addresses must not travel in the clear.
    requireSecureUrl(url);
    const QByteArray b = boundary(now);
    const QByteArray answer =
        client.post(url, QByteArrayLiteral("multipart/form-data; boundary=") + b, body(b, fields));
    return cp1252::decode(answer);
}

QStringList answerLines(const QString &answer)
{
    if (answer.isEmpty())
        return {};
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\n|\r"));
    QStringList lines = answer.split(lineBreak);
    if (lines.size() > 1 && lines.constLast().isEmpty())
        lines.removeLast();
    return lines;
}

QString messageText(const QPlainTextEdit *memo)
{
    // Block by block rather than toPlainText(), which turns non-breaking
    // spaces into plain ones; the message goes out as typed.
    QStringList lines;
    for (QTextBlock block = memo->document()->begin(); block.isValid(); block = block.next())
        lines << block.text().replace(QChar::LineSeparator, QStringLiteral("\r\n"));
    return lines.join(QStringLiteral("\r\n"));
}

} // namespace mail
