#pragma once

#include <QByteArray>
#include <QHash>
#include <QHttpServer>
#include <QList>
#include <QPair>
#include <QString>
#include <QTcpServer>

#include <functional>

// An HTTP server on 127.0.0.1 (ephemeral port) that answers from a table of
// canned responses and records every request. It runs on the test's own
// thread: the client's waiting loop serves it.
class TestServer
{
public:
    using Headers = QList<QPair<QByteArray, QByteArray>>;

    struct Response {
        int status = 200;
        QByteArray body;
        Headers headers;
        // >= 0: announce the whole body, send this many bytes, hang up.
        qsizetype truncateAt = -1;
    };

    struct Request {
        QString path;
        QByteArray method;
        Headers headers;
        QByteArray body;
        QByteArray header(const QByteArray &name) const;
    };

    TestServer();

    QString base() const; // "http://127.0.0.1:<port>"
    QString url(const QString &path) const { return base() + path; }

    void set(const QString &path, const Response &response) { m_responses.insert(path, response); }
    void set(const QString &path, const QByteArray &body) { set(path, Response{200, body, {}, -1}); }

    QList<Request> log;
    QStringList paths() const;
    // Runs inside the handler of each request, before the answer is sent:
    // sees the program's state during a transfer.
    std::function<void(const Request &)> onRequest;

private:
    QHttpServer m_server;
    quint16 m_port = 0;
    QHash<QString, Response> m_responses;
};

// Accepts connections and never answers.
class SilentServer
{
public:
    SilentServer();
    QString base() const;

private:
    QTcpServer m_server;
};

// A loopback port on which nothing listens.
quint16 closedPort();
