#pragma once

#include "core/MenuCommand.h"

#include <QKeySequence>
#include <QList>
#include <QStringList>

#include <functional>
#include <optional>

class QAction;
class QMenu;

// A command of the main window as its subsystem declares it, once: where it
// appears (menu bar, tray menu, the editor's context menu), what it runs and
// which window it opens. The main window builds its three menus from these
// declarations alone, so an item exists only together with its handler.
struct EntryPlace {
    // Menu bar: the captions from the top menu down to the item. Tray and
    // context menu: the item's caption alone.
    QStringList path;
    // Order: every menu lists its children by the lowest rank found below
    // each (ties keep declaration order). The main window's ranges are given
    // in TForm1.h.
    int rank = 0;
    bool separatorBefore = false;
};

struct MainEntry {
    std::optional<EntryPlace> menuBar, tray, context;

    // The window the command opens (0: none; then `handler` runs) and whether
    // the menu bar opens it modally. The tray opens windows not modally.
    int window = 0;
    bool modal = false;
    menucommand::Handler handler;

    // Shortcut shown beside the item. With Qt::WindowShortcut it acts in the
    // whole main window; otherwise it is only shown (the editor handles it).
    QKeySequence shortcut;
    Qt::ShortcutContext shortcutContext = Qt::WidgetShortcut;

    // A check mark that flips on every choice, also when the catalogue
    // search runs the handler directly.
    bool checkable = false;
    bool enabledAtStart = true;
    // Context menu: whether the item is enabled, sampled when the menu opens.
    std::function<bool(bool editorHasFocus)> enabledWhen;

    // The item is a submenu whose items its subsystem makes.
    std::function<void(QMenu *)> fill;
    // Runs once the menu bar's item exists (for commands that change it later).
    std::function<void(QAction *)> made;
};

using MainEntries = QList<MainEntry>;

namespace mainentry {

// A menu-bar entry that opens `window`.
MainEntry opens(QStringList path, int rank, int window, bool modal);
// A menu-bar entry that runs `handler`.
MainEntry runs(QStringList path, int rank, menucommand::Handler handler);
// A menu-bar submenu filled by `fill`.
MainEntry fills(QStringList path, int rank, std::function<void(QMenu *)> fill);

} // namespace mainentry
