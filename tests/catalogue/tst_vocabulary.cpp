#include "catalogue/Catalogue.h"
#include "catalogue/Vocabulary.h"
#include "core/Failure.h"

#include <QRegularExpression>
#include <QTest>

using namespace catalogue;

namespace {

// The parameter names of a signature: the identifiers between its brackets,
// without quoted texts and default values.
QStringList parametersOf(const QString &signature)
{
    QString inner = signature.mid(signature.indexOf('(') + 1);
    inner.chop(1);
    inner.remove(QRegularExpression(QStringLiteral("'[^']*'|\"[^\"]*\"")));
    inner.remove(QRegularExpression(QStringLiteral("=[^,\\])]*")));
    QStringList names;
    for (const QRegularExpressionMatch &m : QRegularExpression(QStringLiteral("[A-Za-z_][A-Za-z0-9_]*")).globalMatch(inner))
        names << m.captured();
    return names;
}

// What the call tip shows for a name: the signature, then the summary.
QString tipOf(const Callable *c)
{
    return c ? c->signature + '\n' + c->summary : QString();
}

// Every name the editor can explain in a call tip, as called.
QStringList allCallables(const Vocabulary &v)
{
    QStringList names;
    for (const QString &module : v.imports() + QStringList{QStringLiteral("es")})
        for (const QString &member : v.members(module))
            if (v.callable(module + '.' + member))
                names << module + '.' + member;
    for (const Page &p : Catalogue::shipped().pages())
        if (!p.signature.isEmpty()) {
            const QString name = p.signature.left(p.signature.indexOf('('));
            if (v.callable(name) && !names.contains(name))
                names << name;
        }
    return names;
}

} // namespace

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

    // Calls whose tips once taught a wrong or incomplete call.
    void callTipsOfFixedFunctions_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("signature");
        QTest::addColumn<QStringList>("tipMentions");
        QTest::newRow("es.event: every action") << "es.event" << "es.event(action, eventname [, field, value])"
            << QStringList{"'initialize'", "'setstring'", "'setint'", "'setfloat'", "'fire'", "'cancel'"};
        QTest::newRow("es.exists: one call form") << "es.exists" << "es.exists(type, [keygroup,] [key,] name)"
                                                  << QStringList{};
        QTest::newRow("es.fire: the input is required") << "es.fire"
            << "es.fire(userid, target, action [, value [, delay]])" << QStringList{};
        QTest::newRow("es.keygetvalue: the doubt is told") << "es.keygetvalue"
            << "es.keygetvalue([keygroup,] key, valuename)" << QStringList{"Ergänzung"};
        QTest::newRow("vecmath.vector: both forms") << "vecmath.vector" << "vecmath.vector(x, y, z)"
                                                    << QStringList{"vecmath.vector(source)", "\"x,y,z\""};
        QTest::newRow("vecmath.Vector: both forms") << "vecmath.Vector" << "vecmath.Vector(x, y, z)"
                                                    << QStringList{"vecmath.Vector(source)", "\"x,y,z\""};
        for (const char *f : {"angle", "angles", "cp", "ip", "length", "normalize", "setlength"})
            QTest::addRow("vecmath.%s: only vecmath 2.0", f)
                << QStringLiteral("vecmath.%1").arg(QLatin1String(f)) << QString()
                << QStringList{"Nur vecmath 2.0", QStringLiteral("vec1.%1(").arg(QLatin1String(f))};
        QTest::newRow("easymenu: the object's name") << "meinpopup.addoption"
            << "meinpopup.addoption(item, text, state=None, lang=None)" << QStringList{};
        QTest::newRow("easymenu recache reachable") << "meinpopup.recache" << "meinpopup.recache(users=[])"
                                                    << QStringList{"pages=None"};
        QTest::newRow("playerlib.nearCoord") << "playerlib.nearCoord"
            << "playerlib.nearCoord(coord, distance, filtername=None)" << QStringList{};
        QTest::newRow("playerlib.uniqueid") << "playerlib.uniqueid" << "playerlib.uniqueid(userid, botname=False)"
                                            << QStringList{};
        QTest::newRow("settinglib.create") << "settinglib.create"
            << "settinglib.create(name, description, type='list', filename=None, filetype='dict')" << QStringList{};
        QTest::newRow("usermsg.showVGUIPanel") << "usermsg.showVGUIPanel"
            << "usermsg.showVGUIPanel(users, panelName, visible, data={})" << QStringList{};
        QTest::newRow("keymenulib.send") << "keymenulib.send" << "keymenulib.send(name, userid, page=None)"
                                         << QStringList{};
        QTest::newRow("esamlib.getAddon") << "esamlib.getAddon" << "esamlib.getAddon(basename, log=esamlib.dbglog)"
                                          << QStringList{};
        QTest::newRow("installlib.getInstallerFromPath") << "installlib.getInstallerFromPath"
            << "installlib.getInstallerFromPath(basename, path, log=esamlib.dbglog)" << QStringList{};
        QTest::newRow("es.getGameName") << "es.getGameName" << "es.getGameName()" << QStringList{"cstrike"};
    }

    void callTipsOfFixedFunctions()
    {
        QFETCH(QString, name);
        QFETCH(QString, signature);
        QFETCH(QStringList, tipMentions);
        const Callable *c = Vocabulary::shipped().callable(name);
        QVERIFY2(c, qPrintable(name));
        if (!signature.isEmpty())
            QCOMPARE(c->signature, signature);
        for (const QString &part : tipMentions)
            QVERIFY2(tipOf(c).contains(part), qPrintable(tipOf(c) + " lacks " + part));
    }

    void offeredAndKnownNames()
    {
        const Vocabulary &v = Vocabulary::shipped();
        QVERIFY(v.members("es").contains("getGameName"));
        // Only a wrong wiki example calls it; EventScripts has no such function.
        QVERIFY(!v.isEsName("getplayervar"));
    }

    // A tip shows one call: a name, one pair of brackets with balanced
    // optional parts, no second form.
    void everySignatureIsOneCallForm()
    {
        const Vocabulary &v = Vocabulary::shipped();
        const QStringList names = allCallables(v);
        QVERIFY(names.size() > 300);
        for (const QString &name : names) {
            const QString sig = v.callable(name)->signature;
            if (sig.isEmpty())
                continue;
            int round = 0, square = 0;
            bool balanced = true;
            for (const QChar ch : sig.mid(name.size())) {
                round += ch == '(' ? 1 : ch == ')' ? -1 : 0;
                square += ch == '[' ? 1 : ch == ']' ? -1 : 0;
                balanced = balanced && round >= 0 && square >= 0;
            }
            QVERIFY2(sig.startsWith(name + '(') && sig.endsWith(')') && balanced && round == 0 && square == 0
                         && !sig.contains(" / ") && sig.count(name + '(') == 1,
                     qPrintable(sig));
        }
    }

    // Pages and tips use one set of parameter names: a parameter line on a
    // command page ("key: ...") and a call in the text of any page name
    // only parameters of the function's signature (or of a second form the
    // tip's text shows). A call assigned to a variable is example code and
    // uses the example's variables.
    void pagesUseTheParameterNamesOfTheTips()
    {
        const Vocabulary &v = Vocabulary::shipped();
        static const QRegularExpression parameterLine(
            QStringLiteral(R"(^([a-z_][A-Za-z0-9_]*(?:, [a-z_][A-Za-z0-9_]*)*)(?: \(optional\))?: )"));
        static const QRegularExpression call(QStringLiteral(R"((=\s*)?\b([A-Za-z_][A-Za-z0-9_.]*)\(([^()]*)\))"));
        static const QRegularExpression bare(
            QStringLiteral(R"(^\s*[A-Za-z_][A-Za-z0-9_]*(\s*,\s*[A-Za-z_][A-Za-z0-9_]*)*\s*$)"));
        static const QSet<QString> literals = {"True", "False", "None"};
        auto namesOf = [&](const QString &name, const QString &signature) {
            QStringList names = parametersOf(signature);
            const Callable *c = v.callable(name);
            const QString last = name.section('.', -1);
            for (const QRegularExpressionMatch &form : call.globalMatch(c ? c->summary : QString()))
                if (form.captured(2).section('.', -1) == last)
                    names += parametersOf(form.captured(2) + '(' + form.captured(3) + ')');
            return names;
        };
        for (const Page &p : Catalogue::shipped().pages()) {
            const QString module = p.category == "import" ? p.insert.mid(7) : QString();
            const QStringList own = namesOf(p.signature.left(p.signature.indexOf('(')), p.signature);
            for (const BodyItem &item : p.body) {
                if (item.example)
                    continue;
                const QString where = QStringLiteral("page %1: %2").arg(p.id).arg(item.text);
                const QRegularExpressionMatch m = parameterLine.match(item.text);
                if (!p.signature.isEmpty() && m.hasMatch())
                    for (const QString &name : m.captured(1).split(", "))
                        QVERIFY2(own.contains(name), qPrintable(where));
                for (const QRegularExpressionMatch &c : call.globalMatch(item.text)) {
                    if (!c.captured(1).isEmpty() || !bare.match(c.captured(3)).hasMatch())
                        continue; // example code, or a call with concrete values
                    QString name = c.captured(2);
                    if (!v.callable(name) && !module.isEmpty())
                        name = module + '.' + name;
                    const Callable *known = v.callable(name);
                    if (!known || known->signature.isEmpty())
                        continue;
                    const QStringList allowed = namesOf(name, known->signature);
                    for (const QString &arg : c.captured(3).split(',')) {
                        const QString a = arg.trimmed();
                        QVERIFY2(literals.contains(a) || allowed.contains(a),
                                 qPrintable(where + " -- " + known->signature));
                    }
                }
            }
        }
    }

    // Where two pages explain one name (a popup's and an easymenu's method),
    // the one tip names every parameter of both.
    void aSharedNameReachesEveryPagesParameters()
    {
        const Vocabulary &v = Vocabulary::shipped();
        int shared = 0;
        QHash<QString, int> pagesPerName;
        for (const Page &p : Catalogue::shipped().pages())
            if (!p.signature.isEmpty())
                ++pagesPerName[p.signature.left(p.signature.indexOf('('))];
        for (const Page &p : Catalogue::shipped().pages()) {
            const QString name = p.signature.left(p.signature.indexOf('('));
            if (p.signature.isEmpty() || pagesPerName.value(name) < 2)
                continue;
            ++shared;
            const QString tip = tipOf(v.callable(name));
            for (const QString &param : parametersOf(p.signature))
                QVERIFY2(tip.contains(QRegularExpression("\\b" + param + "\\b")),
                         qPrintable(QString("page %1: %2 not in the tip %3").arg(p.id).arg(param, tip)));
        }
        QVERIFY(shared >= 20);
    }

    // An event's page names every key the editor offers for it.
    void eventPagesNameTheirKeys()
    {
        const Vocabulary &v = Vocabulary::shipped();
        for (const QString &event : v.eventList()) {
            const int id = v.pageFor(event).page;
            if (!id || id == 103) // round_end is given word for word
                continue;
            QStringList text;
            for (const BodyItem &item : Catalogue::shipped().page(id)->body)
                if (!item.example)
                    text << item.text;
            const QString all = text.join('\n');
            for (const QString &key : v.eventKeys(event))
                QVERIFY2(all.contains(QRegularExpression("(?<![A-Za-z0-9_])" + key + "(?![A-Za-z0-9_])")),
                         qPrintable(QString("page %1 (%2) lacks %3").arg(id).arg(event, key)));
        }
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
