/*
 * Drives the two board windows through their menu actions, with real web views loading pages from
 * a loopback server. The server, registry and menu are set up once by initTestCase and shared by
 * the tests, which QtTest runs in the order of their declaration. That order matters:
 * browserStartsOnFirstShow needs windows that have not been opened, and the later tests open them.
 * A choice is made by calling the handler bound to the action, after which loaded() waits until
 * the view shows the address and its page.
 */
#include "community/BoardPages.h"
#include "community/CommunityWindows.h"

#include "TestServer.h"

#include "core/MenuCommand.h"
#include "core/WindowRegistry.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QWebEngineView>

#include <unistd.h>

// The board windows as the menu uses them: created at start-up without a
// browser, sent to their start page on every choice.
class TestBoardPages : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void browserStartsOnFirstShow();
    void everyMenuChoiceReturnsToTheStartPage();
    void blankAddressDoesNothing();
    void ctrlNOpensNoWindow();

private:
    static void page(TestServer &server, const QString &path, const QByteArray &title);
    // The view shows `url` and its page has arrived (its title is the path).
    static bool loaded(QWidget *view, const QString &url);

    TestServer m_server;
    WindowRegistry m_registry;
    QMenu m_menu;
    QAction *m_publish = nullptr;
    QAction *m_downloads = nullptr;
};

// The title is the arrival signal that loaded() waits for. With no-store the browser may not
// answer from its cache, so loading a page again shows up as a further request in
// m_server.paths().
void TestBoardPages::page(TestServer &server, const QString &path, const QByteArray &title)
{
    server.set(path, TestServer::Response{
                         200, "<html><head><title>" + title + "</title></head><body>" + title + "</body></html>",
                         {{"Content-Type", "text/html; charset=utf-8"}, {"Cache-Control", "no-store"}}, -1});
}

// Runs the event loop for up to 20 seconds until address and title both fit. The address alone is
// not enough, as a view can report it before the page is there. The query is not part of the
// title: for "/viewforum.php?f=83" it has to be "/viewforum.php". A null pointer or a widget of
// another type fails at once.
bool TestBoardPages::loaded(QWidget *widget, const QString &url)
{
    auto *view = qobject_cast<QWebEngineView *>(widget);
    if (!view)
        return false;
    const QString title = QUrl(url).path();
    return QTest::qWaitFor([&] { return view->url().toString() == url && view->title() == title; }, 20000);
}

void TestBoardPages::initTestCase()
{
    for (const QString &path : {QStringLiteral("/viewforum.php?f=83"), QStringLiteral("/posting.php?mode=post&f=83"),
                                QStringLiteral("/viewtopic.php?t=7")})
        page(m_server, path, QUrl(path).path().toUtf8());

    // The windows have to be created before the loop below, which looks them up and changes their
    // address fields.
    WindowRegistry::setInstance(&m_registry);
    registerCommunityWindows(m_registry);
    m_registry.createAll();
    m_publish = m_menu.addAction(QStringLiteral("Script Veröffentlichen"));
    m_downloads = m_menu.addAction(QStringLiteral("Downloads anschauen"));
    menucommand::bind(m_publish, community::showBoard(community::BoardPublish));
    menucommand::bind(m_downloads, community::showBoard(community::BoardDownloads));

    // Same paths as the real hosts, on the loopback server.
    for (int number : {community::BoardDownloads, community::BoardPublish}) {
        // The path and query of the configured address are kept and only the part before them is
        // replaced. The later comparisons with "/viewforum.php?f=83" and
        // "/posting.php?mode=post&f=83" therefore check the configured start pages as well.
        auto *board = m_registry.as<BoardWindow>(number);
        QVERIFY(board);
        const QUrl configured(board->Edit1->text());
        board->Edit1->setText(m_server.base() + configured.path() + QLatin1Char('?') + configured.query());
    }
}

void TestBoardPages::browserStartsOnFirstShow()
{
    auto *downloads = m_registry.as<BoardWindow>(community::BoardDownloads);
    auto *publish = m_registry.as<BoardWindow>(community::BoardPublish);
    QCOMPARE(downloads->windowTitle(), QStringLiteral("Kiln-Board Downloads"));
    QCOMPARE(publish->windowTitle(), QStringLiteral("Scrip auf Kiln-Board Veröffentlichen"));
    QVERIFY(downloads->findChildren<QWebEngineView *>().isEmpty());
    QVERIFY(publish->findChildren<QWebEngineView *>().isEmpty());
    // isVisibleTo tells whether the control would show if its window did. isVisible would be false
    // here for any control, since the window is still closed.
    QVERIFY(!downloads->Edit1->isVisibleTo(downloads));
    QVERIFY(!downloads->Button1->isVisibleTo(downloads));
    QCOMPARE(downloads->Button1->text(), QStringLiteral("Go"));

    menucommand::handler(m_publish)();
    QVERIFY(publish->isVisible());
    QVERIFY(publish->view());
    // The chromium sandbox is switched off for root only.
    QCOMPARE(qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX"), ::geteuid() == 0);
    // Opening one board must not start the browser of the other.
    QVERIFY(downloads->findChildren<QWebEngineView *>().isEmpty());
    QVERIFY(loaded(publish->view(), m_server.url(QStringLiteral("/posting.php?mode=post&f=83"))));
    publish->close();
}

void TestBoardPages::everyMenuChoiceReturnsToTheStartPage()
{
    auto *downloads = m_registry.as<BoardWindow>(community::BoardDownloads);
    const QString start = m_server.url(QStringLiteral("/viewforum.php?f=83"));
    const QString other = m_server.url(QStringLiteral("/viewtopic.php?t=7"));

    menucommand::handler(m_downloads)();
    QVERIFY(downloads->isVisible());
    QVERIFY(loaded(downloads->view(), start));

    // Still open on another page: the choice brings the download section back.
    qobject_cast<QWebEngineView *>(downloads->view())->setUrl(QUrl(other));
    QVERIFY(loaded(downloads->view(), other));
    menucommand::handler(m_downloads)();
    QVERIFY(loaded(downloads->view(), start));

    // Closed and chosen again: shown with the start page loaded anew.
    qobject_cast<QWebEngineView *>(downloads->view())->setUrl(QUrl(other));
    QVERIFY(loaded(downloads->view(), other));
    downloads->close();
    // Counted while the other page is shown, so the earlier loads of the start page are already
    // included and only a new request can raise the number.
    const int requests = m_server.paths().count(QStringLiteral("/viewforum.php?f=83"));
    menucommand::handler(m_downloads)();
    QVERIFY(downloads->isVisible());
    QVERIFY(loaded(downloads->view(), start));
    QVERIFY(m_server.paths().count(QStringLiteral("/viewforum.php?f=83")) > requests);
    downloads->close();
}

void TestBoardPages::blankAddressDoesNothing()
{
    auto *publish = m_registry.as<BoardWindow>(community::BoardPublish);
    const QString start = publish->Edit1->text();
    menucommand::handler(m_publish)();
    QVERIFY(loaded(publish->view(), start));
    auto *view = qobject_cast<QWebEngineView *>(publish->view());
    // Installed after the start page has arrived, so its first entry belongs to what the steps
    // below set off.
    QSignalSpy navigations(view, &QWebEngineView::urlChanged);
    // Spaces instead of an empty text: an address of nothing but blanks must count as blank too.
    publish->Edit1->setText(QStringLiteral("   "));
    publish->Button1Click();
    // The view takes navigations in order: one asked for by the blank
    // address would show before the page asked for after it.
    const QString marker = m_server.url(QStringLiteral("/viewtopic.php?t=7"));
    publish->Edit1->setText(marker);
    publish->Button1Click();
    QVERIFY(loaded(view, marker));
    // A navigation caused by the blank address would be the first entry and push the marker to
    // second place, so checking the last entry would miss it.
    QCOMPARE(navigations.first().first().toUrl(), QUrl(marker));
    // The window outlives this test, so its start address is put back for any later choice.
    publish->Edit1->setText(start);
    publish->close();
}

void TestBoardPages::ctrlNOpensNoWindow()
{
    auto *downloads = m_registry.as<BoardWindow>(community::BoardDownloads);
    menucommand::handler(m_downloads)();
    QVERIFY(loaded(downloads->view(), m_server.url(QStringLiteral("/viewforum.php?f=83"))));
    const auto before = QApplication::topLevelWidgets().size();
    // QWebEngineView takes its keys through an inner widget, its focus proxy. The view itself is
    // only the fallback when there is none.
    QWidget *target = downloads->view()->focusProxy() ? downloads->view()->focusProxy() : downloads->view();
    // The browser hands keys it does not use back to the view's parent, in
    // the order they came: once the key after Ctrl+N is back, Ctrl+N has
    // been dealt with.
    struct KeyEcho : QObject {
        bool back = false;
        bool eventFilter(QObject *, QEvent *event) override
        {
            if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_F13)
                back = true;
            return false;
        }
    } echo;
    // The filter needs no removal: Qt drops it when echo is destroyed at the end of the function.
    downloads->view()->parentWidget()->installEventFilter(&echo);
    QTest::keyClick(target, Qt::Key_N, Qt::ControlModifier);
    QTest::keyClick(target, Qt::Key_F13);
    QVERIFY(QTest::qWaitFor([&] { return echo.back; }, 20000));
    // Looks for visible web views first; the total below would also show a hidden window or one of
    // another type.
    int visible = 0;
    for (QWidget *w : QApplication::topLevelWidgets())
        visible += w->isVisible() && qobject_cast<QWebEngineView *>(w) ? 1 : 0;
    QCOMPARE(visible, 0);
    QCOMPARE(QApplication::topLevelWidgets().size(), before);
    downloads->close();
}

QTEST_MAIN(TestBoardPages)
#include "tst_boardpages.moc"
