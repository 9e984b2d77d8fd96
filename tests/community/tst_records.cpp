// The loader of the contributor, addon and error-page data: what a data
// mistake is reported as. The build runs the same loader over the shipped
// files; the other tests look at what those records show.
#include "community/Records.h"
#include "core/WindowTable.h"
#include "core/Failure.h"
#include "textpages/ErrorPageContent.h"

#include <QtTest>

namespace {

// The error text, or "ok".
template <typename Load>
QString outcome(Load load)
{
    // Only Failure becomes text. Any other exception passes through outcome() and fails the test,
    // so a crash in a loader is not taken for a refusal. A load that throws nothing gives "ok",
    // which lets good and bad data share one comparison.
    try {
        load();
        return QStringLiteral("ok");
    } catch (const Failure &f) {
        return f.message();
    }
}

// The object has no closing brace on purpose: a row first appends further fields, or none, and
// then closes it. "}]}" ends it as it stands, while R"(, "okbutton": true}]})" adds a key before
// the end.
const char *const kAddon = R"({"name": "A", "archive": "a.zip", "localName": "a.zip",
                               "descriptionMessage": "Text", "installationMessage": "Text")";

} // namespace

class TestRecords : public QObject
{
    Q_OBJECT
private slots:
    void badDataIsRefused_data();
    void badDataIsRefused();
    void installationPageNumbersItsSteps();
    void recordWindowsFollowTheTable();
};

void TestRecords::badDataIsRefused_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("error");

    // As a QByteArray the fragment can be joined with string literals by +; two plain char
    // pointers could not be added.
    const QByteArray addon = kAddon;
    QTest::newRow("addon ok") << "addons" << QByteArray(R"({"addons": [)" + addon + "}]}") << "ok";
    QTest::newRow("not JSON") << "addons" << QByteArray("{") << "f.json: kein gültiges JSON";
    QTest::newRow("empty list") << "addons" << QByteArray(R"({"addons": []})")
                                << R"(f.json: die Liste "addons" fehlt oder ist leer)";
    // Both "archive" and "localName" hold "a.zip" followed by a comma, so the replacement changes
    // both. The expected text names "archive", so that field has to be the one reported first.
    QTest::newRow("path in archive")
        << "addons" << QByteArray(R"({"addons": [)" + QByteArray(addon).replace("\"a.zip\",", "\"../a.zip\",") + "}]}")
        << R"(f.json, "A", "archive": ist kein einfacher Dateiname)";
    // The fragment already carries "descriptionMessage", so adding a "description" object gives
    // the addon both forms of the same text.
    QTest::newRow("page and message")
        << "addons" << QByteArray(R"({"addons": [)" + addon + R"(, "description": {"title": "T", "lines": ["x"]}}]})")
        << R"(f.json, "A", "description": oder "descriptionMessage": genau eins von beiden)";
    QTest::newRow("misspelt key") << "addons" << QByteArray(R"({"addons": [)" + addon + R"(, "okbutton": true}]})")
                                  << R"(f.json, "A", "okbutton": ist kein bekanntes Feld)";
    QTest::newRow("outside Windows-1252")
        << "contributors" << QByteArray(R"({"contributors": [{"userName": "Ł"}]})")
        << R"(f.json, "Ł", "userName": enthält ein Zeichen außerhalb von Windows-1252 (U+0141))";
    QTest::newRow("heading without text")
        << "contributors" << QByteArray(R"({"contributors": [{"userName": "B", "aboutHeading": "Über mich:"}]})")
        << R"(f.json, "B", "about": und "aboutHeading" gibt es nur zusammen)";
    // The two records are valid one by one; what is refused is the same userName twice within a
    // list.
    QTest::newRow("twice") << "contributors"
                           << QByteArray(R"({"contributors": [{"userName": "B"}, {"userName": "B"}]})")
                           << R"(f.json, "B", "userName": gibt es zweimal)";
    QTest::newRow("bad colour") << "contributors"
                                << QByteArray(R"({"contributors": [{"userName": "B", "picture": "braun"}]})")
                                << R"(f.json, "B", "picture": ist keine Farbe (#rrggbb))";
    // A complete page, used unchanged for the good row. The other rows damage one place each: 520
    // becomes 519, or the list ["y"] becomes [], which touches "right" and not "wrong".
    const QByteArray page = R"({"page": 520, "menuCaption": "E", "message": "M", "meaning": "B",
                                "wrong": ["x"], "right": ["y"]})";
    QTest::newRow("error page ok") << "errorPages" << QByteArray(R"({"errorPages": [)" + page + "]}") << "ok";
    // The end of the expected text is taken from the table itself, so the row stays right when a
    // free window number is given away.
    QTest::newRow("error page number")
        << "errorPages" << QByteArray(R"({"errorPages": [)" + QByteArray(page).replace("520", "519") + "]}")
        << QStringLiteral("f.json, Seite 519: die Fenstertabelle (core/WindowTable.h) hat 519 nicht für "
                          "Fehlerseiten; frei sind ")
                  + windowtable::freeNumbersText();
    QTest::newRow("error page without code")
        << "errorPages" << QByteArray(R"({"errorPages": [)" + QByteArray(page).replace(R"(["y"])", "[]") + "]}")
        << R"(f.json, Seite 520: "right" fehlt oder ist leer)";
}

void TestRecords::badDataIsRefused()
{
    QFETCH(QString, kind);
    QFETCH(QByteArray, json);
    QFETCH(QString, error);
    const QString file = QStringLiteral("f.json");
    // A kind other than "addons" or "contributors" goes to the error pages, so a misspelt kind in
    // a row would run the wrong loader instead of failing by itself.
    const QString got = outcome([&] {
        if (kind == "addons")
            records::addonsFrom(json, file);
        else if (kind == "contributors")
            records::contributorsFrom(json, file);
        else
            errorPagesFrom(json, file);
    });
    // The expected text need only be the beginning of the message. "not JSON", for instance,
    // leaves room for details after the fixed words. The whole message is printed on a mismatch.
    QVERIFY2(got.startsWith(error), qPrintable(got));
}

void TestRecords::installationPageNumbersItsSteps()
{
    // The two extra lines are one step: the indented second line continues the first. It therefore
    // gets no number, and the step after it is 4, not 5.
    const AddonPageData page = records::installationPage(
        "Regeln", "rules", "rules.zip", {"Schreibe deine Regeln in rules.txt,", "   eine pro Zeile."}, true);
    QCOMPARE(page.title, QStringLiteral("Regeln - Installation"));
    // Compared line by line, so that a mismatch is reported with the index of the line that
    // differs instead of as two long texts.
    QCOMPARE(page.text.split('\n'),
             (QStringList{"1. Entpacke rules.zip auf deinem PC.",
                          "2. Lade den Ordner \"rules\" per FTP in den Ordner",
                          "   cstrike/addons/eventscripts/ deines Servers hoch. Danach muss dort",
                          "   cstrike/addons/eventscripts/rules/rules.py liegen.",
                          "3. Schreibe deine Regeln in rules.txt,",
                          "   eine pro Zeile.",
                          "4. Trage in cstrike/cfg/autoexec.cfg die Zeile \"es_load rules\" ein,",
                          "   damit das Addon bei jedem Serverstart geladen wird.",
                          "5. Starte den Server neu oder gib den Befehl unten einmal in der",
                          "   Server-Konsole ein (über RCON: rcon es_load rules)."}));
    QCOMPARE(page.loadCommand, QStringLiteral("es_load rules"));
    QVERIFY(page.okButton);
}

void TestRecords::recordWindowsFollowTheTable()
{
    const QList<int> profiles = windowtable::numbers("Profile");
    const QList<int> contacts = windowtable::numbers("Contact");
    // One person for each profile number, so the table is exactly used up and one more person is
    // too many.
    QList<Contributor> people(profiles.size());
    for (qsizetype i = 0; i < people.size(); ++i)
        people[i].mailbox = QStringLiteral("m%1").arg(i);
    // One without a mailbox: the contact numbers go to the others in order.
    people[1].mailbox.clear();
    // As many addons as there are installation numbers. The first ones also get a description
    // page, as far as those numbers reach; the last check below needs at least one addon to be
    // left without.
    QList<AddonRecord> addons(windowtable::count("AddonInstallation"));
    for (qsizetype i = 0; i < addons.size(); ++i)
        addons[i].installationPage = AddonPageData{};
    for (qsizetype i = 0; i < windowtable::count("AddonDescription"); ++i)
        addons[i].descriptionPage = AddonPageData{};

    // The extra person has no mailbox, so it is the profile numbers that run out here and not the
    // contact numbers.
    people.append(Contributor{});
    const QString tooMany = outcome([&] { records::windowsOf(people, addons); });
    QVERIFY2(tooMany.startsWith(QStringLiteral("Die Fenstertabelle (core/WindowTable.h) hat %1 Nummern \"Profile\", "
                                               "aber %2 Mitwirkende")
                                    .arg(profiles.size())
                                    .arg(people.size())),
             qPrintable(tooMany));
    // The number of people fits again, but now everybody has a mailbox. The test relies on the
    // table having one contact number fewer than profile numbers, so this is one mailbox too many.
    people.removeLast();
    people[1].mailbox = QStringLiteral("m1");
    QVERIFY(outcome([&] { records::windowsOf(people, addons); }).contains(QStringLiteral("\"Contact\"")));
    people[1].mailbox.clear();

    // The lists in the result run parallel to people and addons, with 0 for no window. Person 1
    // has no mailbox and gets 0, so person 2 takes the second contact number, contacts.at(1), and
    // the last person the last one.
    const records::RecordWindows w = records::windowsOf(people, addons);
    QCOMPARE(w.profiles, profiles);
    QCOMPARE(w.contacts.at(0), contacts.at(0));
    QCOMPARE(w.contacts.at(1), 0);
    QCOMPARE(w.contacts.at(2), contacts.at(1));
    QCOMPARE(w.contacts.last(), contacts.last());
    QCOMPARE(w.addonInstallations, windowtable::numbers("AddonInstallation"));
    QCOMPARE(w.addonDescriptions.last(), 0);
}

// The loader works on bytes and text, so no GUI application is needed and the test runs without a
// display.
QTEST_GUILESS_MAIN(TestRecords)
#include "tst_records.moc"
