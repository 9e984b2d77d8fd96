// The people behind the program and its addons. All of them go by their
// board names; the addresses are the board's own mailboxes.
#include "community/Contributors.h"

namespace contributors {

// Builds the list on the first call and returns the same object from then on. Windows and menu
// entries keep references to its elements, so it must stay constant and be returned by reference.
// The order matters too: window numbers are matched to records by position, and the first record
// gives the addon submenu its name.
const QList<Contributor> &records()
{
    static const QList<Contributor> list = [] {
        // The literals have to reach this as UTF-8 bytes; otherwise umlauts such as the one in
        // "Töpfern" come out wrong in the profile.
        auto s = [](const char *utf8) { return QString::fromUtf8(utf8); };
        QList<Contributor> l;
        {
            Contributor c;
            c.userName = s("Ofenmeister");
            // The profile's portrait takes all its shades from this one colour: it fills the
            // background, and lighter and darker versions of it draw the figure and the initial.
            c.picture = QColor(0x9c, 0x3d, 0x1a);
            // The age is text and is shown as written; if it is left empty, the profile has no row
            // for it.
            c.age = s("31");
            c.residence = s("Hannover");
            c.interests = s("Python, Serverbasteln, Töpfern");
            c.contribution = s("Programmierung, Addons");
            c.icq = s("123456789");
            c.aboutHeading = s("Über mich:");
            // Each element becomes one line of the self-description. The label showing them does
            // not wrap, so a long element widens the window instead of breaking.
            c.about = {s("Ich habe das Kiln-Board gegründet und schreibe seit Jahren"),
                       s("Addons für unsere Counter-Strike: Source Server."),
                       s("Fragen zu den Addons beantworte ich gern per Mail.")};
            c.mailbox = s("ofenmeister@kiln-board.example");
            l << c;
        }
        {
            Contributor c;
            c.userName = s("Glutfuchs");
            c.picture = QColor(0xd9, 0x7a, 0x1e);
            c.age = s("27");
            c.residence = s("Graz");
            c.interests = s("Mapping, C++, Musik");
            c.contribution = s("Programmierung, Oberfläche");
            c.aboutHeading = s("Über mich:");
            c.about = {s("Ich kümmere mich um die Oberfläche des Programms"),
                       s("und um alles, was mit dem Update zu tun hat.")};
            c.mailbox = s("glutfuchs@kiln-board.example");
            // Hides only the recipient field of the contact window, which shows a two-line note
            // instead; the mailbox above still receives the message.
            c.addressVisible = false;
            l << c;
        }
        {
            Contributor c;
            c.userName = s("Lehmkrug");
            c.picture = QColor(0x6b, 0x8e, 0x23);
            c.age = s("24");
            c.residence = s("Zürich");
            c.contribution = s("Übersetzung, Beschreibungen");
            c.icq = s("987654321");
            c.aboutHeading = s("Kurzbeschreibung:");
            c.about = {s("Hat die Beschreibungen der Befehle geschrieben"),
                       s("und arbeitet an der englischen Fassung.")};
            c.mailbox = s("lehmkrug@kiln-board.example");
            l << c;
        }
        {
            Contributor c;
            // With no colour set here the profile has no picture and opens less tall, and the
            // residence and ICQ rows are left out.
            c.userName = s("Funkenflug");
            c.age = s("19");
            c.interests = s("Clanwars, Surf-Maps");
            c.contribution = s("Tests");
            c.aboutHeading = s("Kurzbeschreibung:");
            c.about = {s("Testet jede neue Version auf dem Testserver, bevor sie erscheint.")};
            l << c; // no mailbox: the profile has only "Ok"
        }
        {
            Contributor c;
            c.userName = s("Aschewolf");
            c.picture = QColor(0x4a, 0x4a, 0x55);
            c.residence = s("Leipzig");
            c.interests = s("Popups, Menüs");
            c.contribution = s("Tutorials");
            c.aboutHeading = s("Über mich:");
            c.about = {s("Von mir stammen die Tutorials zu Popups und zum Regel-Popup.")};
            c.mailbox = s("aschewolf@kiln-board.example");
            l << c;
        }
        {
            // No self-description is set, so a heading would have no effect: the profile shows the
            // heading only together with the text.
            Contributor c;
            c.userName = s("Tonscherbe");
            c.age = s("35");
            c.residence = s("Bremen");
            c.contribution = s("Fehlercodes, Hilfe");
            c.icq = s("456123789");
            c.mailbox = s("tonscherbe@kiln-board.example");
            c.addressVisible = false;
            l << c;
        }
        {
            Contributor c;
            c.userName = s("Schamott");
            c.picture = QColor(0x2f, 0x5d, 0x8a);
            c.age = s("29");
            c.interests = s("Linux-Server, Sicherheit");
            c.contribution = s("Server, Board");
            c.aboutHeading = s("Über mich:");
            c.about = {s("Betreibt die Server des Boards und die Mail-Weiterleitung."),
                       s("Meldet euch bei mir, wenn das Kontaktformular nicht geht.")};
            c.mailbox = s("schamott@kiln-board.example");
            l << c;
        }
        {
            Contributor c;
            c.userName = s("Rußkatze");
            // A dark colour still leaves the portrait readable: a brightness of 30 becomes 45 for
            // the figure and about 17 for the initial.
            c.picture = QColor(0x1e, 0x1e, 0x1e);
            c.residence = s("Wien");
            c.interests = s("Grafik, Sounds");
            c.contribution = s("Grafiken, Startbild");
            c.aboutHeading = s("Kurzbeschreibung:");
            c.about = {s("Hat das Startbild und die Knöpfe der Beschreibungsseiten gezeichnet.")};
            // The "ß" of the user name is written "ss" here, which keeps the mailbox plain ASCII.
            c.mailbox = s("russkatze@kiln-board.example");
            // The only record here that sets this: its menu entry opens the profile without
            // blocking the other windows.
            c.modal = false;
            l << c;
        }
        return l;
    }();
    return list;
}

} // namespace contributors
