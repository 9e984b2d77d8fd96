/*
 * Turns the JSON data of the error pages into checked records and throws at the first thing wrong,
 * so a caller gets the whole list or nothing. Each object goes through the same order of checks:
 * its page number, then repeated pages, then unknown fields, and last the texts and code lines
 * while the record is put together.
 */
#include "textpages/ErrorPageContent.h"

#include "core/Cp1252.h"
#include "core/Failure.h"
#include "core/JsonList.h"
#include "core/WindowTable.h"

#include <QJsonArray>
#include <QJsonObject>

QList<ErrorPageContent> errorPagesFrom(const QByteArray &json, const QString &file)
{
    const QJsonArray list = jsonListIn(json, file, "errorPages");

    QList<ErrorPageContent> out;
    for (const QJsonValue &value : list) {
        const QJsonObject o = value.toObject();
        // A missing or non-numeric page becomes -1, and the messages then name that number.
        const int page = o.value(QLatin1String("page")).toInt(-1);
        const QString where = QStringLiteral("%1, Seite %2").arg(file).arg(page);
        // Throws, so the checks below need no else branch: code after a failed one is not reached.
        auto fail = [&](const QString &what) { throw Failure(QStringLiteral("%1: %2").arg(where, what)); };
        // The pages "Fehlercodes" opens: the window table sets numbers aside for them.
        if (windowtable::useOf(page) != "ErrorPage")
            fail(QStringLiteral("die Fenstertabelle (core/WindowTable.h) hat %1 nicht für Fehlerseiten; frei sind %2")
                     .arg(page)
                     .arg(windowtable::freeNumbersText()));
        for (const ErrorPageContent &other : std::as_const(out)) {
            if (other.page == page)
                fail(QStringLiteral("die Seite gibt es zweimal"));
        }
        for (const QString &key : o.keys()) {
            static const QStringList known = {"page", "menuCaption", "message", "meaning", "wrong", "right"};
            if (!known.contains(key))
                fail(QStringLiteral("\"%1\" ist kein bekanntes Feld").arg(key));
        }
        // A value of another type, such as a number, reads as an empty string and is reported as
        // missing.
        auto text = [&](const char *key) {
            const QString s = o.value(QLatin1String(key)).toString();
            if (s.isEmpty())
                fail(QStringLiteral("\"%1\" fehlt oder ist leer").arg(QLatin1String(key)));
            if (cp1252::firstUnencodable(s) >= 0)
                fail(QStringLiteral("\"%1\" enthält ein Zeichen außerhalb von Windows-1252").arg(QLatin1String(key)));
            return s;
        };
        auto lines = [&](const char *key) {
            QStringList out;
            for (const QJsonValue &line : o.value(QLatin1String(key)).toArray()) {
                if (!line.isString() || cp1252::firstUnencodable(line.toString()) >= 0)
                    fail(QStringLiteral("\"%1\" enthält etwas anderes als Zeilen in Windows-1252").arg(QLatin1String(key)));
                out << line.toString();
            }
            // A single string in place of a list gives an empty array and ends here. Empty strings
            // inside a list pass and stay as blank lines.
            if (out.isEmpty())
                fail(QStringLiteral("\"%1\" fehlt oder ist leer").arg(QLatin1String(key)));
            return out;
        };
        // Braces are evaluated from left to right: with both "menuCaption" and "message" bad, the
        // first is reported. The order must match the struct's fields.
        out.append({page, text("menuCaption"), text("message"), text("meaning"), lines("wrong"), lines("right")});
    }
    return out;
}
