#include "ScriptedPrompts.h"
#include "TestServer.h"
#include "UpdateFixtures.h"

#include "core/Failure.h"
#include "core/MenuCommand.h"
#include "update/Update.h"
#include "update/UpdateCommands.h"
#include "update/UpdateProgress.h"

#include <QAction>
#include <QDir>
#include <QMenu>
#include <QProgressDialog>
#include <QTemporaryDir>
#include <QWidget>
#include <QtTest>

using fixtures::md5;

namespace {

// The main window's part of the update system: a window owning `Update`,
// the "Update" submenu, a loopback server and a scratch program folder.
struct MainWindow
{
    ScriptedPrompts prompts;
    QTemporaryDir folder;
    TestServer server;
    QWidget window;
    TUpdate *Update = new TUpdate(&window);
    QMenu update1;
    struct Items {
        QAction *check = nullptr, *download = nullptr;
        UpdateCommands *commands = nullptr;
    } items;

    MainWindow()
    {
        // The two items as the main window makes them from the declarations.
        for (const MainEntry &entry : updateEntries(Update)) {
            QAction *action = menucommand::add(&update1, entry.menuBar->path.last(), entry.handler);
            action->setEnabled(entry.enabledAtStart);
            if (entry.made)
                entry.made(action);
        }
        items.check = update1.actions().at(0);
        items.download = update1.actions().at(1);
        items.commands = Update->findChild<UpdateCommands *>();
        Update->setProgramFolder(folder.path());
        Update->setExecutableName(QStringLiteral("veltrano"));
        Update->FileListURL = server.url(QStringLiteral("/update/filelist.dat"));
        Update->FileSpaceURL = server.url(QStringLiteral("/update/"));
        fixtures::writeFile(folder.filePath(QStringLiteral("same.txt")), "same");
        window.show();
    }

    // As the menu or the catalogue search would run it.
    void choose(QAction *action) { runCommand(menucommand::handler(action)); }

    void publish(const QList<QPair<QString, QByteArray>> &files)
    {
        QList<fixtures::Listed> listed;
        for (const auto &f : files) {
            listed.append({f.first, md5(f.second)});
            server.set(QStringLiteral("/update/") + f.first, f.second);
        }
        server.set(QStringLiteral("/update/filelist.dat"), fixtures::fileList(listed));
    }
};

QStringList describe(const QList<ScriptedPrompts::Call> &calls)
{
    QStringList out;
    for (const auto &c : calls)
        out << c.kind + QStringLiteral(": ") + c.text;
    return out;
}

} // namespace

class TestUpdateCommands : public QObject
{
    Q_OBJECT
private slots:
    void downloadFollowsTheLastCompletedCheck();
    void runShowsWaitCursorAndProgress();
    void failedRunShowsErrorBox();
};

void TestUpdateCommands::downloadFollowsTheLastCompletedCheck()
{
    MainWindow main;
    QCOMPARE(main.items.check->text(), QStringLiteral("Auf neue Version Prüfen"));
    QCOMPARE(main.items.download->text(), QStringLiteral("Update Herunterladen"));
    QCOMPARE(main.update1.actions(), QList<QAction *>({main.items.check, main.items.download}));
    QVERIFY(main.items.check->isEnabled());
    QVERIFY(!main.items.download->isEnabled());

    struct Step {
        const char *what;
        std::function<void()> serve;
        QString prompt;
        bool enabledAfter;
    };
    const QList<Step> steps = {
        {"missing local file",
         [&] { main.publish({{QStringLiteral("same.txt"), "same"}, {QStringLiteral("new.txt"), "new"}}); },
         QStringLiteral("information: Neue Version verfügbar"), true},
        {"failed check keeps it enabled",
         [&] { main.server.set(QStringLiteral("/update/filelist.dat"), TestServer::Response{500, {}, {}, -1}); },
         QStringLiteral("error: HTTP/1.1 500 Internal Server Error"), true},
        {"everything identical",
         [&] { main.publish({{QStringLiteral("same.txt"), "same"}}); },
         QStringLiteral("information: Keine Updates vorhanden"), false},
        {"no connection keeps it disabled",
         [&] { main.Update->FileListURL = QStringLiteral("http://127.0.0.1:%1/update/filelist.dat").arg(closedPort()); },
         QString(), false},
    };
    for (const Step &step : steps) {
        main.prompts.clear();
        step.serve();
        main.choose(main.items.check);
        QCOMPARE(main.prompts.calls.size(), 1);
        if (step.prompt.isEmpty())
            QCOMPARE(main.prompts.calls[0].kind, QStringLiteral("error"));
        else
            QCOMPARE(describe(main.prompts.calls), QStringList{step.prompt});
        QVERIFY2(main.items.download->isEnabled() == step.enabledAfter, step.what);
    }
    QVERIFY(!QFile::exists(main.folder.filePath(QStringLiteral("new.txt")))); // a check fetches nothing
}

void TestUpdateCommands::runShowsWaitCursorAndProgress()
{
    MainWindow main;
    main.publish({{QStringLiteral("same.txt"), "same"}, {QStringLiteral("a.txt"), "a"}, {QStringLiteral("b.txt"), "b"}});
    main.choose(main.items.check);
    QVERIFY(main.items.download->isEnabled());
    main.prompts.clear();

    // Seen by the server while each program file is being fetched.
    QStringList during;
    QProgressDialog *dialog = main.items.commands->progress()->dialog();
    QVERIFY(!dialog->isVisible());
    main.server.onRequest = [&](const TestServer::Request &request) {
        if (!request.path.endsWith(QLatin1String(".txt")))
            return;
        // Commands chosen while the run lets input through are dropped.
        main.choose(main.items.check);
        main.choose(main.items.download);
        during << QStringLiteral("%1 wait=%2 dialog=%3 %4")
                      .arg(request.path)
                      .arg(main.window.cursor().shape() == Qt::WaitCursor)
                      .arg(dialog->isVisible())
                      .arg(dialog->labelText().section(QLatin1Char('\n'), 0, 0));
    };

    main.choose(main.items.download);
    QCOMPARE(during, QStringList({"/update/a.txt wait=1 dialog=1 Datei 1 von 2: a.txt",
                                  "/update/b.txt wait=1 dialog=1 Datei 2 von 2: b.txt"}));
    QCOMPARE(main.server.paths().filter(QStringLiteral("filelist.dat")).size(), 2); // the check and the run
    QCOMPARE(main.window.cursor().shape(), Qt::ArrowCursor);
    QVERIFY(!dialog->isVisible());
    QVERIFY(main.items.download->isEnabled()); // a completed run changes nothing here
    QCOMPARE(main.prompts.calls.size(), 0);    // and shows no message
    QCOMPARE(fixtures::readFile(main.folder.filePath(QStringLiteral("b.txt"))), QByteArray("b"));
}

void TestUpdateCommands::failedRunShowsErrorBox()
{
    MainWindow main;
    main.publish({{QStringLiteral("a.txt"), "a"}});
    main.choose(main.items.check);
    QDir(main.folder.path()).mkdir(QStringLiteral("temp.tmp")); // refused for writing
    main.prompts.clear();

    main.choose(main.items.download);
    QCOMPARE(describe(main.prompts.calls), QStringList{QStringLiteral("error: ") + TUpdate::rightsMessage()});
    QCOMPARE(main.window.cursor().shape(), Qt::ArrowCursor);
    QVERIFY(!main.items.commands->progress()->dialog()->isVisible());
    QVERIFY(main.items.download->isEnabled());
}

QTEST_MAIN(TestUpdateCommands)
#include "tst_updatecommands.moc"
