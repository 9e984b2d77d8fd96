/*
 * Runs the add-on menu, its pages and its downloads against a local test server, with scripted
 * answers in place of dialogs. The window registry, menu, HTTP client and server are set up once
 * and shared, while each test function or data row gets fresh prompts and an empty folder. A
 * download test sets the server's answer, lets download() queue the folder and call the menu
 * entry's handler, and then checks the message boxes, the request log and the files on disk. Tests
 * that change shared state, such as the transfer limits, have to put it back.
 */
#include "community/Addons.h"
#include "community/CommunityWindows.h"

#include "ScriptedPrompts.h"
#include "TestFiles.h"
#include "TestServer.h"

#include "core/Cp1252.h"
#include "core/Failure.h"
#include "core/HttpClient.h"
#include "core/MenuCommand.h"
#include "core/WindowRegistry.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <unistd.h>

// "Addons": the maker's submenu, the pages and the archive downloads into
// the folder the user chooses.
class TestAddons : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void menuHoldsFifteenAddons();
    void pagesTellHowToLoadTheAddon();
    void descriptionAndInstallationEntries();
    void downloadSavesUnderTheLocalName();
    void repeatedDownloadReplacesTheFile();
    void failedDownloadLeavesNoTrace_data();
    void failedDownloadLeavesNoTrace();
    void downloadAsksForItsFolder();
    void stoppedDownloadKeepsTheOldFile_data();
    void stoppedDownloadKeepsTheOldFile();

private:
    QAction *entry(const QString &addon, int position) const;
    const AddonRecord &record(const QString &addon) const;
    // Fetches the handler stored for the action and calls it through runCommand, without
    // triggering the QAction itself.
    void run(QAction *action) { runCommand([action] { menucommand::handler(action)(); }); }
    // "Downloaden", the folder dialog answered with `folder` (the test's own
    // folder unless told).
    void download(const AddonRecord &a, const QString &folder = {})
    {
        // The answer must be queued before the command runs, because the folder dialog is asked
        // for inside it. isNull() matches the default argument; a string without characters that
        // was passed in is not null and goes to the dialog as its answer.
        m_prompts->paths << (folder.isNull() ? m_dir->path() : folder);
        run(entry(a.name, 1));
    }
    // Hidden files are listed too, so a partial or temporary file left behind under a dotted name
    // would make the comparisons fail.
    QStringList files() const { return QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden); }

    // These four live as long as the test object, so windows already built and answers already set
    // on the server carry over from one test to the next.
    WindowRegistry m_registry;
    QMenu m_menu;
    HttpClient m_http;
    TestServer m_server;
    // Made anew in init() and released in cleanup(), so they are null outside a running test.
    std::unique_ptr<ScriptedPrompts> m_prompts;
    std::unique_ptr<QTemporaryDir> m_dir;
};

// Runs once before the tests. The registry is installed and filled before the menu is built, and
// the menu before the lookup of AddonDownloads, which is found as a child of m_http after
// fillAddonsMenu has run.
void TestAddons::initTestCase()
{
    WindowRegistry::setInstance(&m_registry);
    registerCommunityWindows(m_registry);
    m_registry.createAll();
    // Takes index 0, so that the maker's submenu lands at index 1, where entry() and
    // menuHoldsFifteenAddons() look for it.
    m_menu.addAction(QStringLiteral("Readme"));
    fillAddonsMenu(m_menu.addMenu(addons::makerName()), &m_http);
    auto *downloads = m_http.findChild<AddonDownloads *>();
    QVERIFY(downloads);
    // Points the downloads at the local server. The address ends in a slash because the archive
    // name is appended to it.
    downloads->ArchiveURL = m_server.url(QStringLiteral("/addons/"));
}

// Runs before each test function and again before each data row. Of the shared server just the log
// is emptied here, so request counts start at zero; a test that downloads sets its own answer.
void TestAddons::init()
{
    m_prompts = std::make_unique<ScriptedPrompts>();
    m_dir = std::make_unique<QTemporaryDir>();
    m_server.log.clear();
}

void TestAddons::cleanup()
{
    // Destroying the QTemporaryDir deletes the folder with its contents, so no archive reaches the
    // next test.
    m_dir.reset();
    m_prompts.reset();
}

// Finds the record by its exact name. The reference points into the list that records() hands out.
const AddonRecord &TestAddons::record(const QString &addon) const
{
    for (const AddonRecord &a : addons::records()) {
        if (a.name == addon)
            return a;
    }
    // A reference cannot be null, so a misspelt name in a test aborts the whole run here.
    qFatal("no addon %s", qPrintable(addon));
}

// Position 0 is the description, 1 the download and 2 the installation notes, the order
// menuHoldsFifteenAddons() checks. An unknown add-on gives a null pointer.
QAction *TestAddons::entry(const QString &addon, int position) const
{
    QMenu *maker = m_menu.actions().at(1)->menu();
    for (QAction *a : maker->actions()) {
        if (a->text() == addon)
            return a->menu()->actions().at(position);
    }
    return nullptr;
}

void TestAddons::menuHoldsFifteenAddons()
{
    QCOMPARE(m_menu.actions().size(), 2);
    QCOMPARE(m_menu.actions().at(0)->text(), QStringLiteral("Readme"));
    QMenu *maker = m_menu.actions().at(1)->menu();
    QVERIFY(maker);
    QCOMPARE(maker->title(), QStringLiteral("Ofenmeister"));

    const QList<AddonRecord> &list = addons::records();
    QCOMPARE(maker->actions().size(), 15);
    QCOMPARE(list.size(), 15);
    int downloadExceptions = 0, installationExceptions = 0, descriptionWindows = 0, installationWindows = 0,
        renamed = 0;
    // Submenus and records are compared by index, so the menu must keep the order of
    // addons::records().
    for (int i = 0; i < list.size(); ++i) {
        const AddonRecord &a = list.at(i);
        QMenu *sub = maker->actions().at(i)->menu();
        QCOMPARE(sub->title(), a.name);
        QStringList captions;
        for (QAction *item : sub->actions())
            captions << item->text();
        // The expected caption follows the actual one: the plain word if it is there, otherwise
        // the form with the add-on's name, as in "Killstreak Downloaden". Anything else then fails
        // the comparison below. value() gives an empty string for a missing entry, so a submenu
        // that is too short fails there as well instead of asserting.
        const QString download = captions.value(1) == QStringLiteral("Downloaden") ? QStringLiteral("Downloaden")
                                                                                   : a.name + " Downloaden";
        const QString install = captions.value(2) == QStringLiteral("Installation")
                                    ? QStringLiteral("Installation")
                                    : QStringLiteral("Installationsanleitung");
        QCOMPARE(captions, (QStringList{"Beschreibung", download, install}));
        // A bool adds 0 or 1, so the sums count how often a caption departs from the usual one.
        downloadExceptions += download != QStringLiteral("Downloaden");
        installationExceptions += install != QStringLiteral("Installation");
        descriptionWindows += a.descriptionPage.has_value();
        installationWindows += a.installationPage.has_value();
        // True when exactly one of the two is present: a page with an empty message, or a message
        // without a page. Having both or neither fails.
        QVERIFY(a.descriptionPage.has_value() != !a.descriptionMessage.isEmpty());
        QVERIFY(a.installationPage.has_value() != !a.installationMessage.isEmpty());
        QVERIFY(a.archive.endsWith(QStringLiteral(".zip")));
        QVERIFY(a.localName.endsWith(QStringLiteral(".zip")));
        renamed += a.archive != a.localName;
    }
    QCOMPARE(downloadExceptions, 1);
    QCOMPARE(installationExceptions, 1);
    // With 15 add-ons this leaves 3 described in a message box, and the 13 below leave 2 whose
    // installation notes are a message.
    QCOMPARE(descriptionWindows, 12);
    QCOMPARE(installationWindows, 13);
    // At least one archive must be stored under another name, otherwise
    // downloadSavesUnderTheLocalName() would have nothing to show.
    QVERIFY(renamed > 0);
}

void TestAddons::pagesTellHowToLoadTheAddon()
{
    // Every set of installation notes names the line for autoexec.cfg, and
    // every text fits the program's character set.
    for (const AddonRecord &a : addons::records()) {
        QStringList texts{a.name, a.descriptionMessage, a.installationMessage};
        for (const auto &page : {a.descriptionPage, a.installationPage}) {
            if (page)
                texts << page->title << page->lines << page->text << page->loadCommand;
        }
        // firstUnencodable() gives the position of the first character outside the set, and a
        // negative number when there is none.
        for (const QString &t : texts)
            QVERIFY2(cp1252::firstUnencodable(t) < 0, qPrintable(t));
        // Notes are taken from the page if there is one and from the message otherwise;
        // menuHoldsFifteenAddons() checks that one of them exists.
        const QString notes = a.installationPage ? a.installationPage->text : a.installationMessage;
        QVERIFY2(notes.contains(QStringLiteral("autoexec.cfg")), qPrintable(a.name));
        QVERIFY2(notes.contains(QStringLiteral("es_load ")), qPrintable(a.name));
    }
    // Because the registry is shared, no earlier test may build this window, or the check that
    // Memo1 is still null fails.
    const int number = community::addonInstallationWindows().at(0);
    auto *page = m_registry.as<AddonPage>(number);
    QVERIFY(page);
    QVERIFY(!page->Memo1); // made on first use
    page->ensureBuilt();
    QVERIFY(page->Memo1->isReadOnly());
    QVERIFY(page->Edit1->isReadOnly());
    QVERIFY(page->Edit1->text().startsWith(QStringLiteral("es_load ")));
}

void TestAddons::descriptionAndInstallationEntries()
{
    // A message box for an addon without a page...
    const AddonRecord &plain = record(QStringLiteral("Zeitansage"));
    run(entry(plain.name, 0));
    run(entry(plain.name, 2));
    QCOMPARE(m_prompts->texts("information"), (QStringList{plain.descriptionMessage, plain.installationMessage}));

    // ...and the page, modally, for the others.
    const int i = int(std::find_if(addons::records().cbegin(), addons::records().cend(),
                                   [](const AddonRecord &a) { return a.name == QStringLiteral("Killstreak"); })
                      - addons::records().cbegin());
    QWidget *page = m_registry.window(community::addonDescriptionWindows().at(i));
    QWidget *seenModal = nullptr;
    // Has to be set before the command runs, since run() does not return while the modal page is
    // open. The timer fires inside the page's event loop, notes which window is modal and closes
    // it, which lets run() go on.
    QTimer::singleShot(0, page, [&] {
        seenModal = QApplication::activeModalWidget();
        page->close();
    });
    run(entry(QStringLiteral("Killstreak"), 0));
    QCOMPARE(seenModal, page);
    QCOMPARE(page->windowTitle(), QStringLiteral("Killstreak - Beschreibung"));
    // Still the two boxes from Zeitansage: the add-on with a page must not open a message box as
    // well.
    QCOMPARE(m_prompts->texts("information").size(), 2);
}

void TestAddons::downloadSavesUnderTheLocalName()
{
    const AddonRecord &a = record(QStringLiteral("Willkommen"));
    // Guards the choice of add-on: if both names were equal, the test could not tell which one the
    // file was saved under.
    QVERIFY(a.archive != a.localName);
    // The literal has 15 characters; length 16 takes in its closing zero byte. The body therefore
    // contains control bytes and a zero that must reach the file unchanged.
    m_server.set(QStringLiteral("/addons/") + a.archive, QByteArray("PK\x03\x04 willkommen", 16));
    download(a);

    QCOMPARE(m_prompts->texts("error"), QStringList());
    // One request, made under the archive's name on the server; the local name must not appear in
    // the address.
    QCOMPARE(m_server.paths(), QStringList{QStringLiteral("/addons/") + a.archive});
    QCOMPARE(m_prompts->texts("information"),
             (QStringList{"Downlaod erfolgreich gestartet !", "Downlaod erfolgreich beendet !"}));
    QCOMPARE(files(), QStringList{a.localName});
    QFile file(QDir(m_dir->path()).filePath(a.localName));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("PK\x03\x04 willkommen", 16));
}

void TestAddons::repeatedDownloadReplacesTheFile()
{
    const AddonRecord &a = record(QStringLiteral("Killstreak"));
    // This is the add-on whose download caption carries its name, the single exception counted in
    // menuHoldsFifteenAddons().
    QCOMPARE(entry(a.name, 1)->text(), QStringLiteral("Killstreak Downloaden"));
    const QString path = QDir(m_dir->path()).filePath(a.localName);
    // The second body is shorter on purpose, 6 bytes after 28: writing over the old file without
    // cutting it would leave 22 old bytes at the end.
    for (const QByteArray &body : {QByteArray("erste Fassung, etwas laenger"), QByteArray("zweite")}) {
        m_server.set(QStringLiteral("/addons/") + a.archive, body);
        download(a);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), body);
    }
    QCOMPARE(files(), QStringList{a.localName});
    QCOMPARE(m_prompts->texts("error"), QStringList());
}

void TestAddons::failedDownloadLeavesNoTrace_data()
{
    QTest::addColumn<int>("status");
    // -1 sends the whole body, while 10 breaks the answer off after 10 of its 4000 bytes.
    QTest::addColumn<qsizetype>("truncateAt");
    QTest::addColumn<bool>("existing");
    QTest::addColumn<QString>("error");
    QTest::newRow("not found, no old file") << 404 << qsizetype(-1) << false << "HTTP/1.1 404 Not Found";
    QTest::newRow("server error, old file") << 500 << qsizetype(-1) << true << "HTTP/1.1 500 Internal Server Error";
    QTest::newRow("redirect") << 302 << qsizetype(-1) << true << "HTTP/1.1 302 Found";
    // The status is 200 and the failure shows just in the missing bytes. An empty error text means
    // that a box must appear but its wording is not compared.
    QTest::newRow("broken off, old file") << 200 << qsizetype(10) << true << QString();
    QTest::newRow("broken off, no old file") << 200 << qsizetype(10) << false << QString();
}

void TestAddons::failedDownloadLeavesNoTrace()
{
    QFETCH(int, status);
    QFETCH(qsizetype, truncateAt);
    QFETCH(bool, existing);
    QFETCH(QString, error);
    const AddonRecord &a = record(QStringLiteral("Spawnschutz"));
    const QString path = QDir(m_dir->path()).filePath(a.localName);
    if (existing) {
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("altes Archiv");
    }
    TestServer::Response answer{status, QByteArray(4000, 'z'), {}, truncateAt};
    // The Location header is sent with each status but matters for the 302 row. Following it would
    // add a second request, which the log size below rules out.
    answer.headers.append(qMakePair(QByteArray("Location"), m_server.url(QStringLiteral("/woanders")).toUtf8()));
    m_server.set(QStringLiteral("/addons/") + a.archive, answer);
    download(a);

    QCOMPARE(m_prompts->texts("error").size(), 1);
    if (!error.isEmpty())
        QCOMPARE(m_prompts->texts("error").constFirst(), error);
    QVERIFY(!m_prompts->texts("information").contains(QStringLiteral("Downlaod erfolgreich beendet !")));
    // The broken-off rows are left out here because their answer began as a success, so a message
    // about the start is allowed there.
    if (status < 200 || status > 299) // an error answer is no download: the error box alone
        QCOMPARE(m_prompts->texts("information"), QStringList());
    QCOMPARE(m_server.log.size(), 1);
    // Either the old archive alone or nothing at all: a partly written file would show up in this
    // list.
    QCOMPARE(files(), existing ? QStringList{a.localName} : QStringList{});
    if (existing) {
        QFile old(path);
        QVERIFY(old.open(QIODevice::ReadOnly));
        QCOMPARE(old.readAll(), QByteArray("altes Archiv"));
    }

    // The next attempt that gets through creates the file anew.
    m_prompts->clear();
    // Replaces the faulty answer for the same path, to show that the failure left nothing behind
    // that blocks a later download.
    m_server.set(QStringLiteral("/addons/") + a.archive, QByteArray("neu"));
    download(a);
    QCOMPARE(m_prompts->texts("error"), QStringList());
    QFile fresh(path);
    QVERIFY(fresh.open(QIODevice::ReadOnly));
    QCOMPARE(fresh.readAll(), QByteArray("neu"));
}

void TestAddons::stoppedDownloadKeepsTheOldFile_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("error"); // empty: no error box
    QTest::newRow("Abbrechen") << "cancel" << QString();
    QTest::newRow("slow server") << "slow" << QStringLiteral("keine vollständige Antwort");
    QTest::newRow("archive larger than allowed") << "huge" << QStringLiteral("größer als 1 MB");
}

void TestAddons::stoppedDownloadKeepsTheOldFile()
{
    QFETCH(QString, how);
    QFETCH(QString, error);
    const AddonRecord &a = record(QStringLiteral("Spawnschutz"));
    const QString path = QDir(m_dir->path()).filePath(a.localName);
    testfiles::writeFile(path, "altes Archiv");
    auto *downloads = m_http.findChild<AddonDownloads *>();
    // The limits belong to the AddonDownloads object shared by all tests, so they are copied here
    // and put back after the download.
    const TransferLimits saved = downloads->archiveLimits;
    downloads->archiveLimits.progressDelayMs = 30;
    // The cancel row gets 0 instead of 300 ms, so that the click ends the transfer and not the
    // deadline; a deadline would bring an error box, which that row does not expect.
    downloads->archiveLimits.deadlineMs = how == QLatin1String("cancel") ? 0 : 300;
    // 1048576 bytes, the "1 MB" named in the expected message. The huge answer of 100LL << 20
    // bytes is a hundred times that.
    downloads->archiveLimits.maxBytes = 1024 * 1024;
    m_server.set(QStringLiteral("/addons/") + a.archive,
                 how == QLatin1String("huge") ? TestServer::huge(100LL << 20, false)
                                              : TestServer::slow(QByteArray(200, 'z'), 30));
    QTimer abbrechen;
    if (how == QLatin1String("cancel")) {
        // download() blocks until the transfer ends, so the click has to come from a timer running
        // in its event loop. The progress window appears after a delay; until then
        // progressWindow() gives null and the tick does nothing.
        connect(&abbrechen, &QTimer::timeout, this, [this] {
            if (QProgressDialog *window = m_http.progressWindow()) {
                // QProgressDialog offers no access to its cancel button, so it is found among the
                // child buttons by its caption.
                for (QPushButton *b : window->findChildren<QPushButton *>()) {
                    if (b->text() == QLatin1String("Abbrechen"))
                        QTest::mouseClick(b, Qt::LeftButton);
                }
            }
        });
        abbrechen.start(10);
    }
    download(a);
    // Restored before the checks, because a failing QCOMPARE leaves the function at once and would
    // pass the short limits on to later tests.
    downloads->archiveLimits = saved;

    QCOMPARE(m_prompts->texts("error").size(), error.isEmpty() ? 0 : 1);
    if (!error.isEmpty())
        QVERIFY2(m_prompts->texts("error").at(0).contains(error), qPrintable(m_prompts->texts("error").at(0)));
    QVERIFY(!m_prompts->texts("information").contains(QStringLiteral("Downlaod erfolgreich beendet !")));
    QCOMPARE(files(), QStringList{a.localName});
    QCOMPARE(testfiles::readFile(path), QByteArray("altes Archiv"));
}

void TestAddons::downloadAsksForItsFolder()
{
    const AddonRecord &a = record(QStringLiteral("Regeln"));
    m_server.set(QStringLiteral("/addons/") + a.archive, QByteArray("regeln"));
    // A second folder besides m_dir, so that a file saved in the wrong place shows up in files().
    QTemporaryDir other;
    download(a, other.path());
    QCOMPARE(m_prompts->texts("folder"), QStringList{AddonDownloads::folderTitle()});
    QVERIFY(QFile::exists(QDir(other.path()).filePath(a.localName)));
    QCOMPARE(files(), QStringList());
    // The next dialog starts in the folder chosen last.
    download(a, QString(""));
    QCOMPARE(m_prompts->lastDirectory, other.path());

    // Cancelled: nothing is requested.
    m_server.log.clear();
    m_prompts->clear();
    download(a, QString(""));
    QCOMPARE(m_server.log.size(), 0);
    // The one call is the folder dialog itself; a cancelled choice brings neither an information
    // nor an error box.
    QCOMPARE(m_prompts->calls.size(), 1);

    // A folder that cannot be written to fails before anything is requested.
    QDir(other.path()).mkdir(QStringLiteral("gesperrt"));
    const QString locked = QDir(other.path()).filePath(QStringLiteral("gesperrt"));
    // Read and enter, but no write permission, so creating a file in the folder fails.
    QFile::setPermissions(locked, QFile::ReadOwner | QFile::ExeOwner);
    // The superuser may write regardless of the permission bits. access() asks the system for the
    // real answer, and the rest is skipped if writing is possible.
    if (::access(qPrintable(locked), W_OK) == 0)
        QSKIP("running with rights that ignore folder permissions");
    download(a, locked);
    QCOMPARE(m_prompts->texts("error").size(), 1);
    // The log was emptied before the cancelled attempt and must still be empty, so the folder is
    // tested before the server is contacted.
    QCOMPARE(m_server.log.size(), 0);
}

// Creates a QApplication, which the menus, pages and the progress window need.
QTEST_MAIN(TestAddons)
#include "tst_addons.moc"
