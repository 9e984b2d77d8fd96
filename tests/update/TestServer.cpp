#include "TestServer.h"

#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QMetaEnum>
#include <QTcpSocket>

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
        responder.writeStatusLine(QHttpServerResponder::StatusCode(response.status));
        for (const auto &h : response.headers)
            responder.writeHeader(h.first, h.second);
        responder.writeHeader("Content-Length", QByteArray::number(response.body.size()));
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
