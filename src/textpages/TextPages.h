#pragma once

#include "core/MainEntries.h"
#include "core/WindowTable.h"

class WindowRegistry;

// Pages that only show fixed text: tutorials, error-code pages, the notes on
// events, the addon notice, the about page and the help page.
namespace textpages {
constexpr int NoticePage = windowtable::single("NoticePage");
constexpr int AboutPage = windowtable::single("AboutPage");
constexpr int NotesPage = windowtable::single("NotesPage");
constexpr int HelpPage = windowtable::single("HelpPage");
} // namespace textpages

// Registers windows 2-8, 9, 11, 138, 520-528 and 529 (classes TForm<N>).
void registerTextPages(WindowRegistry &registry);

// "Tutorials" (seven check-mark items, modal), "Addons" > "Readme",
// "Sonstiges" > "Fehlercodes" (nine items, not modal), "?" > "Info" and
// "Hilfe", and the tray's "Über...".
MainEntries textPageEntries();
