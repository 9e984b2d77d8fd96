// The tray with a real notification area: an X server and trayer.
#include "ScriptedPrompts.h"
#include "Started.h"
#include "TestServer.h"
#include "app/Startup.h"
#include "app/TForm1.h"
#include "community/MailWindow.h"
#include "core/Application.h"
#include "core/HttpClient.h"
#include "core/WindowRegistry.h"
#include "editor/InsertSnippet.h"
#include "editor/ScriptEditor.h"

#include <QAction>
#include <QDialog>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QProgressDialog>
#include <QSystemTrayIcon>
#include <QTest>
#include <QTimer>

#include <memory>

namespace {

// The widget the notification area shows the icon with.
QWidget *trayIconWidget()
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w->inherits("QSystemTrayIconSys") && w->isVisible())
            return w;
    }
    return nullptr;
}

// What the user does: the window's minimise button.
void minimise(TForm1 *form)
{
    form->setWindowState(form->windowState() | Qt::WindowMinimized);
}

} // namespace

class TestTray : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void minimiseHidesEverythingAndOneClickRestores();
    void trayMenuOpensOnTheSecondaryButton();
    void modalPageKeepsItsQuestionWhileHidden();
    void boxRunByItsOwnLoopKeepsTheProgramOnScreen();
    void transferEndedInTheTrayStaysClosed();

private:
    QProcess m_trayer;
};

void TestTray::initTestCase()
{
    m_trayer.start(QStringLiteral("trayer"), {"--edge", "bottom", "--align", "right", "--widthtype", "pixel",
                                              "--width", "120", "--height", "32", "--SetDockType", "true"});
    QVERIFY2(m_trayer.waitForStarted(), "trayer is needed (Debian package trayer)");
    QTRY_VERIFY_WITH_TIMEOUT(QSystemTrayIcon::isSystemTrayAvailable(), 20000);
}

void TestTray::cleanupTestCase()
{
    m_trayer.terminate();
    m_trayer.waitForFinished();
}

void TestTray::minimiseHidesEverythingAndOneClickRestores()
{
    Started s;
    QTRY_VERIFY(trayIconWidget());
    InsertSnippet(s.form->SynEdit1, "import es\r");
    QWidget *todo = s.window(273);
    s.form->trayItem("ToDo")->trigger();
    QVERIFY(todo->isVisible());

    minimise(s.form);
    QTRY_VERIFY(s.form->isInTray());
    QVERIFY(!s.form->isVisible());
    QVERIFY(!todo->isVisible());
    QVERIFY(s.form->TrayIcon1->isVisible());

    QTest::mouseClick(trayIconWidget(), Qt::LeftButton);
    QTRY_VERIFY(s.form->isVisible());
    QVERIFY(!s.form->isInTray());
    QVERIFY(!s.form->isMinimized());
    QVERIFY(todo->isVisible());
    QCOMPARE(s.form->SynEdit1->scriptLines(), (QStringList{"import es", ""}));
    QVERIFY(s.form->SynEdit1->isScriptModified());
}

void TestTray::trayMenuOpensOnTheSecondaryButton()
{
    Started s;
    QTRY_VERIFY(trayIconWidget());
    minimise(s.form);
    QTRY_VERIFY(s.form->isInTray());
    QTest::mouseClick(trayIconWidget(), Qt::RightButton);
    QTRY_VERIFY(s.form->TrayMenu->isVisible());
    // The program stays in the tray while its menu is open.
    QVERIFY(!s.form->isVisible());
    QAction *todo = s.form->trayItem("ToDo");
    QTest::mouseClick(s.form->TrayMenu, Qt::LeftButton, {}, s.form->TrayMenu->actionGeometry(todo).center());
    QTRY_VERIFY(s.window(273)->isVisible());
    QVERIFY(!s.window(273)->isModal());
    QVERIFY(!s.form->TrayMenu->isVisible());
}

// A page opened modally stays open with its question when the program goes
// to the tray, and comes back with it, still modal and with what was typed.
void TestTray::modalPageKeepsItsQuestionWhileHidden()
{
    Started s;
    QTRY_VERIFY(trayIconWidget());
    auto *contact = qobject_cast<MailWindow *>(s.window(35));
    QVERIFY(contact);
    QStringList log;
    QTimer::singleShot(0, [&] {
        contact->Edit3->setText(QStringLiteral("Frage"));
        minimise(s.form);
        QTimer::singleShot(0, [&] {
            if (!QTest::qWaitFor([&] { return s.form->isInTray(); }))
                log << "not in tray";
            log << QStringLiteral("hidden %1").arg(contact->isVisible() ? "visible" : "gone");
            // Back to the page's own loop first: hiding must not have ended it.
            QTimer::singleShot(0, [&] {
                QTest::mouseClick(trayIconWidget(), Qt::LeftButton);
                if (!QTest::qWaitFor([&] { return contact->isVisible(); }))
                    log << "not restored";
                log << QStringLiteral("restored %1 %2")
                           .arg(QApplication::activeModalWidget() == contact ? "modal" : "not modal",
                                contact->Edit3->text());
                contact->close();
                log << "closed";
            });
        });
    });
    s.form->item({"Kontakt"})->trigger();
    log << "returned";
    QTRY_VERIFY(log.contains("closed"));
    QCOMPARE(log, (QStringList{"hidden gone", "restored modal Frage", "closed", "returned"}));
}

// Message boxes and file dialogs wait in exec(), which a hide would end:
// while one is up, minimising is an ordinary minimise.
void TestTray::boxRunByItsOwnLoopKeepsTheProgramOnScreen()
{
    Started s;
    QTRY_VERIFY(trayIconWidget());
    QDialog box(s.form); // stands in for a box the prompts run
    bool inTray = true, boxShown = false;
    QTimer::singleShot(0, &box, [&] {
        minimise(s.form);
        QTest::qWait(0); // the tray move would run now
        QCoreApplication::processEvents();
        inTray = s.form->isInTray();
        boxShown = box.isVisible();
        box.accept();
    });
    QCOMPARE(box.exec(), int(QDialog::Accepted));
    QVERIFY(!inTray);
    QVERIFY(boxShown);
}

// A transfer whose progress window went to the tray with the program and
// that ended meanwhile: coming back shows neither a stale "Abbrechen" window
// (a client that lives on) nor touches a window that is gone (a client made
// for one request).
void TestTray::transferEndedInTheTrayStaysClosed()
{
    const auto progressWindows = [] {
        QList<QProgressDialog *> found;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *dialog = qobject_cast<QProgressDialog *>(w))
                found << dialog;
        return found;
    };
    for (const bool clientLivesOn : {true, false}) {
        Started s;
        QTRY_VERIFY(trayIconWidget());
        TestServer server;
        server.set(QStringLiteral("/slow"), TestServer::slow("0123456789", 80));
        auto client = std::make_unique<HttpClient>(s.form);
        TransferLimits limits;
        limits.progressDelayMs = 0;
        client->setLimits(limits);
        QTimer::singleShot(300, s.form, [&] { minimise(s.form); });
        QCOMPARE(client->get(QUrl(server.url(QStringLiteral("/slow")))), QByteArray("0123456789"));
        QVERIFY(s.form->isInTray());
        QCOMPARE(progressWindows().size(), 1); // the transfer did show one
        if (!clientLivesOn)
            client.reset();

        QTest::mouseClick(trayIconWidget(), Qt::LeftButton);
        QTRY_VERIFY(s.form->isVisible());
        for (const QProgressDialog *window : progressWindows())
            QVERIFY2(!window->isVisible(), "an ended transfer's window came back");
    }
}

int main(int argc, char **argv)
{
    VeltranoApplication app(argc, argv);
    TestTray test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_tray.moc"

