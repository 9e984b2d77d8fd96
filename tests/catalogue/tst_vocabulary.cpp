#include "catalogue/Catalogue.h"
#include "catalogue/Vocabulary.h"
#include "core/Failure.h"

#include <QTest>

using namespace catalogue;

class VocabularyTest : public QObject
{
    Q_OBJECT

private slots:
    // Names real addons use that the menus lack, and the library modules
    // that have no function entry there.
    void shippedVocabularyCoversWhatTheMenusLack()
    {
        const Vocabulary &v = Vocabulary::shipped();
        for (const char *name : {"es.AddonInfo", "playerlib.getUseridList", "cmdlib.registerSayCommand",
                                 "cmdlib.unregisterSayCommand", "es.addons.registerSayFilter",
                                 "es.addons.unregisterSayFilter", "cfglib.AddonCFG", "popuplib.langstring"})
            QVERIFY2(v.callable(QString::fromLatin1(name)), name);
        for (const char *module : {"cmdlib", "cfglib", "services", "settinglib", "effectlib", "keymenulib",
                                   "keyvalues", "votelib"})
            QVERIFY2(!v.members(QString::fromLatin1(module)).isEmpty(), module);
        // Of msglib only its dialog class is known, of escinputlib nothing:
        // better no list than a guessed one.
        QCOMPARE(v.members("msglib"), QStringList{QStringLiteral("VguiDialog")});
        QVERIFY(v.members("escinputlib").isEmpty());
        QCOMPARE(v.imports().size(), 37);

        // The menus' entries come first, the page's spelling of a name wins.
        const QStringList es = v.members("es");
        QVERIFY(es.indexOf("ForceServerCommand") >= 0 && !es.contains("ForceserverCommand"));
        QVERIFY(es.indexOf("unregsaycmd") < es.indexOf("AddonInfo"));
        QCOMPARE(v.pageFor("es.ForceserverCommand").page, 139);
        QCOMPARE(v.pageFor("player_death").page, 115);
        QVERIFY(v.pageFor("player_death").modal);
        QVERIFY(!v.pageFor("gamethread.delayed").modal);
        QCOMPARE(v.eventKeys("player_death").mid(0, 2), (QStringList{"userid", "attacker"}));
        QVERIFY(v.eventHasKey("player_hurt", "es_attackerweapon")); // added by EventScripts with attacker
        QVERIFY(!v.eventHasKey("player_spawn", "es_attackername"));
        QVERIFY(!v.judgesKeysOf("player_info"));
    }

    void dataErrorsAreRejected_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("fragment");
        const QByteArray tail = R"(, "knownNames": [], "eventKeys": {}, "openEvents": [], "userKeys": [],
            "attackerKeys": [], "everyEventKeys": []})";
        auto with = [&](const QByteArray &functions) { return R"({"vocabulary": 1, "functions": [)" + functions + "]" + tail; };
        QTest::newRow("unknown key") << with(R"({"name": "cmdlib.x", "txt": "a"})") << "txt";
        QTest::newRow("name the menus have") << with(R"({"name": "es.msg"})") << "es.msg";
        QTest::newRow("module not imported") << with(R"({"name": "foolib.bar"})") << "foolib.bar";
        QTest::newRow("no module") << with(R"({"name": "bar"})") << "modul.name";
        QTest::newRow("signature of another name") << with(R"j({"name": "cmdlib.x", "signature": "cmdlib.y(a)"})j") << "cmdlib.x(";
        QTest::newRow("line break") << with(R"({"name": "cmdlib.x", "text": "a\nb"})") << "Zeilenumbruch";
        QTest::newRow("unknown event") << QByteArray(R"({"vocabulary": 1, "functions": [], "knownNames": [],
            "eventKeys": {"player_deth": []}, "openEvents": [], "userKeys": [], "attackerKeys": [],
            "everyEventKeys": []})") << "player_deth";
    }

    void dataErrorsAreRejected()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, fragment);
        try {
            Vocabulary::build(Catalogue::shipped(), json);
            QFAIL("the data was accepted");
        } catch (const Failure &f) {
            QVERIFY2(f.message().contains(fragment), qPrintable(f.message()));
        }
    }

    void nearMiss_data()
    {
        QTest::addColumn<QString>("word");
        QTest::addColumn<QString>("nearest");
        QTest::newRow("one letter more") << "msgg" << "msg";
        QTest::newRow("swapped letters") << "player_deaht" << "player_death";
        QTest::newRow("two letters") << "playr_deat" << "player_death";
        QTest::newRow("three letters") << "plyr_deat" << "";
        QTest::newRow("exact") << "msg" << "";
        QTest::newRow("short word, two letters") << "mxx" << "";
        QTest::newRow("case") << "ForceserverCommand" << "ForceServerCommand";
    }

    void nearMiss()
    {
        QFETCH(QString, word);
        QFETCH(QString, nearest);
        QCOMPARE(catalogue::nearMiss(word, {"msg", "tell", "player_death", "player_hurt", "ForceServerCommand"}), nearest);
    }
};

QTEST_GUILESS_MAIN(VocabularyTest)
#include "tst_vocabulary.moc"
