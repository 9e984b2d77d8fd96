#include "catalogue/Vocabulary.h"

#include "catalogue/Catalogue.h"
#include "core/Cp1252.h"
#include "core/Failure.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <algorithm>

namespace catalogue {
namespace {

[[noreturn]] void fail(const QString &what)
{
    throw Failure(QStringLiteral("Vokabeldaten fehlerhaft: %1").arg(what));
}

QString checkedLine(const QJsonValue &v, const QString &where)
{
    if (!v.isString())
        fail(QStringLiteral("%1 ist kein Text").arg(where));
    const QString text = v.toString();
    if (cp1252::firstUnencodable(text) >= 0)
        fail(QStringLiteral("%1 enthält ein Zeichen außerhalb von Windows-1252").arg(where));
    if (text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r')))
        fail(QStringLiteral("%1 enthält einen Zeilenumbruch").arg(where));
    return text;
}

QStringList stringList(const QJsonValue &v, const QString &where)
{
    if (!v.isArray())
        fail(QStringLiteral("%1 muss eine Liste sein").arg(where));
    QStringList out;
    for (const QJsonValue &item : v.toArray())
        out << checkedLine(item, where);
    return out;
}

void sortNames(QStringList &names)
{
    std::sort(names.begin(), names.end(), [](const QString &a, const QString &b) {
        const int c = a.compare(b, Qt::CaseInsensitive);
        return c != 0 ? c < 0 : a < b;
    });
    names.erase(std::unique(names.begin(), names.end()), names.end());
}

// The first sentence of a page's explanation: the line after "Erklärung:",
// or the first text line of a page without that heading.
QString summaryOf(const Page *page)
{
    if (!page)
        return {};
    QString first;
    bool afterHeading = false;
    for (const BodyItem &item : page->body) {
        if (item.example || item.text.trimmed().isEmpty())
            continue;
        if (afterHeading)
            return item.text.trimmed();
        if (item.text.trimmed() == QStringLiteral("Erklärung:"))
            afterHeading = true;
        else if (first.isEmpty())
            first = item.text.trimmed();
    }
    return first;
}

QString callName(const QString &signature)
{
    return signature.left(signature.indexOf(QLatin1Char('(')));
}

QString moduleOf(const QString &dotted)
{
    return dotted.section(QLatin1Char('.'), 0, 0);
}

PageLink linkOf(const Node &entry)
{
    for (const Node &child : entry.children)
        if (child.action.kind == Action::Kind::Open)
            return {child.action.page, child.action.modal};
    return {};
}

bool isEntry(const Node &n)
{
    return !n.children.isEmpty()
           && std::all_of(n.children.cbegin(), n.children.cend(), [](const Node &c) { return c.children.isEmpty(); });
}

template <typename F> void forEachEntry(const Node &n, const F &f)
{
    if (isEntry(n)) {
        f(n);
        return;
    }
    for (const Node &child : n.children)
        forEachEntry(child, f);
}

const QRegularExpression &keyPattern()
{
    static const QRegularExpression re(QStringLiteral("ev\\[(['\"])([^'\"]+)\\1\\]"));
    return re;
}

} // namespace

int editDistance(const QString &a, const QString &b, int limit)
{
    const int n = int(a.size()), m = int(b.size());
    if (std::abs(n - m) > limit)
        return limit + 1;
    // Three rows of the optimal-string-alignment table.
    QList<int> before(m + 1), prev(m + 1), cur(m + 1);
    for (int j = 0; j <= m; ++j)
        prev[j] = j;
    for (int i = 1; i <= n; ++i) {
        cur[0] = i;
        int rowMin = cur[0];
        for (int j = 1; j <= m; ++j) {
            const int cost = a.at(i - 1) == b.at(j - 1) ? 0 : 1;
            int d = std::min({prev[j] + 1, cur[j - 1] + 1, prev[j - 1] + cost});
            if (i > 1 && j > 1 && a.at(i - 1) == b.at(j - 2) && a.at(i - 2) == b.at(j - 1))
                d = std::min(d, before[j - 2] + 1);
            cur[j] = d;
            rowMin = std::min(rowMin, d);
        }
        if (rowMin > limit)
            return limit + 1;
        std::swap(before, prev);
        std::swap(prev, cur);
    }
    return prev[m];
}

QString nearMiss(const QString &word, const QStringList &candidates)
{
    // Short names lie close to many others; allow them only one slip.
    const int limit = word.size() <= 4 ? 1 : 2;
    QString best;
    int bestDistance = limit + 1;
    for (const QString &c : candidates) {
        const int d = editDistance(word, c, limit);
        if (d == 0)
            return {};
        if (d < bestDistance) {
            bestDistance = d;
            best = c;
        }
    }
    return best;
}

bool Vocabulary::eventHasKey(const QString &event, const QString &key) const
{
    if (m_everyEventKeys.contains(key))
        return true;
    const auto it = m_judgedKeys.constFind(event);
    return it != m_judgedKeys.constEnd() && it->contains(key);
}

QStringList Vocabulary::judgedKeys(const QString &event) const
{
    const QSet<QString> keys = m_judgedKeys.value(event);
    QStringList out(keys.cbegin(), keys.cend());
    out.sort();
    return out;
}

const Callable *Vocabulary::callable(const QString &name) const
{
    const auto it = m_callableIndex.constFind(name);
    return it == m_callableIndex.constEnd() ? nullptr : &m_callables.at(*it);
}

PageLink Vocabulary::pageFor(const QString &word) const
{
    return m_pages.value(word);
}

void Vocabulary::addCallable(const Callable &c)
{
    m_callableIndex.insert(c.name, int(m_callables.size()));
    m_callables << c;
    if (c.link.page && !m_pages.contains(c.name))
        m_pages.insert(c.name, c.link);
}

Vocabulary Vocabulary::build(const Catalogue &catalogue, const QByteArray &extrasJson)
{
    Vocabulary v;

    // Imports: the module names, and each module's page.
    if (const Node *imports = catalogue.topMenu(QStringLiteral("Imports"))) {
        for (const Node &entry : imports->children) {
            for (const Node &child : entry.children) {
                if (child.action.kind != Action::Kind::Insert)
                    continue;
                const QString module = child.action.snippet.trimmed().mid(QStringLiteral("import ").size()).trimmed();
                if (module.isEmpty() || v.m_imports.contains(module))
                    continue;
                v.m_imports << module;
                v.m_pages.insert(module, linkOf(entry));
            }
        }
    }
    sortNames(v.m_imports);
    QSet<QString> modules(v.m_imports.cbegin(), v.m_imports.cend());

    // Events: handler names and pages. "Load" and "Unload" stand for load()
    // and unload(), which are no events.
    QStringList eventOrder;
    if (const Node *events = catalogue.topMenu(QStringLiteral("Events"))) {
        forEachEntry(*events, [&](const Node &entry) {
            if (entry.caption == QStringLiteral("Load") || entry.caption == QStringLiteral("Unload")) {
                v.m_handlers << entry.caption.toLower();
                v.m_pages.insert(entry.caption.toLower(), linkOf(entry));
                return;
            }
            v.m_handlers << entry.caption;
            v.m_events.insert(entry.caption);
            eventOrder << entry.caption;
            v.m_pages.insert(entry.caption, linkOf(entry));
        });
    }

    // Event variables, per event submenu, in menu order.
    QHash<QString, int> keyCount;
    if (const Node *vars = catalogue.topMenu(QStringLiteral("Event Variablen"))) {
        for (const Node &category : vars->children) {
            for (const Node &event : category.children) {
                if (event.children.isEmpty())
                    continue;
                QStringList keys;
                bool hasKeyEntries = false;
                for (const Node &entry : event.children) {
                    for (const Node &item : entry.children) {
                        const QRegularExpressionMatch m = keyPattern().match(item.action.snippet);
                        if (item.action.kind != Action::Kind::Insert || !m.hasMatch())
                            continue;
                        hasKeyEntries = true;
                        if (!keys.contains(m.captured(2)))
                            keys << m.captured(2);
                    }
                }
                if (!v.m_events.contains(event.caption)) {
                    v.m_events.insert(event.caption);
                    eventOrder << event.caption;
                }
                if (!hasKeyEntries)
                    continue; // an information item only: nothing is known
                v.m_menuKeys.insert(event.caption, keys);
                v.m_judgedKeys.insert(event.caption, QSet<QString>(keys.cbegin(), keys.cend()));
                for (const QString &k : std::as_const(keys))
                    ++keyCount[k];
            }
        }
    }
    for (auto it = keyCount.cbegin(); it != keyCount.cend(); ++it)
        if (it.value() >= 3)
            v.m_commonKeys << it.key();
    std::sort(v.m_commonKeys.begin(), v.m_commonKeys.end(), [&](const QString &a, const QString &b) {
        const int ca = keyCount.value(a), cb = keyCount.value(b);
        return ca != cb ? ca > cb : a < b;
    });

    // Commands and library functions of "Befehle".
    QHash<QString, QStringList> catalogueMembers;
    if (const Node *befehle = catalogue.topMenu(QStringLiteral("Befehle"))) {
        forEachEntry(*befehle, [&](const Node &entry) {
            Callable c;
            c.link = linkOf(entry);
            const Page *page = c.link.page ? catalogue.page(c.link.page) : nullptr;
            // Captions are menu texts ("es.event fire", "player.isOnline()");
            // the name is what a script calls.
            QString caption = entry.caption.section(QLatin1Char(' '), 0, 0);
            if (caption.endsWith(QStringLiteral("()")))
                caption.chop(2);
            c.name = caption;
            if (page && !page->signature.isEmpty()) {
                c.signature = page->signature;
                // The page knows the real spelling (es.ForceServerCommand).
                if (moduleOf(callName(c.signature)) == moduleOf(caption))
                    c.name = callName(c.signature);
            }
            c.summary = summaryOf(page);
            if (v.m_callableIndex.contains(c.name))
                return; // a second entry of the same name (es.event, meinpopup.*)
            v.addCallable(c);
            if (c.name != caption && !v.m_callableIndex.contains(caption)) {
                v.m_callableIndex.insert(caption, int(v.m_callables.size() - 1));
                if (c.link.page)
                    v.m_pages.insert(caption, c.link);
            }
            const QString module = moduleOf(c.name);
            if (module == QStringLiteral("es") || modules.contains(module))
                catalogueMembers[module] << c.name.mid(module.size() + 1);
        });
    }

    // The data file.
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(extrasJson, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        fail(QStringLiteral("kein gültiges JSON-Objekt (%1)").arg(error.errorString()));
    const QJsonObject root = doc.object();
    static const QSet<QString> rootKeys = {"vocabulary", "functions", "knownNames", "eventKeys",
                                           "openEvents", "userKeys", "attackerKeys", "everyEventKeys"};
    for (auto it = root.begin(); it != root.end(); ++it)
        if (!rootKeys.contains(it.key()))
            fail(QStringLiteral("unbekannter Schlüssel \"%1\"").arg(it.key()));
    if (root.value("vocabulary").toInt() != 1)
        fail(QStringLiteral("\"vocabulary\" muss 1 sein"));

    QHash<QString, QStringList> extraMembers;
    auto checkedName = [&](const QString &name, const QString &where) {
        static const QRegularExpression dotted(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*(\\.[A-Za-z_][A-Za-z0-9_]*)+$"));
        if (!dotted.match(name).hasMatch())
            fail(QStringLiteral("%1: \"%2\" ist kein Name der Form modul.name").arg(where, name));
        const QString module = moduleOf(name);
        if (module != QStringLiteral("es") && !modules.contains(module))
            fail(QStringLiteral("%1: das Modul von \"%2\" steht nicht unter \"Imports\"").arg(where, name));
        if (v.m_callableIndex.contains(name))
            fail(QStringLiteral("%1: \"%2\" steht schon in den Menüs").arg(where, name));
        return name;
    };
    const QJsonValue functions = root.value("functions");
    if (!functions.isArray())
        fail(QStringLiteral("\"functions\" fehlt oder ist keine Liste"));
    for (const QJsonValue &f : functions.toArray()) {
        const QJsonObject o = f.toObject();
        for (auto it = o.begin(); it != o.end(); ++it)
            if (it.key() != "name" && it.key() != "signature" && it.key() != "text")
                fail(QStringLiteral("unbekannter Schlüssel \"%1\" in \"functions\"").arg(it.key()));
        Callable c;
        c.name = checkedName(checkedLine(o.value("name"), QStringLiteral("\"name\"")), QStringLiteral("functions"));
        if (o.contains("signature")) {
            c.signature = checkedLine(o.value("signature"), QStringLiteral("\"signature\""));
            if (!c.signature.startsWith(c.name + QLatin1Char('(')) || !c.signature.endsWith(QLatin1Char(')')))
                fail(QStringLiteral("die Signatur \"%1\" muss mit \"%2(\" beginnen und mit \")\" enden").arg(c.signature, c.name));
        }
        if (o.contains("text"))
            c.summary = checkedLine(o.value("text"), QStringLiteral("\"text\""));
        v.addCallable(c);
        extraMembers[moduleOf(c.name)] << c.name.mid(moduleOf(c.name).size() + 1);
    }
    for (auto it = catalogueMembers.begin(); it != catalogueMembers.end(); ++it)
        sortNames(*it);
    for (auto it = extraMembers.begin(); it != extraMembers.end(); ++it)
        sortNames(*it);
    for (const QString &module : catalogueMembers.keys() + extraMembers.keys()) {
        if (v.m_members.contains(module))
            continue;
        v.m_members.insert(module, catalogueMembers.value(module) + extraMembers.value(module));
    }

    // Every name under "es.", to tell a slip from a name the lists lack.
    QStringList esNames = v.m_members.value(QStringLiteral("es"));
    for (const QString &name : stringList(root.value("knownNames"), QStringLiteral("\"knownNames\""))) {
        checkedName(name, QStringLiteral("knownNames"));
        if (moduleOf(name) == QStringLiteral("es"))
            esNames << name.mid(3);
    }
    for (const QString &relative : std::as_const(esNames)) {
        v.m_esNames.insert(relative);
        const QString top = relative.section(QLatin1Char('.'), 0, 0);
        v.m_esNames.insert(top);
        if (!v.m_esTop.contains(top))
            v.m_esTop << top;
        if (relative.contains(QLatin1Char('.'))) {
            QStringList &members = v.m_esNamespaces[top];
            const QString member = relative.section(QLatin1Char('.'), 1, 1);
            if (!members.contains(member))
                members << member;
        }
    }

    // Event keys beyond the menu, and which events can be judged.
    const QJsonValue eventKeys = root.value("eventKeys");
    if (!eventKeys.isObject())
        fail(QStringLiteral("\"eventKeys\" fehlt oder ist kein Objekt"));
    const QJsonObject ek = eventKeys.toObject();
    for (auto it = ek.begin(); it != ek.end(); ++it) {
        if (!v.m_events.contains(it.key()))
            fail(QStringLiteral("\"eventKeys\": das Event \"%1\" kennen die Menüs nicht").arg(it.key()));
        const QStringList keys = stringList(it.value(), QStringLiteral("\"eventKeys\""));
        QStringList &listed = v.m_menuKeys[it.key()];
        QSet<QString> &judged = v.m_judgedKeys[it.key()];
        for (const QString &k : keys) {
            if (!listed.contains(k))
                listed << k;
            judged.insert(k);
        }
    }
    for (const QString &open : stringList(root.value("openEvents"), QStringLiteral("\"openEvents\""))) {
        if (!v.m_events.contains(open))
            fail(QStringLiteral("\"openEvents\": das Event \"%1\" kennen die Menüs nicht").arg(open));
        v.m_judgedKeys.remove(open);
    }
    const QStringList userKeys = stringList(root.value("userKeys"), QStringLiteral("\"userKeys\""));
    const QStringList attackerKeys = stringList(root.value("attackerKeys"), QStringLiteral("\"attackerKeys\""));
    const QStringList every = stringList(root.value("everyEventKeys"), QStringLiteral("\"everyEventKeys\""));
    v.m_everyEventKeys = QSet<QString>(every.cbegin(), every.cend());
    for (auto it = v.m_judgedKeys.begin(); it != v.m_judgedKeys.end(); ++it) {
        if (it->contains(QStringLiteral("userid")))
            for (const QString &k : userKeys)
                it->insert(k);
        if (it->contains(QStringLiteral("attacker")))
            for (const QString &k : attackerKeys)
                it->insert(k);
    }
    for (const QString &event : std::as_const(eventOrder))
        for (const QString &key : v.m_judgedKeys.value(event))
            v.m_eventsByKey[key] << event;
    v.m_eventList = eventOrder;
    for (auto it = v.m_eventsByKey.begin(); it != v.m_eventsByKey.end(); ++it)
        std::sort(it->begin(), it->end(), [&](const QString &a, const QString &b) {
            return eventOrder.indexOf(a) < eventOrder.indexOf(b);
        });
    return v;
}

} // namespace catalogue
