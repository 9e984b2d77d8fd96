/*
 * Turns the JSON page and menu files into one Catalogue and stops at the first error with a
 * Failure that names the file and the place. fromFiles() reads all pages, sorts them by id and
 * indexes them by pointer; only then does it resolve the links between pages and build the menus,
 * whose items refer to pages by id. The pointers lead into the page list itself, so that list must
 * not grow or be reordered once the index exists. checkWindowNumbers() is a separate step that the
 * caller runs on the finished catalogue.
 */
#include "catalogue/Catalogue.h"

#include "core/Cp1252.h"
#include "core/Failure.h"
#include "core/WindowTable.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <map>

namespace catalogue {

// The pointer leads into the page's own body and holds only as long as that body is unchanged. A
// page made of text lines alone gives null, which the menu reader reports as an error for
// "insertExample".
const ExampleBox *Page::firstExample() const
{
    for (const BodyItem &item : body)
        if (item.example)
            return &*item.example;
    return nullptr;
}

namespace {

// Pages that catalogue items may open without a description page behind them:
// the notes text page of "Anmerkung" is built elsewhere.
const QSet<int> kTextPages = {138};

// Being noreturn, it lets the readers go on after a check without an else branch: whatever follows
// can rely on the checked value.
[[noreturn]] void fail(const QString &where, const QString &what)
{
    throw Failure(QStringLiteral("Katalogdaten fehlerhaft: %1: %2").arg(where, what));
}

// Messages carry the last part of the path only: "data/pages/a.json" becomes "a.json".
QString fileName(const QString &path)
{
    return QDir::fromNativeSeparators(path).section(QLatin1Char('/'), -1);
}

// Optional keys are looked up by name, so a misspelt one would simply count as absent. Refusing
// every key outside the list turns such a slip into an error.
void checkKeys(const QJsonObject &object, const QSet<QString> &allowed, const QString &where)
{
    for (auto it = object.begin(); it != object.end(); ++it)
        if (!allowed.contains(it.key()))
            fail(where, QStringLiteral("unbekannter Schlüssel \"%1\"").arg(it.key()));
}

// Returns the text unchanged so that it can wrap a value being read. The message gives the
// character's code in hex with at least four digits, an arrow for example as U+2192.
QString checkedText(const QString &text, const QString &where, const QString &what)
{
    const qsizetype bad = cp1252::firstUnencodable(text);
    if (bad >= 0)
        fail(where, QStringLiteral("%1 enthält ein Zeichen außerhalb von Windows-1252 (U+%2)")
                        .arg(what)
                        .arg(text.at(bad).unicode(), 4, 16, QLatin1Char('0')));
    return text;
}

// A missing key yields an undefined value, which is no string either, so one test covers both
// cases. An empty string is accepted.
QString requireString(const QJsonObject &object, const QString &key, const QString &where)
{
    const QJsonValue v = object.value(key);
    if (!v.isString())
        fail(where, QStringLiteral("\"%1\" fehlt oder ist kein Text").arg(key));
    return checkedText(v.toString(), where, QStringLiteral("\"%1\"").arg(key));
}

// JSON numbers arrive as doubles: 12.0 passes, 12.5 and "12" do not. The bound of 1e9 keeps the
// conversion within a 32-bit int; negative numbers pass, so callers that need a positive one test
// it themselves.
int toInt(const QJsonValue &v, const QString &key, const QString &where)
{
    const double d = v.toDouble(std::nan(""));
    if (!v.isDouble() || std::floor(d) != d || std::abs(d) > 1e9)
        fail(where, QStringLiteral("\"%1\" ist keine ganze Zahl").arg(key));
    return int(d);
}

// The separate test for the key lets the message tell a missing number from a malformed one.
int requireInt(const QJsonObject &object, const QString &key, const QString &where)
{
    if (!object.contains(key))
        fail(where, QStringLiteral("\"%1\" fehlt").arg(key));
    return toInt(object.value(key), key, where);
}

// toArray() gives an empty array for any other type, so reading the size before the type is known
// does no harm. The sign of the numbers is left to the caller.
QList<int> intPair(const QJsonValue &v, const QString &key, const QString &where)
{
    const QJsonArray a = v.toArray();
    if (!v.isArray() || a.size() != 2)
        fail(where, QStringLiteral("\"%1\" muss zwei Zahlen enthalten").arg(key));
    return {toInt(a.at(0), key, where), toInt(a.at(1), key, where)};
}

// Only \n is refused. A \r passes, being the line end that snippets use.
QString noLineFeed(const QString &text, const QString &where, const QString &what)
{
    if (text.contains(QLatin1Char('\n')))
        fail(where, QStringLiteral("%1 enthält einen Zeilenvorschub (LF); Zeilen enden mit \\r").arg(what));
    return text;
}

// A parsed file together with its bare name, which later checks need for their messages after the
// path is gone.
struct Document {
    QString file;
    QJsonObject root;
};

Document readDocument(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        fail(fileName(path), QStringLiteral("nicht lesbar (%1)").arg(f.errorString()));
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(f.readAll(), &error);
    if (error.error != QJsonParseError::NoError)
        fail(fileName(path), QStringLiteral("kein gültiges JSON bei Zeichen %1: %2")
                                 .arg(error.offset)
                                 .arg(error.errorString()));
    // A list is valid JSON too, but fromFiles() tells page files from menu files by the keys of
    // the outermost object.
    if (!doc.isObject())
        fail(fileName(path), QStringLiteral("erwartet ein JSON-Objekt"));
    return {fileName(path), doc.object()};
}

// ---- pages ----

// What the page is: its category, title and, for a command, its call.
void readHeading(const QJsonObject &o, const QString &where, Page &p)
{
    p.category = requireString(o, "category", where);
    if (p.category != "import" && p.category != "event" && p.category != "command")
        fail(where, QStringLiteral("unbekannte Kategorie \"%1\"").arg(p.category));
    p.title = requireString(o, "title", where);
    // A command page may do without a signature; on an import or event page its presence is an
    // error.
    if (!o.contains("signature"))
        return;
    p.signature = requireString(o, "signature", where);
    // A call: a dotted name, then the arguments in brackets, on one line.
    static const QRegularExpression call(QStringLiteral("^[A-Za-z_][A-Za-z0-9_.]*\\(.*\\)$"));
    if (p.category != "command")
        fail(where, QStringLiteral("\"signature\" gibt es nur auf Befehlsseiten"));
    // Line breaks are tested separately because $ also matches just before a final \n, so
    // "es.msg(text)\n" would get past the pattern alone.
    if (p.signature.contains(QLatin1Char('\n')) || p.signature.contains(QLatin1Char('\r'))
        || !call.match(p.signature).hasMatch())
        fail(where, QStringLiteral("\"signature\" muss ein Aufruf in einer Zeile sein, etwa \"es.msg(text)\""));
}

// The template and what belongs to it: arrow pages have a back link and an
// insert snippet, name pages a captioned next button.
void readTemplate(const QJsonObject &o, const QString &where, Page &p)
{
    const QString layout = requireString(o, "template", where);
    if (layout == "arrow")
        p.layout = Page::Template::Arrow;
    else if (layout == "name")
        p.layout = Page::Template::Name;
    else
        fail(where, QStringLiteral("unbekannte Vorlage \"%1\"").arg(layout));
    // The template decides which of the following keys are allowed, so it has to be known before
    // any of them is read.
    const bool arrow = p.layout == Page::Template::Arrow;

    // Only the form of a link is checked here. Its target may stand in a file not read yet, so
    // resolveLinks() looks it up later; there 0 counts as no link.
    if (o.contains("prev")) {
        if (!arrow)
            fail(where, QStringLiteral("\"prev\" gibt es nur auf Pfeilseiten"));
        p.prev = toInt(o.value("prev"), "prev", where);
    }
    if (o.contains("next"))
        p.next = toInt(o.value("next"), "next", where);
    // A name page without this key is no error: resolveLinks() fills the empty caption from the
    // title of the next page.
    if (o.contains("nextCaption")) {
        if (arrow)
            fail(where, QStringLiteral("\"nextCaption\" gibt es nur auf Seiten mit Namensknopf"));
        p.nextCaption = requireString(o, "nextCaption", where);
    }
    // An arrow page must have the key, though its text may be empty.
    if (arrow)
        p.insert = noLineFeed(requireString(o, "insert", where), where, QStringLiteral("\"insert\""));
    else if (o.contains("insert"))
        fail(where, QStringLiteral("\"insert\" gibt es nur auf Pfeilseiten"));
}

void readTooltips(const QJsonObject &o, const QString &where, Page &p)
{
    if (!o.contains("tooltips"))
        return;
    const QJsonObject t = o.value("tooltips").toObject();
    // The longer place name tells a faulty "prev" among the tooltips from the page's own "prev"
    // link.
    const QString tw = where + QStringLiteral(", tooltips");
    if (!o.value("tooltips").isObject())
        fail(tw, QStringLiteral("muss ein Objekt sein"));
    checkKeys(t, {"ok", "insert", "prev", "next"}, tw);
    // Each tip is optional; one that is not given keeps the value the page was created with.
    if (t.contains("ok")) p.okTip = requireString(t, "ok", tw);
    if (t.contains("insert")) p.insertTip = requireString(t, "insert", tw);
    if (t.contains("prev")) p.prevTip = requireString(t, "prev", tw);
    if (t.contains("next")) p.nextTip = requireString(t, "next", tw);
}

// Where the window goes, its size and the caption of its close button.
void readWindow(const QJsonObject &o, const QString &where, Page &p)
{
    // Coordinates may be negative, as on a screen left of the main one; only the size below has to
    // be above zero.
    if (o.contains("pos")) {
        const QList<int> xy = intPair(o.value("pos"), "pos", where);
        p.pos = QPoint(xy[0], xy[1]);
    }
    if (o.contains("size")) {
        const QList<int> wh = intPair(o.value("size"), "size", where);
        if (wh[0] <= 0 || wh[1] <= 0)
            fail(where, QStringLiteral("\"size\" muss positiv sein"));
        p.size = QSize(wh[0], wh[1]);
    }
    if (o.contains("okCaption"))
        p.okCaption = requireString(o, "okCaption", where);
}

// An empty list of lines is accepted and gives a box without lines. Without "editable" the box
// keeps its default.
ExampleBox readExample(const QJsonObject &e, const QString &where)
{
    checkKeys(e, {"example", "editable"}, where + QStringLiteral(", Beispielfeld"));
    if (!e.value("example").isArray())
        fail(where, QStringLiteral("ein Beispielfeld braucht \"example\" als Liste von Zeilen"));
    ExampleBox box;
    for (const QJsonValue &line : e.value("example").toArray()) {
        if (!line.isString())
            fail(where, QStringLiteral("eine Beispielzeile ist kein Text"));
        const QString text = checkedText(line.toString(), where, QStringLiteral("eine Beispielzeile"));
        // Where a box is used as a snippet, the menu reader adds the \r after each entry, so a
        // break inside one would yield more lines than the list has entries.
        if (text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r')))
            fail(where, QStringLiteral("eine Beispielzeile enthält einen Zeilenumbruch; jede Zeile ist ein eigener Eintrag"));
        box.lines << text;
    }
    if (e.contains("editable")) {
        if (!e.value("editable").isBool())
            fail(where, QStringLiteral("\"editable\" muss true oder false sein"));
        box.editable = e.value("editable").toBool();
    }
    return box;
}

// The page's text: lines and example boxes, in order.
QList<BodyItem> readBody(const QJsonValue &body, const QString &where)
{
    if (!body.isArray())
        fail(where, QStringLiteral("\"body\" fehlt oder ist keine Liste"));
    QList<BodyItem> items;
    for (const QJsonValue &item : body.toArray()) {
        // Either the text or the example gets filled, not both; firstExample() tells the two kinds
        // apart by whether the example is set. An empty string is a valid entry and stays in the
        // list as an empty line.
        BodyItem b;
        if (item.isString()) {
            b.text = checkedText(item.toString(), where, QStringLiteral("eine Textzeile"));
            if (b.text.contains(QLatin1Char('\n')) || b.text.contains(QLatin1Char('\r')))
                fail(where, QStringLiteral("eine Textzeile enthält einen Zeilenumbruch"));
        } else if (item.isObject()) {
            b.example = readExample(item.toObject(), where);
        } else {
            fail(where, QStringLiteral("ein Eintrag von \"body\" ist weder Text noch Beispielfeld"));
        }
        items << b;
    }
    return items;
}

Page readPage(const QJsonValue &value, const QString &file, int index)
{
    // Until the id is known, messages can name the page only by its place in the list, counted
    // from 1: index 0 is "Seite Nr. 1".
    const QString at = QStringLiteral("%1, Seite Nr. %2 der Liste").arg(file).arg(index + 1);
    if (!value.isObject())
        fail(at, QStringLiteral("eine Seite muss ein Objekt sein"));
    const QJsonObject o = value.toObject();

    Page p;
    p.file = file;
    p.id = requireInt(o, QStringLiteral("id"), at);
    const QString where = QStringLiteral("%1, Seite %2").arg(file).arg(p.id);
    if (p.id <= 0)
        fail(where, QStringLiteral("die Seitennummer muss positiv sein"));
    // Checked after the id so that the message can name the page by its number.
    checkKeys(o,
              {"id", "category", "title", "signature", "template", "prev", "next", "nextCaption", "insert",
               "tooltips", "pos", "size", "okCaption", "body"},
              where);
    readHeading(o, where, p);
    readTemplate(o, where, p);
    readTooltips(o, where, p);
    readWindow(o, where, p);
    // A missing "body" arrives as an undefined value and is refused there as not being a list.
    p.body = readBody(o.value("body"), where);
    return p;
}

// ---- menus ----

struct MenuFile {
    QString file;
    QString menu;
    // Orders the files of one top menu. Gaps are fine, but two files of the same menu may not
    // share a number.
    int position = 0;
    // Caption of the category the entries go into; empty puts them directly into the top menu.
    QString under;
    // Kept as raw JSON, since the path that error messages need is known only when the top menu is
    // assembled.
    QJsonArray nodes;
};

// Reads menu entries and remembers which pages they open. One reader has to serve all top menus,
// because a page opened from one menu may not be opened again from another.
class MenuReader
{
public:
    explicit MenuReader(const QHash<int, const Page *> &pages) : m_pages(pages) {}

    // Calls itself for children and passes the grown path down: an entry "A" under "Befehle" reads
    // its own children with "Befehle > A". A fault deep in a menu is thus reported with its full
    // path.
    Node read(const QJsonValue &value, const QString &file, const QString &parentPath)
    {
        if (!value.isObject())
            fail(file + QStringLiteral(", unter ") + parentPath, QStringLiteral("ein Eintrag muss ein Objekt sein"));
        const QJsonObject o = value.toObject();
        const QString at = QStringLiteral("%1, unter %2").arg(file, parentPath);

        Node n;
        n.caption = requireString(o, "caption", at);
        const QString path = parentPath + QStringLiteral(" > ") + n.caption;
        const QString where = QStringLiteral("%1, \"%2\"").arg(file, path);
        checkKeys(o, {"caption", "children", "insert", "insertExample", "open", "mode"}, where);
        // Qt menus take "&" as the mark of a mnemonic, so such a caption would be shown
        // differently from how it is written.
        if (n.caption.contains(QLatin1Char('&')))
            fail(where, QStringLiteral("eine Beschriftung darf kein \"&\" enthalten"));

        // Each key present counts 1, so "insert" together with "open" gives 2 and is refused. A
        // count of 0 is allowed and leaves the entry with its default action.
        const int actions = int(o.contains("insert")) + int(o.contains("insertExample")) + int(o.contains("open"));
        if (o.contains("children")) {
            // Categories return from this block, so everything after it deals with entries without
            // children.
            if (actions > 0 || o.contains("mode"))
                fail(where, QStringLiteral("ein Eintrag mit Untereinträgen hat keine eigene Aktion"));
            if (!o.value("children").isArray())
                fail(where, QStringLiteral("\"children\" muss eine Liste sein"));
            for (const QJsonValue &child : o.value("children").toArray())
                n.children << read(child, file, path);
            // An empty list would turn the submenu into a plain item.
            if (n.children.isEmpty())
                fail(where, QStringLiteral("\"children\" ist leer"));
            return n;
        }
        if (actions > 1)
            fail(where, QStringLiteral("ein Eintrag hat höchstens eine Aktion"));
        // The reverse case, "open" without "mode", fails further down where the mode is required.
        if (o.contains("mode") && !o.contains("open"))
            fail(where, QStringLiteral("\"mode\" gehört zu \"open\""));

        if (o.contains("insert")) {
            n.action.kind = Action::Kind::Insert;
            n.action.snippet = noLineFeed(requireString(o, "insert", where), where, QStringLiteral("der Schnipsel"));
        } else if (o.contains("insertExample")) {
            // Resolved while loading: the entry gets a copy of the example's text and becomes an
            // ordinary insert action, with no reference to the page left in it.
            const int id = toInt(o.value("insertExample"), "insertExample", where);
            const Page *page = m_pages.value(id, nullptr);
            if (!page)
                fail(where, QStringLiteral("\"insertExample\" nennt die unbekannte Seite %1").arg(id));
            const ExampleBox *box = page->firstExample();
            if (!box)
                fail(where, QStringLiteral("Seite %1 hat kein Beispielfeld").arg(id));
            n.action.kind = Action::Kind::Insert;
            // The last line gets its \r as well: the lines "a" and "b" become "a\rb\r".
            for (const QString &line : box->lines)
                n.action.snippet += line + QLatin1Char('\r');
        } else if (o.contains("open")) {
            const int id = toInt(o.value("open"), "open", where);
            const QString mode = requireString(o, "mode", where);
            if (mode != "modal" && mode != "modeless")
                fail(where, QStringLiteral("\"mode\" ist \"modal\" oder \"modeless\", nicht \"%1\"").arg(mode));
            // The text pages have no entry in the page index and are let through by their number
            // alone.
            if (!m_pages.contains(id) && !kTextPages.contains(id))
                fail(where, QStringLiteral("öffnet die unbekannte Seite %1").arg(id));
            // A page belongs to one entry at most. The stored path lets the message name the entry
            // that came first.
            const auto seen = m_openedBy.constFind(id);
            if (seen != m_openedBy.constEnd())
                fail(where, QStringLiteral("Seite %1 wird schon von %2 geöffnet").arg(id).arg(*seen));
            m_openedBy.insert(id, QStringLiteral("\"%1\"").arg(path));
            n.action.kind = Action::Kind::Open;
            n.action.page = id;
            n.action.modal = mode == "modal";
        }
        return n;
    }

private:
    // A reference, not a copy: the index must outlive the reader.
    const QHash<int, const Page *> &m_pages;
    // Page id to the quoted path of the entry that opens it.
    QHash<int, QString> m_openedBy;
};

} // namespace

// These are the only menu names readMenuFile() accepts, and their order is the order in which
// fromFiles() builds the menus.
const QStringList &Catalogue::topMenuCaptions()
{
    static const QStringList captions = {QStringLiteral("Imports"), QStringLiteral("Events"),
                                         QStringLiteral("Event Variablen"), QStringLiteral("Befehle")};
    return captions;
}

// Null also for a known caption when no file filled that menu, because fromFiles() leaves such
// menus out.
const Node *Catalogue::topMenu(const QString &caption) const
{
    for (const Node &n : m_menus)
        if (n.caption == caption)
            return &n;
    return nullptr;
}

// A binary search, which relies on fromFiles() having sorted the pages by id. With the ids 3 and
// 7, a search for 5 lands on 7; the comparison afterwards turns that into null.
const Page *Catalogue::page(int id) const
{
    const auto it = std::lower_bound(m_pages.cbegin(), m_pages.cend(), id,
                                     [](const Page &p, int v) { return p.id < v; });
    return it != m_pages.cend() && it->id == id ? &*it : nullptr;
}

namespace {

// The pages of one page file, appended to `pages`; an id that another page
// has already taken is refused. `pageFile` records each id's file.
void readPageFile(const Document &doc, QList<Page> &pages, QHash<int, QString> &pageFile)
{
    checkKeys(doc.root, {"pages"}, doc.file);
    if (!doc.root.value("pages").isArray())
        fail(doc.file, QStringLiteral("\"pages\" muss eine Liste sein"));
    const QJsonArray list = doc.root.value("pages").toArray();
    for (int i = 0; i < list.size(); ++i) {
        Page p = readPage(list.at(i), doc.file, i);
        // Ids are recorded as they are read, so a repetition within the same file is found too;
        // the message then names that file twice.
        const auto dup = pageFile.constFind(p.id);
        if (dup != pageFile.constEnd())
            fail(doc.file, QStringLiteral("Seite %1 gibt es schon in %2").arg(p.id).arg(*dup));
        pageFile.insert(p.id, doc.file);
        pages << std::move(p);
    }
}

// Back and next links must name pages that exist; a name page's next button
// takes the next page's title unless the data gives its caption.
void resolveLinks(QList<Page> &pages, const QHash<int, const Page *> &byId)
{
    // Pages are changed in place only. Adding or removing one here would leave the index with
    // stale pointers.
    for (Page &p : pages) {
        const QString where = QStringLiteral("%1, Seite %2").arg(p.file).arg(p.id);
        if (p.prev && !byId.contains(p.prev))
            fail(where, QStringLiteral("der Zurück-Verweis nennt die fehlende Seite %1").arg(p.prev));
        if (p.next && !byId.contains(p.next))
            fail(where, QStringLiteral("der Weiter-Verweis nennt die fehlende Seite %1").arg(p.next));
        // The title of the next page is already final, so the order in which pages are handled
        // does not matter.
        if (p.layout == Page::Template::Name && p.next && p.nextCaption.isEmpty())
            p.nextCaption = byId.value(p.next)->title;
    }
}

// A menu file's head: which top menu, where in it and under which category.
MenuFile readMenuFile(const Document &doc)
{
    checkKeys(doc.root, {"menu", "position", "nodes", "under"}, doc.file);
    MenuFile m;
    m.file = doc.file;
    m.menu = requireString(doc.root, "menu", doc.file);
    // fromFiles() collects files by known captions only, so a file with a misspelt menu would
    // otherwise vanish without a message.
    if (!Catalogue::topMenuCaptions().contains(m.menu))
        fail(doc.file, QStringLiteral("unbekanntes Menü \"%1\"").arg(m.menu));
    m.position = requireInt(doc.root, "position", doc.file);
    // Leaving the key out and giving an empty text mean the same.
    if (doc.root.contains("under"))
        m.under = requireString(doc.root, "under", doc.file);
    if (!doc.root.value("nodes").isArray())
        fail(doc.file, QStringLiteral("\"nodes\" fehlt oder ist keine Liste"));
    m.nodes = doc.root.value("nodes").toArray();
    return m;
}

// One top menu from the files that fill it, in the order of their
// positions; a file "under" a category adds to that category of an earlier
// file.
Node assembleTopMenu(const QString &caption, QList<const MenuFile *> files, MenuReader &reader)
{
    // The list is the function's own copy, so sorting it leaves the caller's order alone.
    std::sort(files.begin(), files.end(),
              [](const MenuFile *a, const MenuFile *b) { return a->position < b->position; });
    // Sorting has put equal positions side by side, so comparing neighbours is enough: 10, 20, 20
    // fails at i = 2.
    for (int i = 1; i < files.size(); ++i)
        if (files[i]->position == files[i - 1]->position)
            fail(files[i]->file, QStringLiteral("\"position\" %1 hat schon %2").arg(files[i]->position).arg(files[i - 1]->file));

    Node top;
    top.caption = caption;
    for (const MenuFile *m : std::as_const(files)) {
        // Set anew for each file, since appending to the top menu can move its nodes and leave an
        // older pointer stale.
        QList<Node> *target = &top.children;
        QString path = caption;
        if (!m->under.isEmpty()) {
            // Looks only at the first level of what files with a lower position have added. A
            // plain entry of the same caption is passed over because it has no children.
            auto it = std::find_if(top.children.begin(), top.children.end(),
                                   [&](const Node &n) { return n.caption == m->under && !n.children.isEmpty(); });
            if (it == top.children.end())
                fail(m->file, QStringLiteral("\"under\": \"%1\" ist keine Kategorie von \"%2\" aus einer früheren Datei")
                                  .arg(m->under, caption));
            target = &it->children;
            // Entries added to a category are reported under its path, just as if they stood in
            // the file that created it.
            path += QStringLiteral(" > ") + m->under;
        }
        for (const QJsonValue &v : m->nodes)
            *target << reader.read(v, m->file, path);
    }
    return top;
}

} // namespace

Catalogue Catalogue::fromFiles(const QStringList &paths)
{
    Catalogue c;
    // Shared by all page files, so that an id taken in one is refused in the next.
    QHash<int, QString> pageFile;

    // Pages first: menu items refer to them by id.
    QList<Document> menuDocs;
    for (const QString &path : paths) {
        Document doc = readDocument(path);
        // A file with both keys is treated as a page file and then refused there, because "menu"
        // is not an allowed key in it.
        if (doc.root.contains("pages"))
            readPageFile(doc, c.m_pages, pageFile);
        else if (doc.root.contains("menu"))
            menuDocs << std::move(doc);
        else
            fail(doc.file, QStringLiteral("weder Menü- (\"menu\") noch Seitendatei (\"pages\")"));
    }
    // Has to happen before the index is built, since sorting moves the pages, and page() needs the
    // order for its search.
    std::sort(c.m_pages.begin(), c.m_pages.end(), [](const Page &a, const Page &b) { return a.id < b.id; });

    QHash<int, const Page *> byId;
    byId.reserve(c.m_pages.size());
    // The const view keeps the loop from detaching the list, so the addresses taken are those of
    // the stored pages.
    for (const Page &p : std::as_const(c.m_pages))
        byId.insert(p.id, &p);
    resolveLinks(c.m_pages, byId);

    QList<MenuFile> menuFiles;
    for (const Document &doc : std::as_const(menuDocs))
        menuFiles << readMenuFile(doc);

    MenuReader reader(byId);
    for (const QString &caption : topMenuCaptions()) {
        // Points into menuFiles, which is complete by now and no longer grows.
        QList<const MenuFile *> files;
        for (const MenuFile &m : std::as_const(menuFiles))
            if (m.menu == caption)
                files << &m;
        if (!files.isEmpty())
            c.m_menus << assembleTopMenu(caption, files, reader);
    }
    return c;
}

// Compares catalogue and window table in both directions: each page's id must be marked for
// description pages in the table, and each number marked so must have a page. fromFiles() does not
// call it.
void Catalogue::checkWindowNumbers() const
{
    static constexpr std::string_view use = "DescriptionPage";
    for (const Page &p : m_pages)
        if (windowtable::useOf(p.id) != use)
            fail(QStringLiteral("%1, Seite %2").arg(p.file).arg(p.id),
                 QStringLiteral("die Fenstertabelle (core/WindowTable.h) hat %1 nicht für Beschreibungsseiten; "
                                "frei sind %2 (die Zeile der Nummer wird dann \"DescriptionPage\")")
                     .arg(p.id)
                     .arg(windowtable::freeNumbersText()));
    // The text pages are not looked up here, so a number marked in the table needs a real page
    // even if it is one of them.
    for (const int id : windowtable::numbers(use))
        if (!page(id))
            fail(QStringLiteral("Fenstertabelle (core/WindowTable.h)"),
                 QStringLiteral("Nummer %1 ist eine Beschreibungsseite, die keine Datei beschreibt").arg(id));
}

// Makes control characters visible on one line. The backslash is doubled so that a real carriage
// return, shown as \r, differs from a typed backslash followed by r, shown as \\r.
QString escaped(const QString &text)
{
    QString out;
    // The 8 extra places only spare a reallocation when there are few escapes; the string still
    // grows if there are more.
    out.reserve(text.size() + 8);
    for (const QChar ch : text) {
        switch (ch.unicode()) {
        case '\r': out += QLatin1String("\\r"); break;
        case '\n': out += QLatin1String("\\n"); break;
        case '\t': out += QLatin1String("\\t"); break;
        case '\\': out += QLatin1String("\\\\"); break;
        default: out += ch;
        }
    }
    return out;
}

} // namespace catalogue
