/*
 * Feeds small JSON page and menu files through Catalogue::fromFiles and checks either the
 * resulting catalogue or the text of the Failure it throws. The error cases start from one valid
 * pair of linked pages and a menu wrapper, then damage them by text replacement, so each row stays
 * close to loadable data. load() hands the named files to a Fixture created afresh in each test
 * and loads from its paths. Further tests compare a catalogue with its binary round trip, check
 * page ids against the window table, and load the shipped catalogue itself.
 */
#include "catalogue/Catalogue.h"
#include "core/Failure.h"
#include "core/WindowTable.h"

#include "Fixture.h"

#include <QtTest>

using namespace catalogue;

using Files = QList<QPair<QString, QByteArray>>;
// Lets the file list travel through a QVariant, which addColumn and QFETCH need. The alias matters
// here: the comma inside QPair<QString, QByteArray> would split the macro's argument.
Q_DECLARE_METATYPE(Files)

namespace {

// Two linked import pages that the menu fixtures below can open.
const QByteArray kPages = R"json({"pages": [
  {"id": 30, "category": "import", "title": "Beschreibung Os", "template": "arrow", "next": 32,
   "insert": "import os", "body": ["Text", {"example": ["import os", "\tos.getcwd()"]}]},
  {"id": 32, "category": "import", "title": "Beschreibung os.path", "template": "arrow", "prev": 30,
   "insert": "import os.path", "body": ["Text", {"example": ["os.path.join('a', 'b')"]}]}
]})json";

// The nodes are spliced in as raw text, without the enclosing brackets. Several nodes need their
// own commas between them, and malformed nodes reach the loader unchanged.
QByteArray importsMenu(const QByteArray &nodes)
{
    return R"({"menu": "Imports", "position": 1, "nodes": [)" + nodes + "]}";
}

// Opens page 30, so it only loads together with kPages. In the raw string, \r stays a JSON escape
// and becomes a CR when the JSON is parsed.
const QByteArray kEntry = R"({"caption": "import os", "children": [
  {"caption": "Beschreibung", "open": 30, "mode": "modal"},
  {"caption": "Import adden", "insert": "import os\r"}]})";

// A Failure from the loader passes straight through to the caller. Tests that expect one must wrap
// this call in their own try block.
Catalogue load(const Files &files, Fixture &fixture)
{
    for (const auto &[name, json] : files)
        fixture.add(name, json);
    return Catalogue::fromFiles(fixture.paths());
}

// Looks at one level only. Submenus are checked by passing a node's children in a separate call.
QStringList captions(const QList<Node> &nodes)
{
    QStringList out;
    for (const Node &n : nodes)
        out << n.caption;
    return out;
}

} // namespace

// Qt Test runs a slot ending in _data before the slot of the same name, then calls that slot once
// for each row it added. Renaming one of a pair without the other breaks the link.
class CatalogueLoaderTest : public QObject
{
    Q_OBJECT

private slots:
    // Each row gives the files to load and the fragments that must all appear in the error
    // message: usually the file or the page or menu path, plus the offending word or number. The
    // fragments are German because the loader's messages are.
    void dataErrorsNameTheirPlace_data()
    {
        QTest::addColumn<Files>("files");
        QTest::addColumn<QStringList>("fragments");

        auto withPages = [](const QByteArray &menu) {
            return Files{{"pages.json", kPages}, {"imports.json", menu}};
        };
        // Takes its argument by value because replace() on a temporary copy returns a reference to
        // it. The rows copy kPages first, as it is const and shared by all of them.
        auto pagesOnly = [](QByteArray pages) {
            return Files{{"pages.json", pages}};
        };
        QByteArray badPage = kPages;

        // The search text includes the closing quote, so it matches page 30 only. If an edit to
        // kPages made a replacement match nothing, the pages would stay valid and the row would
        // fail as accepted data.
        QTest::newRow("unknown page key")
            << pagesOnly(QByteArray(kPages).replace(R"("title": "Beschreibung Os")", R"("titel": "Beschreibung Os")"))
            << QStringList{"pages.json", "Seite 30", "titel"};
        QTest::newRow("unknown node key")
            << withPages(importsMenu(R"({"caption": "import os", "inser": "import os\r"})"))
            << QStringList{"imports.json", "Imports > import os", "inser"};
        QTest::newRow("children and an action")
            << withPages(importsMenu(R"({"caption": "import os", "open": 30, "mode": "modal", "children": [
                   {"caption": "Import adden", "insert": "import os\r"}]})"))
            << QStringList{"imports.json", "Imports > import os", "Untereinträge"};
        QTest::newRow("open names no page")
            << withPages(importsMenu(R"({"caption": "import os", "children": [
                   {"caption": "Beschreibung", "open": 31, "mode": "modal"}]})"))
            << QStringList{"imports.json", "Imports > import os > Beschreibung", "31"};
        QTest::newRow("open without mode")
            << withPages(importsMenu(R"({"caption": "Beschreibung", "open": 30})"))
            << QStringList{"Imports > Beschreibung", "mode"};
        // Page 32 still exists and page 30 still points to it; only the way back is broken, from
        // 30 to 29.
        QTest::newRow("previous link to a missing page")
            << pagesOnly(QByteArray(kPages).replace(R"("prev": 30)", R"("prev": 29)"))
            << QStringList{"pages.json", "Seite 32", "29"};
        QTest::newRow("next link to a missing page")
            << pagesOnly(QByteArray(kPages).replace(R"("next": 32)", R"("next": 33)"))
            << QStringList{"pages.json", "Seite 30", "33"};
        // \n is a JSON escape inside a raw string, so the file itself has no line break there. The
        // loader sees the LF only after parsing. Snippets end their lines with CR instead.
        QTest::newRow("snippet with a line feed")
            << withPages(importsMenu(R"({"caption": "Import adden", "insert": "import os\n"})"))
            << QStringList{"Imports > Import adden", "LF"};
        QTest::newRow("page snippet with a line feed")
            << pagesOnly(QByteArray(kPages).replace(R"("insert": "import os")", R"("insert": "import os\n")"))
            << QStringList{"Seite 30", "LF"};
        QTest::newRow("caption with an accelerator mark")
            << withPages(importsMenu(R"({"caption": "import &os", "insert": "import os\r"})"))
            << QStringList{"Imports > import &os", "&"};
        QTest::newRow("character outside Windows-1252")
            << withPages(importsMenu(R"({"caption": "import os", "insert": "import \u0151s\r"})"))
            << QStringList{"Imports > import os", "Windows-1252", "0151"};
        // Only id 30 collides: in b.json the second page becomes 34 and its back link follows to
        // 34. The next link to 32 still resolves through a.json, so no broken link can be reported
        // in place of the duplicate.
        QTest::newRow("duplicate page id")
            << Files{{"a.json", kPages}, {"b.json", QByteArray(kPages).replace(R"("id": 32)", R"("id": 34)").replace(R"("prev": 30)", "\"prev\": 34")}}
            << QStringList{"b.json", "Seite 30", "a.json"};
        // The replacement changes the caption and the snippet but leaves "open": 30, giving two
        // entries with different paths and the same page. The message must name both paths.
        QTest::newRow("page opened by two entries")
            << withPages(importsMenu(kEntry + ",\n" + QByteArray(kEntry).replace("import os", "import nt")))
            << QStringList{"Imports > import nt > Beschreibung", "Seite 30", "Imports > import os > Beschreibung"};
        QTest::newRow("insertExample of a missing page")
            << withPages(importsMenu(R"({"caption": "Import adden", "insertExample": 31})"))
            << QStringList{"Imports > Import adden", "31"};
        // The first file does supply an Imports menu, but its only category is "import os". The
        // second file therefore has nowhere to attach its nodes.
        QTest::newRow("under names no category")
            << Files{{"pages.json", kPages},
                     {"imports.json", importsMenu(kEntry)},
                     {"imports-2.json", R"({"menu": "Imports", "position": 2, "under": "Module", "nodes": []})"}}
            << QStringList{"imports-2.json", "Module"};
        QTest::newRow("empty submenu")
            << withPages(importsMenu(R"({"caption": "import os", "children": []})"))
            << QStringList{"Imports > import os", "leer"};
        QTest::newRow("unknown top menu")
            << Files{{"m.json", R"({"menu": "Import", "position": 1, "nodes": []})"}}
            << QStringList{"m.json", "Import"};
        QTest::newRow("arrow page without insert snippet")
            << pagesOnly(QByteArray(kPages).replace(R"("insert": "import os", )", ""))
            << QStringList{"Seite 30", "insert"};
        // The j delimiter is needed because the signature ends in )" and would close a plain R"(
        // string early. The same holds for the later rows that quote os.getcwd().
        QTest::newRow("signature on a page that is no command")
            << pagesOnly(QByteArray(kPages).replace(R"("title": "Beschreibung Os")",
                                                    R"j("title": "Beschreibung Os", "signature": "os.getcwd()")j"))
            << QStringList{"Seite 30", "signature", "Befehlsseiten"};
        // Both pages become command pages first, so that the signature is allowed at all and the
        // missing parentheses are what gets refused.
        QTest::newRow("signature that is no call")
            << pagesOnly(QByteArray(kPages)
                             .replace(R"("category": "import")", R"("category": "command")")
                             .replace(R"("title": "Beschreibung Os")", R"("title": "Beschreibung Os", "signature": "os.getcwd")"))
            << QStringList{"Seite 30", "signature", "Aufruf"};
        // Each part of a page is checked where it is read.
        const auto page = [&](const char *from, const char *to) {
            // replace() changes every match, so a pattern found on both pages damages both. Rows
            // such as the unknown category still expect page 30, the first in the file. Patterns
            // with "next": 32 touch page 30 alone.
            return pagesOnly(QByteArray(kPages).replace(from, to));
        };
        QTest::newRow("unknown category") << page(R"("category": "import")", R"("category": "modul")")
                                          << QStringList{"Seite 30", "Kategorie", "modul"};
        QTest::newRow("unknown template") << page(R"("template": "arrow")", R"("template": "pfeil")")
                                          << QStringList{"Seite 30", "Vorlage", "pfeil"};
        // Page 30 has "next" after its template, so the first pattern matches page 32 only. Its
        // insert snippet is removed too, leaving the back link as the thing to complain about.
        QTest::newRow("back link on a name page")
            << pagesOnly(QByteArray(kPages)
                             .replace(R"("template": "arrow", "prev")", R"("template": "name", "prev")")
                             .replace(R"("insert": "import os.path", )", ""))
            << QStringList{"Seite 32", "\"prev\"", "Pfeilseiten"};
        QTest::newRow("tooltips no object") << page(R"("next": 32,)", R"("next": 32, "tooltips": ["ok"],)")
                                            << QStringList{"Seite 30, tooltips", "Objekt"};
        QTest::newRow("unknown tooltip") << page(R"("next": 32,)", R"("next": 32, "tooltips": {"weiter": "x"},)")
                                         << QStringList{"Seite 30, tooltips", "weiter"};
        QTest::newRow("position of one number") << page(R"("next": 32,)", R"("next": 32, "pos": [5],)")
                                                << QStringList{"Seite 30", "\"pos\"", "zwei Zahlen"};
        // Two numbers are given, so the count is right and only the zero height is wrong.
        QTest::newRow("size not positive") << page(R"("next": 32,)", R"("next": 32, "size": [400, 0],)")
                                           << QStringList{"Seite 30", "\"size\"", "positiv"};
        QTest::newRow("body no list") << page(R"j("body": ["Text", {"example": ["import os", "\tos.getcwd()"]}])j",
                                              R"("body": "Text")")
                                      << QStringList{"Seite 30", "\"body\" fehlt oder ist keine Liste"};
        QTest::newRow("text line with a break") << page(R"("body": ["Text",)", R"("body": ["Te\rxt",)")
                                                << QStringList{"Seite 30", "Textzeile", "Zeilenumbruch"};
        QTest::newRow("example line no text") << page(R"j(["import os", "\tos.getcwd()"])j", R"(["import os", 7])")
                                              << QStringList{"Seite 30", "Beispielzeile", "kein Text"};
        QTest::newRow("editable no truth value")
            << page(R"j({"example": ["import os", "\tos.getcwd()"]})j", R"({"example": [], "editable": "ja"})")
            << QStringList{"Seite 30", "\"editable\""};
        QTest::newRow("body entry neither") << page(R"("body": ["Text",)", R"("body": [3,)")
                                            << QStringList{"Seite 30", "weder Text noch Beispielfeld"};
        // Drops the closing brace after each list, so the objects stay open and the text fails as
        // JSON before any page is read.
        QTest::newRow("broken JSON")
            << pagesOnly(QByteArray(kPages).replace("]}", "]"))
            << QStringList{"pages.json", "JSON"};
    }

    // Only a Failure counts as the expected outcome; another exception type would escape the
    // catch. The first missing fragment ends the row, and the full message is printed with it.
    void dataErrorsNameTheirPlace()
    {
        QFETCH(Files, files);
        QFETCH(QStringList, fragments);
        Fixture fixture;
        try {
            load(files, fixture);
            QFAIL("the data was accepted");
        } catch (const Failure &f) {
            for (const QString &fragment : fragments)
                QVERIFY2(f.message().contains(fragment), qPrintable(f.message() + " lacks " + fragment));
        }
    }

    void menuFilesJoinInPositionOrder()
    {
        Fixture fixture;
        // Given out of order on purpose: the position decides, not the file list.
        const Catalogue c = load({
            {"befehle-module-b.json", R"({"menu": "Befehle", "position": 3, "under": "Module", "nodes": [
                {"caption": "Weaponlib", "children": [{"caption": "weaponlib.getWeapon"}]}]})"},
            {"events.json", R"({"menu": "Events", "position": 1, "nodes": [{"caption": "Anmerkung", "open": 138, "mode": "modal"}]})"},
            {"befehle.json", R"({"menu": "Befehle", "position": 1, "nodes": [
                {"caption": "ESP Befehle Teil 1", "children": [{"caption": "es.msg"}]},
                {"caption": "Module", "children": [{"caption": "langlib"}]}]})"},
            {"befehle-module-a.json", R"({"menu": "Befehle", "position": 2, "under": "Module", "nodes": [
                {"caption": "Esamlib", "children": [{"caption": "esamlib.getUser"}]}]})"},
        }, fixture);

        // QCOMPARE and QVERIFY return from the slot when they fail, so the null check on the menu
        // protects the dereferences after it.
        QCOMPARE(captions(c.topMenus()), QStringList({"Events", "Befehle"}));
        const Node *befehle = c.topMenu("Befehle");
        QVERIFY(befehle);
        QCOMPARE(captions(befehle->children), QStringList({"ESP Befehle Teil 1", "Module"}));
        // The category's own child comes first, then the nodes of the files that name it in
        // "under": Esamlib from position 2, Weaponlib from position 3, although the latter file is
        // listed first.
        QCOMPARE(captions(befehle->children[1].children), QStringList({"langlib", "Esamlib", "Weaponlib"}));
        // The notes text page has no description page; opening it is allowed.
        const Action &notes = c.topMenu("Events")->children[0].action;
        QCOMPARE(notes.kind, Action::Kind::Open);
        QCOMPARE(notes.page, 138);
        QVERIFY(notes.modal);
    }

    void actionsAndPagesReadAsWritten()
    {
        Fixture fixture;
        // Page 169 has no nextCaption and links to a page defined after it, so its default depends
        // on a later title. Page 400 sets a nextCaption that differs from the title of page 401 by
        // one letter, which tells an explicit caption from the default.
        const Catalogue c0 = load({
            {"pages.json", R"json({"pages": [
              {"id": 169, "category": "command", "title": "es.escmenu", "template": "name", "next": 400,
               "body": ["Event 1", {"example": ["def load():", "\tes.msg('a')"], "editable": true},
                        "Event 2", {"example": ["zweites"]}]},
              {"id": 400, "category": "command", "title": "player.isOnline()", "template": "name", "next": 401,
               "nextCaption": "player.getOnline", "pos": [192, 122], "size": [420, 300], "okCaption": "Button1",
               "body": []},
              {"id": 401, "category": "command", "title": "playerg.getOnline", "template": "name", "body": []}]})json"},
            {"befehle.json", R"({"menu": "Befehle", "position": 1, "nodes": [
              {"caption": "es.escmenu", "children": [
                {"caption": "Beschreibung", "open": 169, "mode": "modeless"},
                {"caption": "Befehl 2 adden", "insertExample": 169},
                {"caption": "Keine Beschreibung vorhanden"}]}]})"},
        }, fixture);

        // The compiled form the program ships must read back the same.
        const Catalogue compiled = Catalogue::fromBinary(c0.toBinary());
        for (const Catalogue *cat : {&c0, &compiled}) {
            const Catalogue &c = *cat;
            const QList<Node> &items = c.topMenu("Befehle")->children[0].children;
            QCOMPARE(items[0].action.kind, Action::Kind::Open);
            QVERIFY(!items[0].action.modal);
            // insertExample does not survive as an action of its own: it is turned into an
            // ordinary insert with the text already filled in.
            QCOMPARE(items[1].action.kind, Action::Kind::Insert);
            // The first box's lines, each closed by one CR; TABs kept.
            QCOMPARE(items[1].action.snippet, QString("def load():\r\tes.msg('a')\r"));
            QCOMPARE(items[2].action.kind, Action::Kind::None);

            const Page *escmenu = c.page(169);
            QVERIFY(escmenu);
            QCOMPARE(escmenu->nextCaption, QString("player.isOnline()")); // defaults to the next title
            // Texts and example boxes share one list in written order, so the boxes sit at indexes
            // 1 and 3. The size is checked before those are used.
            QCOMPARE(escmenu->body.size(), 4);
            QVERIFY(escmenu->body[1].example->editable);
            QVERIFY(!escmenu->body[3].example->editable);
            QCOMPARE(escmenu->okCaption, QString("Ok"));
            QVERIFY(!escmenu->pos && !escmenu->size);

            const Page *online = c.page(400);
            QCOMPARE(online->nextCaption, QString("player.getOnline"));
            QCOMPARE(*online->pos, QPoint(192, 122));
            QCOMPARE(*online->size, QSize(420, 300));
            QCOMPARE(online->okCaption, QString("Button1"));
            // A missing link reads as empty and an unknown id gives null, neither of which is an
            // error on lookup.
            QVERIFY(!c.page(401)->next);
            QVERIFY(!c.page(402));
            QCOMPARE(c.pages().size(), 3);
        }
        // Data cut in half must throw rather than yield a partly filled catalogue.
        QByteArray broken = c0.toBinary();
        broken.truncate(broken.size() / 2);
        QVERIFY_THROWS_EXCEPTION(Failure, Catalogue::fromBinary(broken));
        QVERIFY_THROWS_EXCEPTION(Failure, Catalogue::fromBinary(QByteArray("nonsense")));
    }

    // The build refuses a page id the window table does not give description
    // pages, and says which numbers are free.
    void pageIdsFollowTheWindowTable_data()
    {
        QTest::addColumn<QByteArray>("id");
        QTest::addColumn<QStringList>("fragments");
        // Built from the table itself, so the expected text follows when rows are added or freed.
        const QString free = QStringLiteral("frei sind ") + windowtable::freeNumbersText();
        const QByteArray after = QByteArray::number(windowtable::afterLast());
        QTest::newRow("after the table") << after << QStringList{"pages.json, Seite " + after, free};
        QTest::newRow("no row") << QByteArray("532") << QStringList{"Seite 532", free};
        // Takes the first free number, or 268 if the table has no free row left.
        const int firstFree = windowtable::numbers(windowtable::kFree).value(0, 268);
        QTest::newRow("free row") << QByteArray::number(firstFree)
                                  << QStringList{QStringLiteral("Seite %1").arg(firstFree), free};
        QTest::newRow("another window's") << QByteArray("269") << QStringList{"Seite 269", free};
        QTest::newRow("text page's") << QByteArray("138") << QStringList{"Seite 138", free};
        // A table number without its page: the whole table must be described.
        QTest::newRow("pages missing") << QByteArray("36")
                                       << QStringList{"Nummer 514 ist eine Beschreibungsseite, die keine Datei"};
    }

    // Loading must succeed here, since the id is judged only by checkWindowNumbers. A Failure from
    // load lies outside the try and fails the test.
    void pageIdsFollowTheWindowTable()
    {
        QFETCH(QByteArray, id);
        QFETCH(QStringList, fragments);
        Fixture fixture;
        // The id and the link to it change together. With 532, page 30 points to 532 and that page
        // exists, so no broken link stops the load.
        const QByteArray pages =
            QByteArray(kPages).replace(R"("id": 32)", R"("id": )" + id).replace(R"("next": 32)", R"("next": )" + id);
        const Catalogue c = load({{"pages.json", pages}}, fixture);
        try {
            c.checkWindowNumbers();
            QFAIL("the page ids were accepted");
        } catch (const Failure &f) {
            for (const QString &fragment : fragments)
                QVERIFY2(f.message().contains(fragment), qPrintable(f.message() + " lacks " + fragment));
        }
        // The counterpart to the refusals: the shipped pages must satisfy the same check. A
        // Failure here is not caught and fails the row.
        Catalogue::shipped().checkWindowNumbers();
    }

    // Catching the Failure puts the loader's own message, with its place in the data, into the
    // test report. The address comparison shows that repeated calls return the same object.
    void shippedCatalogueLoads()
    {
        try {
            const Catalogue &c = Catalogue::shipped();
            QVERIFY(!c.topMenus().isEmpty());
            QCOMPARE(&Catalogue::shipped(), &c); // loaded once
        } catch (const Failure &f) {
            QFAIL(qPrintable(f.message()));
        }
    }
};

// A QCoreApplication is enough, as no widgets or windows are created. The moc output has to be
// included below because the Q_OBJECT class is defined in this source file rather than in a
// header.
QTEST_GUILESS_MAIN(CatalogueLoaderTest)
#include "tst_catalogue_loader.moc"
