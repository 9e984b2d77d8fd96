#pragma once

#include "core/MainEntries.h"

class WindowRegistry;

// Pages that only show fixed text: tutorials, error-code pages, the notes on
// events, the addon notice, the about page and the help page.
namespace textpages {
constexpr int NoticePage = 9;
constexpr int AboutPage = 11;
constexpr int NotesPage = 138;
constexpr int HelpPage = 529;
} // namespace textpages

// Registers windows 2-8, 9, 11, 138, 520-528 and 529 (classes TForm<N>).
void registerTextPages(WindowRegistry &registry);

// "Tutorials" (seven check-mark items, modal), "Addons" > "Readme",
// "Sonstiges" > "Fehlercodes" (nine items, not modal), "?" > "Info" and
// "Hilfe", and the tray's "Über...".
MainEntries textPageEntries();
