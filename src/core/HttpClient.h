#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QUrl>

class QIODevice;
class QNetworkAccessManager;
class QNetworkCookieJar;
class QNetworkRequest;

// The program's one HTTP client. Every request is synchronous: the call
// returns when the transfer has ended. While it waits, a local event loop
// keeps the windows painting but holds back user input, so no other command
// can start in the middle of a transfer.
//
// Every request sends "Accept: text/html, */*" and the fixed User-Agent,
// follows no redirect and succeeds only on a 2xx status. Anything else
// throws Failure: for an error status its text is the status line
// ("HTTP/1.1 404 Not Found"), otherwise the network layer's own text.
// The body of an error response never reaches the caller's sink.
class HttpClient : public QObject
{
    Q_OBJECT
public:
    explicit HttpClient(QObject *parent = nullptr);
    ~HttpClient() override;

    // Cookies set by a server are kept in `jar` and sent back on later
    // requests, also of other clients that share the jar. The jar stays
    // owned by the caller (give it a parent that outlives this client).
    void setCookieJar(QNetworkCookieJar *jar);

    // A transfer that receives nothing for this long fails; 0 waits forever.
    void setTransferTimeout(int milliseconds);
    int transferTimeout() const { return m_timeout; }

    QByteArray get(const QUrl &url);
    // Streams the body into `sink`, which must be open for writing.
    void get(const QUrl &url, QIODevice *sink);
    // Replaces the file at `path` only once the whole body has arrived; on a
    // failure the file keeps its old content (or stays absent).
    void getToFile(const QUrl &url, const QString &path);

    QByteArray post(const QUrl &url, const QByteArray &contentType, const QByteArray &body);

    // The HTTP status of the response being received (valid from
    // transferBegan on), 0 before any answer.
    int responseStatus() const { return m_status; }

signals:
    // The response has started to arrive (sent for every status, like the
    // end notice). `total` is the announced body size, or -1.
    void transferBegan(const QUrl &url, qint64 total);
    void transferProgress(qint64 received, qint64 total);
    void transferEnded(const QUrl &url);

private:
    void run(QNetworkRequest request, const QByteArray &verb, const QByteArray *body,
             QIODevice *sink);

    QNetworkAccessManager *m_manager;
    int m_timeout = 60000;
    int m_status = 0;
};

// The service host serves program files and mail, so it must be reached over
// https; plain http is allowed only to a loopback address (development and
// tests). Throws Failure before any request is made.
void requireSecureUrl(const QUrl &url);
bool isLoopbackHost(const QString &host);
