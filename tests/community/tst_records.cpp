// The loader of the contributor, addon and error-page data: what a data
// mistake is reported as. The build runs the same loader over the shipped
// files; the other tests look at what those records show.
#include "community/Records.h"
#include "core/Failure.h"
#include "textpages/ErrorPageContent.h"

#include <QtTest>

namespace {

// The error text, or "ok".
template <typename Load>
QString outcome(Load load)
{
    try {
        load();
        return QStringLiteral("ok");
    } catch (const Failure &f) {
        return f.message();
    }
}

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
};

void TestRecords::badDataIsRefused_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("error");

    const QByteArray addon = kAddon;
    QTest::newRow("addon ok") << "addons" << QByteArray(R"({"addons": [)" + addon + "}]}") << "ok";
    QTest::newRow("not JSON") << "addons" << QByteArray("{") << "f.json: kein gültiges JSON";
    QTest::newRow("empty list") << "addons" << QByteArray(R"({"addons": []})")
                                << R"(f.json: die Liste "addons" fehlt oder ist leer)";
    QTest::newRow("path in archive")
        << "addons" << QByteArray(R"({"addons": [)" + QByteArray(addon).replace("\"a.zip\",", "\"../a.zip\",") + "}]}")
        << R"(f.json, "A", "archive": ist kein einfacher Dateiname)";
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
    QTest::newRow("twice") << "contributors"
                           << QByteArray(R"({"contributors": [{"userName": "B"}, {"userName": "B"}]})")
                           << R"(f.json, "B", "userName": gibt es zweimal)";
    QTest::newRow("bad colour") << "contributors"
                                << QByteArray(R"({"contributors": [{"userName": "B", "picture": "braun"}]})")
                                << R"(f.json, "B", "picture": ist keine Farbe (#rrggbb))";
    const QByteArray page = R"({"page": 520, "menuCaption": "E", "message": "M", "meaning": "B",
                                "wrong": ["x"], "right": ["y"]})";
    QTest::newRow("error page ok") << "errorPages" << QByteArray(R"({"errorPages": [)" + page + "]}") << "ok";
    QTest::newRow("error page number")
        << "errorPages" << QByteArray(R"({"errorPages": [)" + QByteArray(page).replace("520", "519") + "]}")
        << "f.json, Seite 519: die Seitennummer liegt nicht zwischen 520 und 528";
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
    const QString got = outcome([&] {
        if (kind == "addons")
            records::addonsFrom(json, file);
        else if (kind == "contributors")
            records::contributorsFrom(json, file);
        else
            errorPagesFrom(json, file);
    });
    QVERIFY2(got.startsWith(error), qPrintable(got));
}

void TestRecords::installationPageNumbersItsSteps()
{
    const AddonPageData page = records::installationPage(
        "Regeln", "rules", "rules.zip", {"Schreibe deine Regeln in rules.txt,", "   eine pro Zeile."}, true);
    QCOMPARE(page.title, QStringLiteral("Regeln - Installation"));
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

QTEST_GUILESS_MAIN(TestRecords)
#include "tst_records.moc"
