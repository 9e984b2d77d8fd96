#include "TestServer.h"

#include "app/Startup.h"
#include "app/TForm1.h"
#include "community/BoardPages.h"
#include "community/CommunityWindows.h"
#include "core/Application.h"
#include "extras/Extras.h"
#include "extras/MusicPlayer.h"

#include <QAction>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
#include <QScreen>
#include <QTest>
#include <QUrl>

namespace {

// Files mapped into this process whose path matches `pattern`.
QStringList mappedFiles(const QRegularExpression &pattern)
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly))
        return {QStringLiteral("/proc/self/maps unreadable")};
    QStringList found;
    for (const QByteArray &line : maps.readAll().split('\n')) {
        const QString path = QString::fromLocal8Bit(line.mid(line.indexOf('/')));
        if (line.contains('/') && pattern.match(path).hasMatch() && !found.contains(path))
            found << path;
    }
    return found;
}

// Libraries of an OpenGL driver mapped into this process. QtGui itself links
// glvnd's dispatch libraries (libGLX.so.0, libEGL.so.1, libOpenGL,
// libGLdispatch), which load no driver until a context is made; the vendor
// libraries, the DRI driver and Mesa's LLVM are what a context costs.
QStringList openGlDriverLibraries()
{
    static const QRegularExpression driver(
        QStringLiteral(R"(/(libGL\.so|libGLX_|libEGL_|libglapi|libgallium|libLLVM)[^/]*$|/dri/|_dri\.so)"));
    return mappedFiles(driver);
}

// Share of the window's pixels, as the X server has them, that are `colour`.
double shareOfColour(QWidget *window, QRgb colour)
{
    const QImage shot = window->screen()->grabWindow(window->winId()).toImage().convertToFormat(QImage::Format_RGB32);
    if (shot.isNull())
        return 0;
    qsizetype hits = 0;
    for (int y = 0; y < shot.height(); ++y) {
        const auto *row = reinterpret_cast<const QRgb *>(shot.constScanLine(y));
        for (int x = 0; x < shot.width(); ++x)
            hits += (row[x] & 0xffffff) == (colour & 0xffffff);
    }
    return double(hits) / (qsizetype(shot.width()) * shot.height());
}

} // namespace

// The program started as runVeltrano starts it, on a real X server: the
// browser engine and the music player's media libraries cost nothing until
// they are first used, and the board page then draws.
class TestStartupDisplay : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void noOpenGlDriverAfterStartup();
    void noMediaLibrariesAfterStartup();
    void boardPageDrawsThroughTheMenu();

private:
    Program m_program;
    TestServer m_server;
};

void TestStartupDisplay::initTestCase()
{
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
    m_program.start();
    QVERIFY(QTest::qWaitForWindowExposed(m_program.mainWindow()));
}

void TestStartupDisplay::noOpenGlDriverAfterStartup()
{
    QCOMPARE(openGlDriverLibraries(), QStringList());
}

void TestStartupDisplay::noMediaLibrariesAfterStartup()
{
    // The music player's window exists; its back end and Qt Multimedia wait
    // for the first file played.
    QVERIFY(m_program.registry().as<TForm267>(extras::MusicPlayer));
    static const QRegularExpression media(QStringLiteral(R"(/(libQt6Multimedia|veltrano_media|libgst)[^/]*$)"));
    QCOMPARE(mappedFiles(media), QStringList());
}

void TestStartupDisplay::boardPageDrawsThroughTheMenu()
{
    const QRgb colour = qRgb(0x13, 0xa8, 0x5c);
    m_server.set(QStringLiteral("/viewforum.php?f=83"),
                 TestServer::Response{200, "<html><body style='margin:0;background:#13a85c'></body></html>",
                                      {{"Content-Type", "text/html"}, {"Cache-Control", "no-store"}}, -1});
    // The same path on the loopback server instead of the board host.
    auto *downloads = m_program.registry().as<BoardWindow>(community::BoardDownloads);
    QVERIFY(downloads);
    const QUrl configured(downloads->Edit1->text());
    downloads->Edit1->setText(m_server.base() + configured.path() + QLatin1Char('?') + configured.query());

    QAction *choice = m_program.mainWindow()->item({"Sonstiges", "Kiln-Board", "Downloads anschauen"});
    QVERIFY(choice);
    choice->trigger();

    QVERIFY(QTest::qWaitForWindowExposed(downloads));
    QVERIFY(downloads->view());
    QVERIFY(QTest::qWaitFor([&] { return m_server.paths().contains(QStringLiteral("/viewforum.php?f=83")); },
                            20000));
    // Most of the window is the page's colour once the page is drawn.
    QVERIFY(QTest::qWaitFor([&] { return shareOfColour(downloads, colour) > 0.5; }, 20000));
    downloads->close();
}

int main(int argc, char **argv)
{
    const auto app = createApplication(argc, argv);
    TestStartupDisplay test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_startup_display.moc"
