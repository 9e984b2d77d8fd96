#include "core/HttpClient.h"

#include "core/Failure.h"

#include <QBuffer>
#include <QEventLoop>
#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkCookieJar>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QSaveFile>

#include <memory>

namespace {

bool isSuccess(int status)
{
    return status >= 200 && status < 300;
}

QString statusLine(const QNetworkReply &reply, int status)
{
    const bool http2 = reply.attribute(QNetworkRequest::Http2WasUsedAttribute).toBool();
    const QString reason = reply.attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
    QString line = QStringLiteral("%1 %2").arg(http2 ? QStringLiteral("HTTP/2") : QStringLiteral("HTTP/1.1"))
                       .arg(status);
    if (!reason.isEmpty())
        line += QLatin1Char(' ') + reason;
    return line;
}

} // namespace

HttpClient::HttpClient(QObject *parent)
    : QObject(parent), m_manager(new QNetworkAccessManager(this))
{
}

HttpClient::~HttpClient() = default;

void HttpClient::setCookieJar(QNetworkCookieJar *jar)
{
    // The manager adopts a jar it is given; hand it back to its owner so that
    // several clients (one per request) can share it.
    QObject *owner = jar ? jar->parent() : nullptr;
    m_manager->setCookieJar(jar);
    if (jar)
        jar->setParent(owner);
}

void HttpClient::setTransferTimeout(int milliseconds)
{
    m_timeout = milliseconds;
}

QByteArray HttpClient::get(const QUrl &url)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    get(url, &buffer);
    return bytes;
}

void HttpClient::get(const QUrl &url, QIODevice *sink)
{
    run(QNetworkRequest(url), QByteArrayLiteral("GET"), nullptr, sink);
}

void HttpClient::getToFile(const QUrl &url, const QString &path)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw Failure(QStringLiteral("%1: %2").arg(path, file.errorString()));
    get(url, &file); // a failure leaves the QSaveFile uncommitted: the old file stays
    if (!file.commit())
        throw Failure(QStringLiteral("%1: %2").arg(path, file.errorString()));
}

QByteArray HttpClient::post(const QUrl &url, const QByteArray &contentType, const QByteArray &body)
{
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, contentType);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    run(request, QByteArrayLiteral("POST"), &body, &buffer);
    return bytes;
}

void HttpClient::run(QNetworkRequest request, const QByteArray &verb, const QByteArray *body,
                     QIODevice *sink)
{
    const QUrl url = request.url();
    request.setRawHeader("Accept", "text/html, */*");
    request.setHeader(QNetworkRequest::UserAgentHeader,
                      QByteArrayLiteral("Mozilla/3.0 (compatible; Indy Library)"));
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::ManualRedirectPolicy);
    request.setTransferTimeout(m_timeout);

    std::unique_ptr<QNetworkReply> reply(body ? m_manager->sendCustomRequest(request, verb, *body)
                                              : m_manager->get(request));
    QNetworkReply *r = reply.get();

    bool began = false;
    m_status = 0;
    QString sinkError;
    auto status = [r] { return r->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(); };

    connect(r, &QNetworkReply::metaDataChanged, r, [&, r] {
        if (began)
            return;
        began = true;
        m_status = status();
        const QVariant length = r->header(QNetworkRequest::ContentLengthHeader);
        emit transferBegan(url, length.isValid() ? length.toLongLong() : -1);
    });
    connect(r, &QNetworkReply::readyRead, r, [&, r] {
        // An error response's body stays in the reply; it is not the caller's data.
        if (!isSuccess(status()) || !sinkError.isEmpty())
            return;
        const QByteArray chunk = r->readAll();
        if (sink && sink->write(chunk) != chunk.size()) {
            sinkError = sink->errorString();
            r->abort();
        }
    });
    connect(r, &QNetworkReply::downloadProgress, this, &HttpClient::transferProgress);

    QEventLoop loop;
    connect(r, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    if (!r->isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);

    if (began)
        emit transferEnded(url);

    const int code = status();
    if (!sinkError.isEmpty())
        throw Failure(sinkError);
    if (code != 0 && !isSuccess(code))
        throw Failure(statusLine(*r, code));
    if (r->error() == QNetworkReply::OperationCanceledError && m_timeout > 0)
        throw Failure(QStringLiteral("%1: no data received for %2 s")
                          .arg(url.toDisplayString())
                          .arg(m_timeout / 1000.0));
    if (r->error() != QNetworkReply::NoError)
        throw Failure(r->errorString());
    if (code == 0)
        throw Failure(QStringLiteral("%1: no HTTP response").arg(url.toDisplayString()));
}

bool isLoopbackHost(const QString &host)
{
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

void requireSecureUrl(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    const bool secure = scheme == QLatin1String("https") && !url.host().isEmpty();
    const bool local = scheme == QLatin1String("http") && isLoopbackHost(url.host());
    if (!url.isValid() || !(secure || local))
        throw Failure(QStringLiteral("Die Adresse \"%1\" wird nicht verwendet: der Server muss über "
                                     "https erreicht werden.")
                          .arg(url.toDisplayString()));
}
