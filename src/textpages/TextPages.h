#pragma once

#include <QList>
#include <QString>

class QAction;
class QMenu;
class WindowRegistry;

// Pages that only show fixed text: tutorials, error-code pages, the notes on
// events, the addon notice, the about page and the help page.
namespace textpages {
constexpr int NoticePage = 9;
constexpr int AboutPage = 11;
constexpr int NotesPage = 138;
constexpr int HelpPage = 529;
} // namespace textpages

// One menu item that opens a text page.
struct TextMenuEntry {
    QString caption;
    int page;
    bool modal;
};

// Registers windows 2-8, 9, 11, 138, 520-528 and 529 (classes TForm<N>).
void registerTextPages(WindowRegistry &registry);

// The seven entries of "Tutorials", in menu order (modal).
QList<TextMenuEntry> tutorialEntries();
// The nine entries of "Sonstiges" > "Fehlercodes", in menu order (non-modal).
QList<TextMenuEntry> errorCodeEntries();

// Adds one item per entry to `menu` through menucommand::add; each opens its
// page with openWindow(page, modal). With `checkMarks` every item is a
// check-mark item whose mark flips on each choice, also when its handler is
// run directly (the catalogue search does that).
QList<QAction *> addTextPageItems(QMenu *menu, const QList<TextMenuEntry> &entries, bool checkMarks);
