// The makers' addon collection: what each addon does and how a server admin
// puts it on a Counter-Strike: Source server running EventScripts.
#include "community/Addons.h"

#include "community/Contributors.h"

namespace addons {
namespace {

// Turns a UTF-8 literal into a QString. The umlauts in the texts below come out right only while
// this file is saved and compiled as UTF-8. Placeholders such as %s pass through untouched,
// because no arg() is applied to these texts.
QString str(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

// Each literal becomes one list entry, and AddonPage makes one label per entry. Long sentences are
// therefore broken by hand at the entry borders.
QStringList lines(std::initializer_list<const char *> list)
{
    QStringList out;
    for (const char *l : list)
        out << str(l);
    return out;
}

// The steps every addon shares: unpack, upload the folder, load it from
// autoexec.cfg. `extra` are the addon's own steps, put before the restart.
AddonPageData installation(const QString &name, const QString &folder, const QString &archive,
                           const QStringList &extra, bool okButton)
{
    // `archive` is the name the user finds on the PC, so the records pass localName, not the
    // server's file name. `folder` must match the unpacked directory, as it also forms the script
    // name and the es_load argument: "welcome" gives welcome/welcome.py and "es_load welcome".
    AddonPageData page;
    page.title = name + QStringLiteral(" - Installation");
    // These lines become labels above the step list. "ganz unten" points at the command field that
    // AddonPage places below the text, so the sentence holds only while loadCommand is set further
    // down.
    page.lines = QStringList{
        QStringLiteral("So kommt das Addon auf deinen Server:"),
        QStringLiteral("Die Schritte stehen unten, der Befehl zum Laden ganz unten."),
    };
    // One step may span several entries: those starting with three spaces continue the numbered
    // line above. A single arg() call replaces both %1 in the path, so folder and script share the
    // name.
    QStringList steps = {
        QStringLiteral("1. Entpacke %1 auf deinem PC.").arg(archive),
        QStringLiteral("2. Lade den Ordner \"%1\" per FTP in den Ordner").arg(folder),
        QStringLiteral("   cstrike/addons/eventscripts/ deines Servers hoch. Danach muss dort"),
        QStringLiteral("   cstrike/addons/eventscripts/%1/%1.py liegen.").arg(folder),
    };
    // Steps 1 and 2 are fixed above. Without extra steps the autoexec line gets 3 and the restart
    // 4; one extra step moves them to 4 and 5.
    int number = 3;
    for (const QString &step : extra) {
        // A leading space marks the continuation of the previous step, which is copied as it
        // stands and uses up no number. Without that space, the second half of a sentence would be
        // numbered as a step of its own.
        if (step.startsWith(QLatin1Char(' ')))
            steps << step;
        else
            steps << QStringLiteral("%1. %2").arg(number++).arg(step);
    }
    // arg() fills the lowest placeholder first, so the number goes in before the folder. The
    // restart line further down the chain reads `number` after this increment, an order C++17
    // guarantees for chained << operators.
    steps << QStringLiteral("%1. Trage in cstrike/cfg/autoexec.cfg die Zeile \"es_load %2\" ein,")
                 .arg(number++)
                 .arg(folder)
          << QStringLiteral("   damit das Addon bei jedem Serverstart geladen wird.")
          << QStringLiteral("%1. Starte den Server neu oder gib den Befehl unten einmal in der").arg(number)
          << QStringLiteral("   Server-Konsole ein (über RCON: rcon es_load %1).").arg(folder);
    page.text = steps.join(QLatin1Char('\n'));
    // A non-empty command makes AddonPage add its read-only field, from which the user can copy
    // the line into the server console.
    page.loadCommand = QStringLiteral("es_load ") + folder;
    page.okButton = okButton;
    return page;
}

// The order of the blocks is the order in the menu. Each block has its own `a`, so a field that
// one record leaves out keeps its default and can't carry over from the record before. The header
// names the number of records and has to follow when one is added or removed.
QList<AddonRecord> build()
{
    QList<AddonRecord> list;

    {
        AddonRecord a;
        a.name = str("Willkommen");
        // The archive name is appended to ArchiveURL for the download, while localName is the file
        // name on the user's disk. Here ofen_welcome_v2.zip is saved as welcome.zip, so a renamed
        // archive on the server needs a change only in this line.
        a.archive = QStringLiteral("ofen_welcome_v2.zip");
        a.localName = QStringLiteral("welcome.zip");
        // The values are matched by position: title, labels, text, code flag, load command, Ok
        // button. Both flags are bools, so swapping them still compiles. The code flag gives the
        // text a fixed-width font and turns wrapping off, which suits the Python line.
        a.descriptionPage = AddonPageData{
            str("Willkommen - Beschreibung"),
            lines({"Begrüßt jeden Spieler, der den Server betritt, im Chat mit seinem Namen.",
                   "Beim ersten Spawn sieht er außerdem ein Popup mit den Infos zum Server."}),
            str("Die Texte stehen oben in welcome.py und können angepasst werden:\n"
                "\n"
                "begruessung = 'Willkommen auf unserem Server, %s!'\n"
                "\n"
                "%s wird durch den Spielernamen ersetzt.\n"
                "Umlaute bitte als ae, oe, ue schreiben."),
            true, {}, true};
        a.installationPage = installation(a.name, QStringLiteral("welcome"), a.localName, {}, true);
        list << a;
    }
    {
        AddonRecord a;
        a.name = str("Spawnschutz");
        a.archive = QStringLiteral("spawnprotect.zip");
        a.localName = QStringLiteral("spawnprotect.zip");
        // The text is prose, so the code flag stays off and long lines wrap. The variable and its
        // default are plain text here and have to be changed by hand when the addon changes.
        a.descriptionPage = AddonPageData{
            str("Spawnschutz - Beschreibung"),
            lines({"Schützt Spieler nach dem Spawnen einige Sekunden lang vor Schaden,",
                   "damit Spawnkiller keine Chance haben. Der Schutz endet früher, sobald",
                   "der geschützte Spieler selbst schießt."}),
            str("Die Dauer des Schutzes in Sekunden steht in der Server-Variable\n"
                "spawnprotect_time (Standard: 5). Setze sie in autoexec.cfg vor der\n"
                "Zeile es_load spawnprotect, zum Beispiel:\n"
                "\n"
                "spawnprotect_time 3"),
            false, QStringLiteral("es_load spawnprotect"), false};
        // Two strings, but one step: the second starts with spaces and continues the first. The
        // page counts 3 for the duration, 4 for autoexec.cfg and 5 for the restart.
        a.installationPage = installation(
            a.name, QStringLiteral("spawnprotect"), a.localName,
            {str("Wer eine andere Dauer möchte, trägt vor der es_load-Zeile"),
             str("   \"spawnprotect_time <Sekunden>\" in autoexec.cfg ein.")},
            false);
        list << a;
    }
    {
        AddonRecord a;
        a.name = str("Rundenstatistik");
        a.archive = QStringLiteral("ofen_roundstats_v1.zip");
        // The local name differs from the folder "roundstats" inside the archive. That is why
        // installation() takes the two as separate arguments.
        a.localName = QStringLiteral("Rundenstatistik.zip");
        // No other record sets its own caption for the installation entry.
        a.installationCaption = str("Installationsanleitung");
        // The code flag is on although this is no script: the sample shows chat lines, which
        // should not wrap.
        a.descriptionPage = AddonPageData{
            str("Rundenstatistik - Beschreibung"),
            lines({"Zeigt am Ende jeder Runde im Chat, wer die meisten Kills und die meisten",
                   "Kopfschüsse der Runde hatte. Bots werden mitgezählt."}),
            str("So sieht die Ausgabe im Chat aus:\n"
                "\n"
                "[Statistik] Meiste Kills: Spieler1 (4)\n"
                "[Statistik] Meiste Kopfschuesse: Spieler2 (2)"),
            true, {}, true};
        a.installationPage = installation(a.name, QStringLiteral("roundstats"), a.localName, {}, true);
        list << a;
    }
    {
        AddonRecord a;
        a.name = str("Kopfschuss Ansage");
        a.archive = QStringLiteral("headshot.zip");
        a.localName = QStringLiteral("headshot.zip");
        // This record carries plain messages instead of pages, so neither text goes through
        // AddonPageData.
        a.descriptionMessage = str("Kopfschuss Ansage meldet jeden Kopfschuss im Chat aller Spieler: "
                                   "wer wen mit welcher Waffe getroffen hat.");
        // The steps are written out here because installation() is not used. A change to its paths
        // or wording has to be repeated here and in the servertime record.
        a.installationMessage = str("Entpacke headshot.zip und lade den Ordner \"headshot\" nach "
                                    "cstrike/addons/eventscripts/ hoch. Trage dann in "
                                    "cstrike/cfg/autoexec.cfg die Zeile \"es_load headshot\" ein "
                                    "und starte den Server neu.");
        list << a;
    }
    {
        AddonRecord a;
        a.name = str("Messerrunde");
        a.archive = QStringLiteral("kniferound.zip");
        a.localName = QStringLiteral("kniferound.zip");
        // With an empty text the page gets no Memo1 and takes its height from the labels: three
        // lines give 100 + 20 * 3 = 160 pixels.
        a.descriptionPage = AddonPageData{
            str("Messerrunde - Beschreibung"),
            lines({"Die erste Runde jeder Map wird nur mit dem Messer gespielt: allen Spielern",
                   "werden beim Spawnen die Waffen abgenommen, Kaufen ist in dieser Runde gesperrt.",
                   "Das Team, das die Messerrunde gewinnt, wird im Chat genannt."}),
            {}, false, {}, true};
        a.installationPage = installation(a.name, QStringLiteral("kniferound"), a.localName, {}, false);
        list << a;
    }
    {
        AddonRecord a;
        a.name = str("Regeln");
        a.archive = QStringLiteral("rules.zip");
        a.localName = QStringLiteral("rules.zip");
        a.descriptionPage = AddonPageData{
            str("Regeln - Beschreibung"),
            lines({"Jeder Spieler kann mit !regeln im Chat ein Popup mit den Serverregeln öffnen.",
                   "Neue Spieler bekommen es einmal beim ersten Spawn gezeigt."}),
            str("Die Regeln stehen Zeile für Zeile in rules.txt im Addon-Ordner:\n"
                "\n"
                "1. Kein Cheaten\n"
                "2. Kein Spawnkilling\n"
                "3. Keine Beleidigungen\n"
                "\n"
                "Bis zu sieben Zeilen passen in das Popup."),
            false, {}, false};
        // A single extra step without a continuation: editing rules.txt becomes step 3, ahead of
        // the autoexec entry and the restart.
        a.installationPage = installation(
            a.name, QStringLiteral("rules"), a.localName,
            {str("Schreibe deine eigenen Regeln in cstrike/addons/eventscripts/rules/rules.txt.")}, true);
        list << a;
    }
    {
        AddonRecord a;
        a.name = str("Werbung");
        a.archive = QStringLiteral("adverts.zip");
        a.localName = QStringLiteral("adverts.zip");
        // This page has every part: labels, text, load command and Ok button. The command is typed
        // out here, while installation() derives it from the folder, so a renamed folder has to be
        // changed in both places.
        a.descriptionPage = AddonPageData{
            str("Werbung - Beschreibung"),
            lines({"Schreibt in festen Abständen eine Zeile aus adverts.txt in den Chat, zum",
                   "Beispiel die Adresse eures Boards oder eures Teamspeak-Servers."}),
            str("Der Abstand in Sekunden steht in der Server-Variable adverts_interval\n"
                "(Standard: 120). Die Zeilen werden der Reihe nach gezeigt, nach der\n"
                "letzten geht es wieder von vorn los."),
            false, QStringLiteral("es_load adverts"), true};
        a.installationPage = installation(
            a.name, QStringLiteral("adverts"), a.localName,
            {str("Trage deine Werbezeilen in cstrike/addons/eventscripts/adverts/adverts.txt ein,"),
             str("   eine Zeile pro Nachricht.")},
            true);
        list << a;
    }
    {
        AddonRecord a;
        a.name = str("Bomben Timer");
        a.archive = QStringLiteral("bombtimer.zip");
        a.localName = QStringLiteral("bombtimer.zip");
        // No text, but a load command: the page consists of three labels and the command field,
        // without an Ok button.
        a.descriptionPage = AddonPageData{
            str("Bomben Timer - Beschreibung"),
            lines({"Sobald die Bombe gelegt ist, zeigt das Addon in der Mitte des Bildschirms",
                   "an, wie lange sie noch tickt: bei 30, 20 und 10 Sekunden und ab 5 jede Sekunde.",
                   "Die Zeit richtet sich nach mp_c4timer."}),
            {}, false, QStringLiteral("es_load bombtimer"), false};
        a.installationPage = installation(a.name, QStringLiteral("bombtimer"), a.localName, {}, false);
        list << a;
    }
    {
        AddonRecord a;
        a.name = str("Teamausgleich");
        a.archive = QStringLiteral("teambalance.zip");
        a.localName = QStringLiteral("teambalance.zip");
        a.descriptionPage = AddonPageData{
            str("Teamausgleich - Beschreibung"),
            lines({"Prüft am Ende jeder Runde die Größe der Teams. Hat ein Team zwei Spieler",
                   "mehr als das andere, wechselt der Spieler, der zuletzt beigetreten ist,",
                   "ins kleinere Team. Admins aus admins.txt werden nie verschoben."}),
            str("admins.txt enthält eine Steam-ID pro Zeile, zum Beispiel:\n"
                "\n"
                "STEAM_0:1:1234567"),
            true, {}, true};
        // The admin file lies inside the addon's folder, so this step can only follow the upload
        // in step 2. It becomes step 3, with the path as its unnumbered second line.
        a.installationPage = installation(
            a.name, QStringLiteral("teambalance"), a.localName,
            {str("Trage die Steam-IDs deiner Admins in"),
             str("   cstrike/addons/eventscripts/teambalance/admins.txt ein.")},
            true);
        list << a;
    }
    {
        AddonRecord a;
        a.name = str("Zeitansage");
        a.archive = QStringLiteral("servertime.zip");
        a.localName = QStringLiteral("servertime.zip");
        // Messages again in place of pages, as for the headshot addon.
        a.descriptionMessage = str("Zeitansage: Wer !zeit in den Chat schreibt, bekommt die aktuelle "
                                   "Uhrzeit des Servers angezeigt.");
        a.installationMessage = str("Entpacke servertime.zip und lade den Ordner \"servertime\" nach "
                                    "cstrike/addons/eventscripts/ hoch. Trage dann in "
                                    "cstrike/cfg/autoexec.cfg die Zeile \"es_load servertime\" ein "
                                    "und starte den Server neu.");
        list << a;
    }
    {
        AddonRecord a;
        a.name = str("Killstreak");
        a.archive = QStringLiteral("ofen_killstreak_v3.zip");
        a.localName = QStringLiteral("killstreak.zip");
        // The only record with its own download caption, put together from the name so that the
        // two stay alike: "Killstreak Downloaden".
        a.downloadCaption = a.name + QStringLiteral(" Downloaden");
        // The dictionary entries are lined up with spaces, which needs the fixed-width font and
        // unwrapped lines that the code flag brings.
        a.descriptionPage = AddonPageData{
            str("Killstreak - Beschreibung"),
            lines({"Meldet im Chat, wenn ein Spieler 3, 5 oder 10 Gegner hintereinander",
                   "erledigt, ohne selbst zu sterben. Die Serie endet mit seinem Tod oder",
                   "am Ende der Map."}),
            str("Die Meldungen stehen oben in killstreak.py:\n"
                "\n"
                "meldungen = {3: '%s ist nicht zu stoppen!',\n"
                "             5: '%s ist auf einem Amoklauf!',\n"
                "             10: '%s ist unbesiegbar!'}"),
            true, {}, false};
        a.installationPage = installation(a.name, QStringLiteral("killstreak"), a.localName, {}, false);
        list << a;
    }
    {
        AddonRecord a;
        a.name = str("Lebensanzeige");
        a.archive = QStringLiteral("hpinfo.zip");
        a.localName = QStringLiteral("hpinfo.zip");
        // The two forms can be mixed: the description is a message, the installation a page.
        a.descriptionMessage = str("Lebensanzeige: Wer stirbt, sieht im Chat, wie viele Lebenspunkte "
                                   "sein Gegner noch hat und mit welcher Waffe er getroffen wurde.");
        a.installationPage = installation(a.name, QStringLiteral("hpinfo"), a.localName, {}, true);
        list << a;
    }
    {
        AddonRecord a;
        a.name = str("Geldbonus");
        a.archive = QStringLiteral("moneybonus.zip");
        a.localName = QStringLiteral("moneybonus.zip");
        a.descriptionPage = AddonPageData{
            str("Geldbonus - Beschreibung"),
            lines({"Belohnt einen Kill mit dem Messer mit zusätzlichem Geld. Mehr als das",
                   "Maximum von 16000 $ bekommt niemand."}),
            str("Die Höhe des Bonus steht in der Server-Variable moneybonus_knife\n"
                "(Standard: 1000)."),
            false, QStringLiteral("es_load moneybonus"), true};
        // The description page and this one both show "es_load moneybonus", there as a literal and
        // here built from the folder.
        a.installationPage = installation(a.name, QStringLiteral("moneybonus"), a.localName, {}, true);
        list << a;
    }
    {
        AddonRecord a;
        a.name = str("Adminchat");
        a.archive = QStringLiteral("ofen_adminchat_v1.zip");
        a.localName = QStringLiteral("adminchat.zip");
        a.descriptionPage = AddonPageData{
            str("Adminchat - Beschreibung"),
            lines({"Nachrichten im Chat, die mit @ beginnen, sehen nur die Admins. So können",
                   "Spieler einen Admin rufen, ohne dass der ganze Server mitliest."}),
            str("Admins stehen mit ihrer Steam-ID in admins.txt, eine pro Zeile.\n"
                "Ein Admin antwortet mit @@ vor der Nachricht an alle Admins."),
            false, {}, true};
        // The flag at the end concerns this page alone: it has no Ok button, while the description
        // page above has one.
        a.installationPage = installation(
            a.name, QStringLiteral("adminchat"), a.localName,
            {str("Trage die Steam-IDs deiner Admins in"),
             str("   cstrike/addons/eventscripts/adminchat/admins.txt ein.")},
            false);
        list << a;
    }
    {
        AddonRecord a;
        a.name = str("Zuschauer Kicker");
        a.archive = QStringLiteral("speckick.zip");
        a.localName = QStringLiteral("speckick.zip");
        // The empty braces stand for the text. They must stay, since the values after them are
        // matched by position.
        a.descriptionPage = AddonPageData{
            str("Zuschauer Kicker - Beschreibung"),
            lines({"Wirft Spieler vom Server, die länger als fünf Minuten nur zuschauen,",
                   "sobald der Server voll ist. Vorher bekommen sie eine Warnung im Chat.",
                   "Admins aus admins.txt werden nie gekickt."}),
            {}, false, QStringLiteral("es_load speckick"), false};
        a.installationPage = installation(
            a.name, QStringLiteral("speckick"), a.localName,
            {str("Trage die Steam-IDs deiner Admins in"),
             str("   cstrike/addons/eventscripts/speckick/admins.txt ein.")},
            true);
        list << a;
    }
    return list;
}

} // namespace

// The maker is whoever comes first in the contributors list, so reordering that list moves the
// addons to another name. The list must not be empty, as constFirst() requires an element.
QString makerName()
{
    return contributors::records().constFirst().userName;
}

// Built on the first call and kept until the program ends, so callers may hold on to the reference
// or to pointers into the list.
const QList<AddonRecord> &records()
{
    static const QList<AddonRecord> list = build();
    return list;
}

} // namespace addons
