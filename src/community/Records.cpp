/*
 * Turns the JSON bytes of the two data files into checked Contributor and AddonRecord values and
 * matches window numbers to them. contributorsFrom and addonsFrom walk the list they get from
 * jsonListIn, wrap each object in a Fields reader that knows its place in the file, and copy it
 * field by field. The first problem throws Failure, so a caller gets the whole list or nothing.
 * Addon pages are built on the way, either read as written or composed from shared steps.
 * windowsOf works on finished lists, because it needs to know which records have a mailbox or a
 * page.
 */
#include "community/Records.h"

#include "core/Cp1252.h"
#include "core/Failure.h"
#include "core/JsonList.h"
#include "core/WindowTable.h"

#include <QJsonArray>
#include <QJsonObject>

namespace records {
namespace {

// Reads the fields of one JSON object and says where a field is wrong.
class Fields
{
public:
    Fields(const QJsonObject &object, QString where) : m_object(object), m_where(std::move(where)) {}

    // An optional field may be missing or empty, and both give an empty string; a required one
    // must be there and hold something. A JSON null is not a missing field: it fails the type
    // check even when the field is optional.
    QString text(const char *key, bool required = true) const
    {
        const QJsonValue v = m_object.value(QLatin1String(key));
        if (v.isUndefined() && !required)
            return {};
        if (!v.isString())
            fail(key, QStringLiteral("ist kein Text"));
        const QString s = v.toString();
        if (required && s.isEmpty())
            fail(key, QStringLiteral("ist leer"));
        // The index of the first character that cannot be encoded, negative if there is none. The
        // message pads its code to four hex digits, so "ł" is reported as U+0142 and not as U+142.
        const qsizetype bad = cp1252::firstUnencodable(s);
        if (bad >= 0)
            fail(key, QStringLiteral("enthält ein Zeichen außerhalb von Windows-1252 (U+%1)")
                          .arg(s.at(bad).unicode(), 4, 16, QLatin1Char('0')));
        return s;
    }
    // Empty strings are kept as blank lines. `required` asks only for at least one element, so
    // [""] passes where [] fails.
    QStringList lines(const char *key, bool required = true) const
    {
        const QJsonValue v = m_object.value(QLatin1String(key));
        if (v.isUndefined() && !required)
            return {};
        if (!v.isArray())
            fail(key, QStringLiteral("ist keine Liste von Zeilen"));
        QStringList out;
        for (const QJsonValue &line : v.toArray()) {
            // A line break inside an element would turn one line into two once the list is joined
            // with line breaks, as descriptionPage does with its text.
            if (!line.isString() || line.toString().contains(QLatin1Char('\n')))
                fail(key, QStringLiteral("enthält etwas anderes als Zeilen"));
            if (cp1252::firstUnencodable(line.toString()) >= 0)
                fail(key, QStringLiteral("enthält ein Zeichen außerhalb von Windows-1252"));
            out << line.toString();
        }
        if (required && out.isEmpty())
            fail(key, QStringLiteral("ist leer"));
        return out;
    }
    // Only real JSON booleans count: 1 or "true" in quotes fails instead of being converted. The
    // default applies only when the key is missing.
    bool flag(const char *key, bool byDefault) const
    {
        const QJsonValue v = m_object.value(QLatin1String(key));
        if (v.isUndefined())
            return byDefault;
        if (!v.isBool())
            fail(key, QStringLiteral("ist nicht true oder false"));
        return v.toBool();
    }
    // nullopt means that the key is missing, which addonsFrom takes as the sign to read the
    // message instead. A value of another type, null included, fails.
    std::optional<QJsonObject> object(const char *key) const
    {
        const QJsonValue v = m_object.value(QLatin1String(key));
        if (v.isUndefined())
            return std::nullopt;
        if (!v.isObject())
            fail(key, QStringLiteral("ist kein Objekt"));
        return v.toObject();
    }
    bool has(const char *key) const { return m_object.contains(QLatin1String(key)); }
    // Every key must be one of `known`: a misspelt key would be ignored silently.
    void onlyKnown(std::initializer_list<const char *> known) const
    {
        // Looks at this object's own keys only; a nested object needs a Fields and an onlyKnown
        // call of its own.
        for (const QString &key : m_object.keys()) {
            if (std::none_of(known.begin(), known.end(), [&](const char *k) { return key == QLatin1String(k); }))
                fail(key.toUtf8().constData(), QStringLiteral("ist kein bekanntes Feld"));
        }
    }
    // Never returns, so the readers above can go on to convert a value right after its check. The
    // three-argument arg() fills all places in one pass, so a "%2" inside a record's name is not
    // taken for a placeholder.
    [[noreturn]] void fail(const char *key, const QString &what) const
    {
        throw Failure(QStringLiteral("%1, \"%2\": %3").arg(m_where, QLatin1String(key), what));
    }
    const QString &where() const { return m_where; }

private:
    QJsonObject m_object;
    QString m_where;
};

// The record's name is not known yet, so the message counts entries instead, from 1: index 0 is
// "Eintrag 1".
QJsonObject entry(const QJsonValue &value, const QString &file, qsizetype index)
{
    if (!value.isObject())
        throw Failure(QStringLiteral("%1, Eintrag %2: kein Objekt").arg(file).arg(index + 1));
    return value.toObject();
}

// An archive or local name is a plain file name: downloads land in the
// folder the user chose and nowhere else.
QString fileName(const Fields &f, const char *key)
{
    // text() has already refused a missing or empty name. The test for a leading dot covers "."
    // and ".." as well as hidden files.
    const QString name = f.text(key);
    if (name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) || name.startsWith(QLatin1Char('.')))
        f.fail(key, QStringLiteral("ist kein einfacher Dateiname"));
    return name;
}

// Reads a page that the data spells out in full. Only the title and the lines are required; the
// nested reader extends `where`, so a failure names both the addon and its description.
AddonPageData descriptionPage(const QJsonObject &o, const QString &where)
{
    const Fields f(o, where + QStringLiteral(", Beschreibung"));
    f.onlyKnown({"title", "lines", "text", "code", "loadCommand", "okButton"});
    AddonPageData page;
    page.title = f.text("title");
    page.lines = f.lines("lines");
    page.text = f.lines("text", false).join(QLatin1Char('\n'));
    page.code = f.flag("code", false);
    page.loadCommand = f.text("loadCommand", false);
    page.okButton = f.flag("okButton", false);
    return page;
}

// The result runs parallel to `hasWindow`, one number for each record. With the numbers 21 and 22
// and the flags true, false, true it is 21, 0, 22.
QList<int> assign(std::string_view use, const QList<bool> &hasWindow, const QString &what)
{
    const QList<int> numbers = windowtable::numbers(use);
    // Equal counts keep numbers.at(next++) in range below and leave no number of the table unused.
    if (numbers.size() != hasWindow.count(true))
        throw Failure(QStringLiteral("Die Fenstertabelle (core/WindowTable.h) hat %1 Nummern \"%2\", "
                                     "aber %3 %4 brauchen ein solches Fenster")
                          .arg(numbers.size())
                          .arg(QString::fromLatin1(use.data(), qsizetype(use.size())))
                          .arg(hasWindow.count(true))
                          .arg(what));
    QList<int> out;
    qsizetype next = 0;
    for (const bool has : hasWindow)
        out << (has ? numbers.at(next++) : 0);
    return out;
}

} // namespace

// Collects one yes/no list for each kind of window in record order, so position i of a result
// belongs to record i. Reordering the records therefore moves the window numbers to other records.
RecordWindows windowsOf(const QList<Contributor> &contributors, const QList<AddonRecord> &addons)
{
    QList<bool> all, mailbox, description, installation;
    for (const Contributor &person : contributors) {
        all << true;
        mailbox << !person.mailbox.isEmpty();
    }
    for (const AddonRecord &addon : addons) {
        description << addon.descriptionPage.has_value();
        installation << addon.installationPage.has_value();
    }
    const QString people = QStringLiteral("Mitwirkende");
    const QString addonRecords = QStringLiteral("Addons");
    // The braces fill RecordWindows in the order its members are declared. All four are
    // QList<int>, so two swapped calls would still compile.
    return {assign("Profile", all, people), assign("Contact", mailbox, people),
            assign("AddonDescription", description, addonRecords),
            assign("AddonInstallation", installation, addonRecords)};
}

// Two fixed steps come first, then the addon's own from number 3, then two closing steps. With two
// own steps these are 3 and 4, the autoexec entry is 5 and the restart 6; without own steps the
// closing ones are 3 and 4.
AddonPageData installationPage(const QString &name, const QString &folder, const QString &archive,
                               const QStringList &ownSteps, bool okButton)
{
    AddonPageData page;
    page.title = name + QStringLiteral(" - Installation");
    page.lines = QStringList{
        QStringLiteral("So kommt das Addon auf deinen Server:"),
        QStringLiteral("Die Schritte stehen unten, der Befehl zum Laden ganz unten."),
    };
    QStringList steps = {
        QStringLiteral("1. Entpacke %1 auf deinem PC.").arg(archive),
        QStringLiteral("2. Lade den Ordner \"%1\" per FTP in den Ordner").arg(folder),
        QStringLiteral("   cstrike/addons/eventscripts/ deines Servers hoch. Danach muss dort"),
        QStringLiteral("   cstrike/addons/eventscripts/%1/%1.py liegen.").arg(folder),
    };
    // A step's continuation lines start with a blank and get no number.
    int number = 3;
    // The number is filled in before the step's text, so a "%1" within the text stays as it is. A
    // continuation line is added unchanged and does not use up a number.
    for (const QString &step : ownSteps) {
        if (step.startsWith(QLatin1Char(' ')))
            steps << step;
        else
            steps << QStringLiteral("%1. %2").arg(number++).arg(step);
    }
    // After the loop `number` is the first free one. It is not advanced here, which is why the
    // last step uses number + 1.
    steps << QStringLiteral("%1. Trage in cstrike/cfg/autoexec.cfg die Zeile \"es_load %2\" ein,")
                 .arg(number)
                 .arg(folder)
          << QStringLiteral("   damit das Addon bei jedem Serverstart geladen wird.")
          << QStringLiteral("%1. Starte den Server neu oder gib den Befehl unten einmal in der").arg(number + 1)
          << QStringLiteral("   Server-Konsole ein (über RCON: rcon es_load %1).").arg(folder);
    page.text = steps.join(QLatin1Char('\n'));
    page.loadCommand = QStringLiteral("es_load ") + folder;
    page.okButton = okButton;
    return page;
}

QList<Contributor> contributorsFrom(const QByteArray &json, const QString &file)
{
    QList<Contributor> out;
    const QJsonArray list = jsonListIn(json, file, "contributors");
    for (qsizetype i = 0; i < list.size(); ++i) {
        const QJsonObject o = entry(list.at(i), file, i);
        // The name is read here without a check, only to label messages, so that an unknown key
        // can already be reported with it. If it is missing or no string, the label shows empty
        // quotes until text("userName") fails.
        const Fields f(o, QStringLiteral("%1, \"%2\"").arg(file, o.value(QLatin1String("userName")).toString()));
        f.onlyKnown({"userName", "picture", "age", "residence", "interests", "contribution", "icq", "aboutHeading",
                     "about", "mailbox", "addressVisible", "modal"});
        Contributor c;
        c.userName = f.text("userName");
        if (f.has("picture")) {
            // A missing key leaves the colour invalid, which means no picture. A key that is
            // present must therefore give a valid colour, or a typing error would look like a
            // record without a picture.
            c.picture = QColor(f.text("picture"));
            if (!c.picture.isValid())
                f.fail("picture", QStringLiteral("ist keine Farbe (#rrggbb)"));
        }
        c.age = f.text("age", false);
        c.residence = f.text("residence", false);
        c.interests = f.text("interests", false);
        c.contribution = f.text("contribution", false);
        c.icq = f.text("icq", false);
        c.aboutHeading = f.text("aboutHeading", false);
        c.about = f.lines("about", false);
        // True when exactly one of the two is empty: a heading without text or a text without
        // heading. Both missing is fine.
        if (c.about.isEmpty() != c.aboutHeading.isEmpty())
            f.fail("about", QStringLiteral("und \"aboutHeading\" gibt es nur zusammen"));
        c.mailbox = f.text("mailbox", false);
        c.addressVisible = f.flag("addressVisible", true);
        c.modal = f.flag("modal", true);
        // Compares with the records accepted so far, so the later of two equal names is the one
        // reported. as_const keeps the loop from detaching the list.
        for (const Contributor &other : std::as_const(out)) {
            if (other.userName == c.userName)
                f.fail("userName", QStringLiteral("gibt es zweimal"));
        }
        out << c;
    }
    return out;
}

QList<AddonRecord> addonsFrom(const QByteArray &json, const QString &file)
{
    QList<AddonRecord> out;
    const QJsonArray list = jsonListIn(json, file, "addons");
    for (qsizetype i = 0; i < list.size(); ++i) {
        const QJsonObject o = entry(list.at(i), file, i);
        const Fields f(o, QStringLiteral("%1, \"%2\"").arg(file, o.value(QLatin1String("name")).toString()));
        f.onlyKnown({"name", "archive", "localName", "downloadCaption", "installationCaption", "description",
                     "descriptionMessage", "installation", "installationMessage"});
        AddonRecord a;
        a.name = f.text("name");
        a.archive = fileName(f, "archive");
        a.localName = fileName(f, "localName");
        // Read only when present, so that the default caption of AddonRecord survives. An empty
        // caption is refused, not taken as the default.
        if (f.has("downloadCaption"))
            a.downloadCaption = f.text("downloadCaption");
        if (f.has("installationCaption"))
            a.installationCaption = f.text("installationCaption");

        // Each of the two items shows a page or a message, never both.
        if (f.has("description") == f.has("descriptionMessage"))
            f.fail("description", QStringLiteral("oder \"descriptionMessage\": genau eins von beiden"));
        // Exactly one of the two keys exists at this point, so without a page the message must be
        // there, and text() can require it.
        if (const auto page = f.object("description"))
            a.descriptionPage = descriptionPage(*page, f.where());
        else
            a.descriptionMessage = f.text("descriptionMessage");
        if (f.has("installation") == f.has("installationMessage"))
            f.fail("installation", QStringLiteral("oder \"installationMessage\": genau eins von beiden"));
        if (const auto steps = f.object("installation")) {
            const Fields s(*steps, f.where() + QStringLiteral(", Installation"));
            s.onlyKnown({"folder", "steps", "okButton"});
            const QString folder = fileName(s, "folder");
            // The steps name the file as it is called on the user's disk after the download, hence
            // localName and not archive.
            a.installationPage = installationPage(a.name, folder, a.localName, s.lines("steps", false),
                                                  s.flag("okButton", false));
        } else {
            a.installationMessage = f.text("installationMessage");
        }
        // Names are compared exactly, so two that differ only in case both pass.
        for (const AddonRecord &other : std::as_const(out)) {
            if (other.name == a.name)
                f.fail("name", QStringLiteral("gibt es zweimal"));
        }
        out << a;
    }
    return out;
}

} // namespace records
