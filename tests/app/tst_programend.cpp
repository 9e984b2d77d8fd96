#include "Started.h"
#include "TestServer.h"
#include "UpdateFixtures.h"

#include "core/Failure.h"
#include "core/MenuCommand.h"
#include "update/Update.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProgressDialog>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

class TestProgramEnd : public QObject
{
    Q_OBJECT
private slots:
    void beendenDuringTheUpdateCheckEndsTheProgram_data();
    void beendenDuringTheUpdateCheckEndsTheProgram();
};

void TestProgramEnd::beendenDuringTheUpdateCheckEndsTheProgram_data()
{
    QTest::addColumn<bool>("progressWindow"); // shown when Beenden comes, or not yet
    QTest::newRow("progress window on screen") << true;
    QTest::newRow("before the progress window") << false;
}

// The real program checks a list that names a local file of 64 GB (sparse:
// it costs no disk, but minutes to hash). "Beenden" chosen while the digest
// runs ends the program's loop at once, with no box, instead of hiding the
// window while the process hashes on.
void TestProgramEnd::beendenDuringTheUpdateCheckEndsTheProgram()
{
    QFETCH(bool, progressWindow);
    Started s;
    auto *update = s.form->findChild<TUpdate *>(QStringLiteral("Update"));
    QVERIFY(update);
    QTemporaryDir folder;
    TestServer server;
    update->setProgramFolder(folder.path());
    update->FileListURL = server.url(QStringLiteral("/update/filelist.dat"));
    update->fileListLimits.progressDelayMs = progressWindow ? 30 : 600000;
    {
        QFile big(folder.filePath(QStringLiteral("big.bin")));
        QVERIFY(big.open(QIODevice::WriteOnly) && big.resize(64LL << 30));
    }
    server.set(QStringLiteral("/update/filelist.dat"),
               fixtures::fileList({{QStringLiteral("big.bin"), fixtures::md5("not this")}}));
    QAction *check = s.item({"?", "Update", "Auf neue Version Prüfen"});
    QAction *beenden = s.item({"Datei", "Beenden"});
    QVERIFY(check && beenden);

    // Beenden comes once the digest runs: with its window on screen, or as
    // soon as the list has arrived.
    bool chosen = false;
    QTimer watch;
    connect(&watch, &QTimer::timeout, this, [&] {
        if (chosen)
            return;
        bool ready = QFileInfo(folder.filePath(QStringLiteral("filelist.dat"))).size() > 0;
        if (progressWindow) {
            ready = false;
            for (QWidget *w : QApplication::topLevelWidgets()) {
                auto *dialog = qobject_cast<QProgressDialog *>(w);
                ready = ready || (dialog && dialog->isVisible());
            }
        }
        if (ready) {
            chosen = true;
            runCommand(menucommand::handler(beenden));
        }
    });
    watch.start(10);
    // As the menu runs a command.
    QTimer::singleShot(0, s.form, [check] { runCommand(menucommand::handler(check)); });
    QElapsedTimer clock;
    clock.start();
    const int code = QCoreApplication::exec();

    QVERIFY(chosen);
    QCOMPARE(code, 0);
    QVERIFY2(clock.elapsed() < 30000, "the check went on after Beenden");
    QCOMPARE(s.prompts.calls.size(), 0);
    QVERIFY(!s.form->isVisible());
}

QTEST_MAIN(TestProgramEnd)
#include "tst_programend.moc"
