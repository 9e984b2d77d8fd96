/*
 * Checks the contributor records against the menu and the windows built from them, and sends mail
 * from the contact windows to a loopback server. The index of a record ties everything together:
 * it picks the entry in records(), the menu action, and the numbers in profileWindows() and
 * contactWindows(), where 0 means that there is no contact window. The windows are created once in
 * initTestCase and keep their contents from test to test, while prompts and request log are
 * renewed before each. Tests get a contact window through contact(), which points it at the
 * loopback server.
 */
#include "community/CommunityWindows.h"
#include "community/Contributors.h"
#include "community/TForm35.h"

#include "ScriptedPrompts.h"
#include "TestServer.h"

#include "core/Cp1252.h"
#include "core/Failure.h"
#include "core/Hosts.h"
#include "core/MenuCommand.h"
#include "core/WindowRegistry.h"
#include "core/WindowTable.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSet>
#include <QTest>
#include <QTimer>

// "Mitwirkende": the menu, the profiles and the contact windows, all
// created through the registry as at start-up.
class TestContributors : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void recordsAndMenu();
    void windowsUseOnlyFreeNumbers();
    void profileShowsFilledRowsOnly_data();
    void profileShowsFilledRowsOnly();
    void hiddenAddressIsSentAllTheSame();
    void contactFromModalProfileStaysUsable();
    void lastProfileLeavesTheMainWindowUsable();
    void failedSendKeepsTheMessage();

private:
    int indexOf(const QString &name) const;
    ContactWindow *contact(int record) const;
    ProfileWindow *profile(int record) const;

    WindowRegistry m_registry;
    QMenu m_menu;
    TestServer m_server;
    std::unique_ptr<ScriptedPrompts> m_prompts;
};

namespace {
// Becomes the boundary digits 113026235958007: month 11, day 30, year 26, 23:59:58 and the
// milliseconds padded to 007.
const QDateTime kClock(QDate(2026, 11, 30), QTime(23, 59, 58, 7));
}

void TestContributors::initTestCase()
{
    WindowRegistry::setInstance(&m_registry);
    registerCommunityWindows(m_registry);
    m_registry.createAll();
    fillContributorsMenu(&m_menu);
    // The contact form has a path of its own, apart from the "/kontakt/mail/mail.php" that
    // contact() sets, so the server can answer the two differently.
    m_registry.as<TForm35>(community::ContactForm)->MailURL = QUrl(m_server.url(QStringLiteral("/mail/mail.php")));
}

void TestContributors::init()
{
    // Without the reset, make_unique would set up the new prompts first, and the old ones would
    // uninstall themselves after that.
    m_prompts.reset(); // the old one uninstalls itself on destruction
    m_prompts = std::make_unique<ScriptedPrompts>();
    // The server lives for the whole run. The tests count requests from at(0), so those of earlier
    // tests have to go.
    m_server.log.clear();
}

// Compares the whole name, case included. The result is -1 if no record has it, which must not be
// passed on to contact() or profile(), as QList::at needs a valid index.
int TestContributors::indexOf(const QString &name) const
{
    const QList<Contributor> &people = contributors::records();
    for (int i = 0; i < people.size(); ++i) {
        if (people.at(i).userName == name)
            return i;
    }
    return -1;
}

// Looks the window up and makes it ready for sending: address and clock are set again on each
// call. A test has to fetch its window here before it sends, or the message would go to the
// configured address with a boundary taken from the real time. A null result of the lookup is
// handed on untouched.
ContactWindow *TestContributors::contact(int record) const
{
    auto *window = m_registry.as<ContactWindow>(community::contactWindows().at(record));
    if (window) {
        window->MailURL = QUrl(m_server.url(QStringLiteral("/kontakt/mail/mail.php")));
        window->clock = [] { return kClock; };
    }
    return window;
}

ProfileWindow *TestContributors::profile(int record) const
{
    return m_registry.as<ProfileWindow>(community::profileWindows().at(record));
}

void TestContributors::recordsAndMenu()
{
    const QList<Contributor> &people = contributors::records();
    QCOMPARE(people.size(), 8);
    QStringList names;
    int withoutMailbox = 0, hidden = 0;
    for (int i = 0; i < people.size(); ++i) {
        names << people.at(i).userName;
        withoutMailbox += people.at(i).mailbox.isEmpty();
        // Counts only people who have a mailbox but do not want it shown; those without one are
        // counted in the line before.
        hidden += !people.at(i).mailbox.isEmpty() && !people.at(i).addressVisible;
        // With eight records, 0 to 6 are modal and 7 is not. contactFromModalProfileStaysUsable
        // and lastProfileLeavesTheMainWindowUsable rely on this.
        QCOMPARE(people.at(i).modal, i != people.size() - 1);
        const Contributor &c = people.at(i);
        // The texts of a record have to fit into Windows-1252; a result below zero means that no
        // character falls outside it. The lines of `about` are joined so that one call covers
        // them.
        for (const QString &t : QStringList{c.userName, c.age, c.residence, c.interests, c.contribution,
                                            c.aboutHeading, c.about.join(QLatin1Char('\n'))})
            QVERIFY2(cp1252::firstUnencodable(t) < 0, qPrintable(t));
    }
    // Keeps both special cases present in the records: a profile without a contact button and a
    // contact window with a hidden address.
    QVERIFY(withoutMailbox >= 1);
    QVERIFY(hidden >= 1);

    QStringList captions;
    for (QAction *a : m_menu.actions())
        captions << a->text();
    QCOMPARE(captions, names);
    QCOMPARE(profile(0)->windowTitle(), names.at(0) + QStringLiteral("'s Profil"));
}

void TestContributors::windowsUseOnlyFreeNumbers()
{
    // Each record's windows take the numbers of their use in the window
    // table, in record order; records without such a window get none.
    const QList<Contributor> &people = contributors::records();
    QList<int> contacts;
    for (int i = 0; i < people.size(); ++i) {
        QVERIFY(windowtable::useOf(community::profileWindows().at(i)) == "Profile");
        const int contact = community::contactWindows().at(i);
        // Holds in both directions: a mailbox without a window fails just as a window without a
        // mailbox does.
        QCOMPARE(contact != 0, !people.at(i).mailbox.isEmpty());
        if (contact)
            contacts << contact;
    }
    QCOMPARE(community::profileWindows(), windowtable::numbers("Profile"));
    QCOMPARE(contacts, windowtable::numbers("Contact"));
    QList<int> used = community::profileWindows() + community::contactWindows()
                      + community::addonDescriptionWindows() + community::addonInstallationWindows();
    // A 0 stands for no window, as with the contacts above, and must not be looked up in the
    // registry.
    used.removeAll(0);
    for (int n : used)
        QVERIFY(m_registry.window(n));
    for (int n : {community::ContactForm, community::BoardDownloads, community::BoardPublish})
        QVERIFY(m_registry.window(n));
}

// An unfilled field leaves out its row, and the others keep their order. Lehmkrug lacks only
// "Interessen:", while Funkenflug has neither "Wohnort:" nor "Icq:".
void TestContributors::profileShowsFilledRowsOnly_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<bool>("picture");
    QTest::addColumn<bool>("contactButton");
    QTest::newRow("everything") << "Ofenmeister"
                                << QStringList{"Username:", "Alter:", "Wohnort:", "Interessen:", "Mitgewirkt bei:",
                                               "Icq:"}
                                << true << true;
    QTest::newRow("no interests") << "Lehmkrug"
                                  << QStringList{"Username:", "Alter:", "Wohnort:", "Mitgewirkt bei:", "Icq:"}
                                  << true << true;
    QTest::newRow("no mailbox, no picture")
        << "Funkenflug" << QStringList{"Username:", "Alter:", "Interessen:", "Mitgewirkt bei:"} << false << false;
}

void TestContributors::profileShowsFilledRowsOnly()
{
    QFETCH(QString, name);
    QFETCH(QStringList, rows);
    QFETCH(bool, picture);
    QFETCH(bool, contactButton);
    const int record = indexOf(name);
    QVERIFY(record >= 0);
    ProfileWindow *window = profile(record);
    QCOMPARE(window->rowCaptions, rows);
    // Image1 and ContactButton are null when the record has nothing for them, so they have to be
    // tested before use.
    QCOMPARE(window->Image1 != nullptr, picture);
    if (picture) {
        QCOMPARE(window->Image1->size(), QSize(153, 153));
        // Painted when the window is first shown.
        window->show();
        QVERIFY(!window->Image1->pixmap().isNull());
        window->hide();
    }
    QCOMPARE(window->ContactButton != nullptr, contactButton);
    QCOMPARE(community::contactWindows().at(record) != 0, contactButton);
    QCOMPARE(window->OkButton->text(), QStringLiteral("Ok"));
    // Counts hidden buttons too, so a contact button that was created but merely hidden would be
    // noticed.
    QCOMPARE(window->findChildren<QPushButton *>().size(), contactButton ? 2 : 1);
    if (rows.contains(QStringLiteral("Icq:"))) {
        QVERIFY(window->IcqEdit->isReadOnly());
        // A further data row with an "Icq:" entry needs its number here, or the check below stops
        // the test with the name.
        const QHash<QString, QString> icq = {
            {"Ofenmeister", "123456789"}, {"Lehmkrug", "987654321"}, {"Tonscherbe", "456123789"}};
        QVERIFY2(icq.contains(name), qPrintable(name));
        QCOMPARE(window->IcqEdit->text(), icq.value(name));
    }
}

void TestContributors::hiddenAddressIsSentAllTheSame()
{
    const int record = indexOf(QStringLiteral("Glutfuchs"));
    const Contributor &person = contributors::records().at(record);
    QVERIFY(!person.addressVisible);
    ContactWindow *window = contact(record);
    QVERIFY(window->MailURL.isValid());
    // Shown before the check, as isVisible is false for any child of a closed window and would
    // prove nothing about Edit1.
    window->show();
    QVERIFY(!window->Edit1->isVisible());
    QCOMPARE(window->Label1->text(), QStringLiteral("Empfänger Adresse auf Wunsch nicht\nSichtbar"));
    QCOMPARE(window->windowTitle(), QStringLiteral("Kontakt"));

    m_server.set(QStringLiteral("/kontakt/mail/mail.php"), QByteArray("Gesendet"));
    window->Edit2->setText(QStringLiteral("kaja@spieler.example"));
    window->Edit3->setText(QStringLiteral("Oberfläche"));
    window->Memo1->setPlainText(QStringLiteral("Danke für das Update!"));
    runCommand([&] { window->BitBtn1Click(); });
    QCOMPARE(m_prompts->texts("error"), QStringList());
    QCOMPARE(m_server.log.size(), 1);
    // The recipient comes from the record, although the window does not show it. "Oberfl\xe4" is
    // split from "che" because the "c" would be read as another hex digit of the escape; in
    // "f\xfcr" the "r" is none, so no split is needed.
    QCOMPARE(m_server.log.at(0).body,
             QByteArray("----------113026235958007\r\nContent-Disposition: form-data; name=\"zu\"\r\n\r\n")
                 + person.mailbox.toUtf8()
                 + "\r\n----------113026235958007\r\nContent-Disposition: form-data; name=\"betreff\"\r\n\r\n"
                   "Oberfl\xe4" "che\r\n----------113026235958007\r\nContent-Disposition: form-data; "
                   "name=\"text\"\r\n\r\nDanke f\xfcr das Update!\r\n----------113026235958007\r\n"
                   "Content-Disposition: form-data; name=\"von\"\r\n\r\nkaja@spieler.example\r\n"
                   "----------113026235958007--\r\n");
    QCOMPARE(window->Memo1->toPlainText(), QStringLiteral("Gesendet"));
    window->close();
}

void TestContributors::contactFromModalProfileStaysUsable()
{
    const int record = 0;
    ProfileWindow *window = profile(record);
    ContactWindow *mailWindow = contact(record);
    QVERIFY(contributors::records().at(record).modal);
    QVERIFY(mailWindow->Edit1->isVisibleTo(mailWindow));

    // Only noted inside the callback and checked after the handler is back: a failing QVERIFY in
    // there would leave just the callback, not the test.
    bool wasModal = false;
    // The handler below does not return while the profile is open, so the click has to be queued
    // beforehand. The timer fires in the event loop that runs for the modal window, and the click
    // on the contact button is also what closes the profile.
    QTimer::singleShot(0, window, [&] {
        wasModal = QApplication::activeModalWidget() == window;
        QTest::mouseClick(window->ContactButton, Qt::LeftButton);
    });
    menucommand::handler(m_menu.actions().at(record))(); // returns once the profile is closed
    QVERIFY(wasModal);
    QVERIFY(!window->isVisible());
    QVERIFY(mailWindow->isVisible());
    QCOMPARE(QApplication::activeModalWidget(), nullptr);

    // The contact window goes on working, through the contact form's client:
    // a cookie the endpoint gave that client comes back.
    TestServer::Response answer{200, "Angekommen\r\n", {}, -1};
    // Path=/ makes the cookie valid for the whole server. It is given out under "/kontakt/mail/"
    // and has to come back under "/mail/", which the default path would not cover.
    answer.headers.append(qMakePair(QByteArray("Set-Cookie"), QByteArray("kiln=1; Path=/")));
    m_server.set(QStringLiteral("/kontakt/mail/mail.php"), answer);
    QTest::keyClicks(mailWindow->Edit3, QStringLiteral("Hallo"));
    runCommand([&] { mailWindow->BitBtn1Click(); });
    m_server.set(QStringLiteral("/mail/mail.php"), QByteArray("Ok"));
    runCommand([&] { m_registry.as<TForm35>(community::ContactForm)->BitBtn1Click(); });
    QCOMPARE(m_prompts->texts("error"), QStringList());
    // The CR LF at the end of the answer must not leave an empty second line.
    QCOMPARE(mailWindow->Memo1->toPlainText(), QStringLiteral("Angekommen"));
    QVERIFY(m_server.log.at(0).body.contains("\r\n\r\nHallo\r\n"));
    QCOMPARE(m_server.log.at(1).header("Cookie"), QByteArray("kiln=1"));
    mailWindow->close();
}

// Counterpart of the modal case: the last index, 7 of eight records, is the one profile that is
// not modal. No timer is needed, because the handler returns with the window still open and the
// click on "Ok" can simply follow.
void TestContributors::lastProfileLeavesTheMainWindowUsable()
{
    const int record = int(contributors::records().size()) - 1;
    menucommand::handler(m_menu.actions().at(record))(); // returns at once
    ProfileWindow *window = profile(record);
    QVERIFY(window->isVisible());
    QCOMPARE(QApplication::activeModalWidget(), nullptr);
    QVERIFY(!window->isModal());
    QTest::mouseClick(window->OkButton, Qt::LeftButton);
    QVERIFY(!window->isVisible());
}

void TestContributors::failedSendKeepsTheMessage()
{
    ContactWindow *window = contact(indexOf(QStringLiteral("Schamott")));
    m_server.set(QStringLiteral("/kontakt/mail/mail.php"), TestServer::Response{500, "kaputt", {}, -1});
    window->Memo1->setPlainText(QStringLiteral("Geht das Formular?"));
    runCommand([&] { window->BitBtn1Click(); });
    // The status line is the one and only error. The body of the answer, "kaputt", may appear
    // neither here nor in place of the message.
    QCOMPARE(m_prompts->texts("error"), QStringList{QStringLiteral("HTTP/1.1 500 Internal Server Error")});
    QCOMPARE(window->Memo1->toPlainText(), QStringLiteral("Geht das Formular?"));
}

QTEST_MAIN(TestContributors)
#include "tst_contributors.moc"
