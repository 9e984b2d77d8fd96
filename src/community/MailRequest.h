#pragma once

#include "core/HttpClient.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>

class QPlainTextEdit;

// The form post that the makers' mail endpoint forwards as an e-mail. The
// contact form and the contributor contact windows send exactly this.
namespace mail {

// Path of the endpoint on the service host and on the secondary board host.
inline constexpr char kPath[] = "/mail/mail.php";

struct Fields {
    QString zu;      // recipient mailbox
    QString betreff; // subject
    QString text;    // message, lines joined by CR LF
    QString von;     // sender as typed
};

// "--------" followed by month, day, two-digit year, hour, minute, second
// and milliseconds of `localTime`: fifteen digits.
QByteArray boundary(const QDateTime &localTime);

// The boundary of `localTime`, or of the first millisecond after it whose
// boundary occurs in none of the four values: a message line equal to the
// boundary must not end its part.
QByteArray freeBoundary(const QDateTime &localTime, const Fields &fields);

// The text without its CR and LF characters: the one-line fields.
QString oneLine(const QString &text);

// The four parts "zu", "betreff", "text", "von" in that order, each value as
// Windows-1252 bytes as given (the one-line fields without line breaks),
// then the closing boundary.
QByteArray body(const QByteArray &boundary, const Fields &fields);

// Throws Failure naming the first character that Windows-1252 cannot hold
// and the field it is in (for the message also its line and column).
void requireEncodable(const Fields &fields);

// Posts `fields` to `url` and returns the answer as text. Throws Failure
// before anything is sent when a field holds a character Windows-1252
// lacks, and (status line or network error) for anything but a 2xx answer.
QString send(HttpClient &client, const QUrl &url, const Fields &fields, const QDateTime &now);

// What a mail answer may take: it is a line or two of text.
inline constexpr TransferLimits kAnswerLimits{60000, 120000, 1024 * 1024, 400};

// The answer as lines, split at CR LF, LF or CR. A final line break ends
// the last line rather than starting an empty one.
QStringList answerLines(const QString &answer);

// The lines of a message edit joined by CR LF, with no break after the last.
QString messageText(const QPlainTextEdit *memo);

// The local time of building a request.
using Clock = std::function<QDateTime()>;

} // namespace mail
