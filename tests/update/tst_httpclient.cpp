#include "TestServer.h"
#include "UpdateFixtures.h"

#include "core/Failure.h"
#include "core/HttpClient.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QNetworkCookieJar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using fixtures::readFile;
using fixtures::snapshot;
using fixtures::writeFile;

namespace {

// Runs `request` and returns the failure's text, or "<no failure>".
template <typename F>
QString failureOf(F request)
{
    try {
        request();
    } catch (const Failure &failure) {
        return failure.message();
    }
    return QStringLiteral("<no failure>");
}

} // namespace

class TestHttpClient : public QObject
{
    Q_OBJECT
private slots:
    void getSendsFixedHeadersAndReturnsBody();
    void failuresKeepErrorBodiesAndOldFiles_data();
    void failuresKeepErrorBodiesAndOldFiles();
    void refusedConnectionFails();
    void silentServerTimesOut();
    void beginAndEndFrameEveryResponse();
    void postSendsBodyAndSharedJarKeepsCookies();
    void getToFileReplacesOnlyOnSuccess();
    void secureUrl_data();
    void secureUrl();
};

void TestHttpClient::getSendsFixedHeadersAndReturnsBody()
{
    TestServer server;
    const QByteArray body("\x00\x01binary\xff\r\n", 12);
    server.set(QStringLiteral("/a"), body);

    HttpClient http;
    QCOMPARE(http.get(QUrl(server.url(QStringLiteral("/a")))), body);
    QCOMPARE(server.log.size(), 1);
    QCOMPARE(server.log[0].method, QByteArray("Get"));
    QCOMPARE(server.log[0].header("Accept"), QByteArray("text/html, */*"));
    QCOMPARE(server.log[0].header("User-Agent"), QByteArray("Mozilla/3.0 (compatible; Indy Library)"));
}

void TestHttpClient::failuresKeepErrorBodiesAndOldFiles_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<qsizetype>("truncateAt");
    QTest::addColumn<QString>("expected"); // start of the failure text; empty: any text

    QTest::newRow("301 not followed") << 301 << qsizetype(-1) << "HTTP/1.1 301 Moved Permanently";
    QTest::newRow("302 not followed") << 302 << qsizetype(-1) << "HTTP/1.1 302 Found";
    QTest::newRow("404") << 404 << qsizetype(-1) << "HTTP/1.1 404 Not Found";
    QTest::newRow("500") << 500 << qsizetype(-1) << "HTTP/1.1 500 Internal Server Error";
    QTest::newRow("truncated body") << 200 << qsizetype(7) << QString();
}

void TestHttpClient::failuresKeepErrorBodiesAndOldFiles()
{
    QFETCH(int, status);
    QFETCH(qsizetype, truncateAt);
    QFETCH(QString, expected);

    TestServer server;
    TestServer::Response response{status, QByteArrayLiteral("error page or a body cut short"), {}, truncateAt};
    response.headers.append(qMakePair(QByteArray("Location"), server.url(QStringLiteral("/elsewhere")).toLatin1()));
    server.set(QStringLiteral("/f"), response);
    server.set(QStringLiteral("/elsewhere"), QByteArrayLiteral("redirect target"));
    const QUrl url(server.url(QStringLiteral("/f")));

    HttpClient http;
    QByteArray received;
    QBuffer sink(&received);
    sink.open(QIODevice::WriteOnly);
    const QString streamed = failureOf([&] { http.get(url, &sink); });
    QVERIFY2(streamed != QLatin1String("<no failure>"), qPrintable(streamed));
    QVERIFY2(streamed.startsWith(expected), qPrintable(streamed));
    if (truncateAt < 0)
        QCOMPARE(received, QByteArray()); // an error page is not the caller's data

    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("target.zip"));
    writeFile(target, "old content");
    const auto before = snapshot(dir.path());
    QVERIFY(failureOf([&] { http.getToFile(url, target); }).startsWith(expected));
    QCOMPARE(snapshot(dir.path()), before);

    QVERIFY(!server.paths().contains(QStringLiteral("/elsewhere")));
}

void TestHttpClient::refusedConnectionFails()
{
    HttpClient http;
    QSignalSpy began(&http, &HttpClient::transferBegan);
    const QString text = failureOf(
        [&] { http.get(QUrl(QStringLiteral("http://127.0.0.1:%1/x").arg(closedPort()))); });
    QVERIFY2(text.contains(QLatin1String("refused"), Qt::CaseInsensitive), qPrintable(text));
    QCOMPARE(began.count(), 0);
}

void TestHttpClient::silentServerTimesOut()
{
    SilentServer server;
    HttpClient http;
    http.setTransferTimeout(300);
    QElapsedTimer clock;
    clock.start();
    const QString text = failureOf([&] { http.get(QUrl(server.base() + QStringLiteral("/x"))); });
    QVERIFY2(text.contains(QLatin1String("no data received")), qPrintable(text));
    QVERIFY(clock.elapsed() < 10000);
}

void TestHttpClient::beginAndEndFrameEveryResponse()
{
    TestServer server;
    server.set(QStringLiteral("/ok"), QByteArray(5000, 'x'));
    HttpClient http;
    QStringList order;
    qint64 announced = 0;
    connect(&http, &HttpClient::transferBegan, this, [&](const QUrl &, qint64 total) {
        order << QStringLiteral("begin");
        announced = total;
    });
    connect(&http, &HttpClient::transferEnded, this, [&] { order << QStringLiteral("end"); });

    http.get(QUrl(server.url(QStringLiteral("/ok"))));
    QCOMPARE(order, QStringList({"begin", "end"}));
    QCOMPARE(announced, 5000);

    order.clear();
    failureOf([&] { http.get(QUrl(server.url(QStringLiteral("/missing")))); });
    QCOMPARE(order, QStringList({"begin", "end"}));
}

void TestHttpClient::postSendsBodyAndSharedJarKeepsCookies()
{
    TestServer server;
    TestServer::Response first{200, QByteArrayLiteral("erste Antwort \xe4"), {}, -1};
    first.headers.append(qMakePair(QByteArray("Set-Cookie"), QByteArray("sid=abc123; Path=/")));
    server.set(QStringLiteral("/mail/mail.php"), first);

    QObject owner;
    auto *jar = new QNetworkCookieJar(&owner);
    const QUrl url(server.url(QStringLiteral("/mail/mail.php")));
    const QByteArray body = "--b\r\nContent-Disposition: form-data; name=\"zu\"\r\n\r\nx\r\n--b--\r\n";
    {
        HttpClient http;
        http.setCookieJar(jar);
        QCOMPARE(http.post(url, "multipart/form-data; boundary=b", body),
                 QByteArray("erste Antwort \xe4"));
    }
    {
        HttpClient http; // a new client per request, as the callers do
        http.setCookieJar(jar);
        http.post(url, "multipart/form-data; boundary=b", body);
    }
    QCOMPARE(jar->parent(), &owner);
    QCOMPARE(server.log.size(), 2);
    QCOMPARE(server.log[0].method, QByteArray("Post"));
    QCOMPARE(server.log[0].body, body);
    QCOMPARE(server.log[0].header("Content-Type"), QByteArray("multipart/form-data; boundary=b"));
    QCOMPARE(server.log[0].header("Cookie"), QByteArray());
    QCOMPARE(server.log[1].header("Cookie"), QByteArray("sid=abc123"));
}

void TestHttpClient::getToFileReplacesOnlyOnSuccess()
{
    TestServer server;
    server.set(QStringLiteral("/addons/a.zip"), QByteArrayLiteral("new archive"));
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("a.zip"));
    writeFile(target, "old archive");

    HttpClient http;
    http.getToFile(QUrl(server.url(QStringLiteral("/addons/a.zip"))), target);
    QCOMPARE(readFile(target), QByteArray("new archive"));
    QCOMPARE(snapshot(dir.path()).keys(), QStringList{"a.zip"});

    // A file that cannot be created fails before anything is asked of the server.
    const QString text = failureOf([&] {
        http.getToFile(QUrl(server.url(QStringLiteral("/addons/a.zip"))),
                       dir.filePath(QStringLiteral("no-such-folder/a.zip")));
    });
    QVERIFY2(text.contains(QLatin1String("no-such-folder")), qPrintable(text));
    QCOMPARE(server.log.size(), 1);
}

void TestHttpClient::secureUrl_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("https") << "https://veltrano.example.org/update/" << true;
    QTest::newRow("http loopback v4") << "http://127.0.0.1:8471/update/" << true;
    QTest::newRow("http loopback 127/8") << "http://127.5.6.7/update/" << true;
    QTest::newRow("http localhost") << "http://LOCALHOST:80/x" << true;
    QTest::newRow("http loopback v6") << "http://[::1]:8471/x" << true;
    QTest::newRow("http elsewhere") << "http://veltrano.example.org/update/" << false;
    QTest::newRow("http private net") << "http://192.168.1.2/update/" << false;
    QTest::newRow("host named like loopback") << "http://127.0.0.1.example.org/" << false;
    QTest::newRow("ftp") << "ftp://127.0.0.1/x" << false;
    QTest::newRow("no host") << "https:///update/" << false;
    QTest::newRow("empty") << "" << false;
}

void TestHttpClient::secureUrl()
{
    QFETCH(QString, url);
    QFETCH(bool, accepted);
    const QString text = failureOf([&] { requireSecureUrl(QUrl(url)); });
    if (accepted) {
        QCOMPARE(text, QStringLiteral("<no failure>"));
    } else {
        QVERIFY2(text.contains(QLatin1String("https")), qPrintable(text));
    }
}

QTEST_GUILESS_MAIN(TestHttpClient)
#include "tst_httpclient.moc"
