#pragma once

#include "core/MainEntries.h"
#include "core/WindowTable.h"

#include <QList>

class HttpClient;
class QMenu;
class WindowRegistry;

// Window numbers of the community windows. The contact form and the two
// board pages have their own; the profiles, contact windows and addon pages
// take the numbers of their use in the window table, in record order, one
// for each record that has such a window.
namespace community {

constexpr int ContactForm = windowtable::single("ContactForm");
constexpr int BoardDownloads = windowtable::single("BoardDownloads");
constexpr int BoardPublish = windowtable::single("BoardPublish");

// One entry per contributor record, in record order; 0: no contact window.
const QList<int> &profileWindows();
const QList<int> &contactWindows();
// One entry per addon record, in record order; 0: a message box instead.
const QList<int> &addonDescriptionWindows();
const QList<int> &addonInstallationWindows();

} // namespace community

// Registers TForm35, TForm535, TForm536 and every profile, contact and
// addon window.
void registerCommunityWindows(WindowRegistry &registry);

// Adds one entry per contributor to "Mitwirkende"; each opens the profile,
// modally or not as its record says.
void fillContributorsMenu(QMenu *mitwirkende);

// Fills the maker's submenu of "Addons" with the fifteen addons. The
// downloads go through `IdHTTP1`, the main window's client, which also
// becomes the parent of the download handler.
void fillAddonsMenu(QMenu *maker, HttpClient *IdHTTP1);

namespace community {
// Shows board window `number` and sends it to its start address.
menucommand::Handler showBoard(int number);
} // namespace community

// "Kontakt" (menu bar and tray), the addon collection, the board pages and
// "Mitwirkende". Addon downloads go through `IdHTTP1`.
MainEntries communityEntries(HttpClient *IdHTTP1);
