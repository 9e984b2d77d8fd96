#include "TestServer.h"

#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QMetaEnum>
#include <QPointer>
#include <QTcpSocket>
#include <QTimer>

namespace {

// Sends a body after the head has gone out: byte by byte on a timer, or
// generated in pieces whenever the socket has room. Lives on the socket.
class BodyStream : public QObject
{
public:
    BodyStream(QTcpSocket *socket, const TestServer::Response &response)
        : QObject(socket), m_socket(socket), m_body(response.body),
          m_size(response.generated >= 0 ? response.generated : response.body.size()),
          m_generated(response.generated >= 0), m_hangUp(!response.announce)
    {
        if (response.trickleMs > 0) {
            auto *timer = new QTimer(this);
            connect(timer, &QTimer::timeout, this, [this] { send(1); });
            timer->start(response.trickleMs);
        } else {
            connect(socket, &QTcpSocket::bytesWritten, this, [this] { fill(); });
            QTimer::singleShot(0, this, [this] { fill(); });
        }
    }

private:
    void fill()
    {
        if (m_socket->bytesToWrite() < 256 * 1024)
            send(64 * 1024);
    }
    void send(qint64 count)
    {
        count = qMin(count, m_size - m_sent);
        if (count <= 0)
            return;
        m_socket->write(m_generated ? QByteArray(count, 'x') : m_body.mid(m_sent, count));
        m_sent += count;
        if (m_sent == m_size) {
            if (m_hangUp)
                m_socket->disconnectFromHost();
            deleteLater();
        }
    }

    QPointer<QTcpSocket> m_socket;
    QByteArray m_body;
    qint64 m_size;
    qint64 m_sent = 0;
    bool m_generated;
    bool m_hangUp;
};

} // namespace

TestServer::Response TestServer::slow(const QByteArray &body, int msPerByte)
{
    Response response{200, body, {}, -1};
    response.trickleMs = msPerByte;
    return response;
}

TestServer::Response TestServer::huge(qint64 size, bool announce)
{
    Response response{200, {}, {}, -1};
    response.generated = size;
    response.announce = announce;
    return response;
}

QByteArray TestServer::Request::header(const QByteArray &name) const
{
    for (const auto &h : headers) {
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return h.second;
    }
    return {};
}

TestServer::TestServer()
{
    m_server.setMissingHandler([this](const QHttpServerRequest &request,
                                      QHttpServerResponder &&responder) {
        Request seen;
        seen.path = request.url().path(QUrl::FullyEncoded);
        const QString query = request.url().query(QUrl::FullyEncoded);
        if (!query.isEmpty())
            seen.path += QLatin1Char('?') + query;
        seen.method = QMetaEnum::fromType<QHttpServerRequest::Method>()
                          .valueToKey(int(request.method()));
        seen.headers = request.headers();
        seen.body = request.body();
        log.append(seen);
        if (onRequest)
            onRequest(seen);

        const Response response =
            m_responses.value(seen.path, Response{404, QByteArrayLiteral("not here"), {}, -1});
        if (!response.raw.isEmpty()) {
            responder.socket()->write(response.raw);
            responder.socket()->disconnectFromHost();
            return;
        }
        responder.writeStatusLine(QHttpServerResponder::StatusCode(response.status));
        for (const auto &h : response.headers)
            responder.writeHeader(h.first, h.second);
        const qint64 size = response.generated >= 0 ? response.generated : response.body.size();
        if (response.announce)
            responder.writeHeader("Content-Length", QByteArray::number(size));
        if (response.trickleMs > 0 || response.generated >= 0 || !response.announce) {
            responder.socket()->write("\r\n"); // end of the head; the body follows
            new BodyStream(responder.socket(), response);
            return;
        }
        if (response.truncateAt < 0) {
            responder.writeBody(response.body);
            return;
        }
        responder.writeBody(response.body.left(response.truncateAt));
        responder.socket()->disconnectFromHost();
    });
    m_port = m_server.listen(QHostAddress::LocalHost, 0);
    Q_ASSERT(m_port != 0);
}

QString TestServer::base() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(m_port);
}

QStringList TestServer::paths() const
{
    QStringList out;
    for (const Request &r : log)
        out << r.path;
    return out;
}

SilentServer::SilentServer()
{
    m_server.listen(QHostAddress::LocalHost, 0);
    // Pending connections are never taken up, so nothing is ever answered.
}

QString SilentServer::base() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort());
}

quint16 closedPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}
