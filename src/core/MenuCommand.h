#pragma once

#include <QString>

#include <functional>

class QAction;
class QMenu;
class QMenuBar;
class QWidget;

// Menu items whose click handler can be run directly. The catalogue search
// runs a found item's handler itself, also while the item is disabled (a
// disabled QAction ignores trigger()), so every handler is kept beside its
// action.
namespace menucommand {

using Handler = std::function<void()>;

// Adds an item with `caption` to `menu`, running `handler` when chosen.
QAction *add(QMenu *menu, const QString &caption, Handler handler);

// Binds `handler` to an existing action (replacing an earlier binding).
void bind(QAction *action, Handler handler);

// The handler bound to `action`, or an empty function.
Handler handler(const QAction *action);

// The caption as its subsystem gave it. The main window marks mnemonics in
// the top menus' texts; matching and paths use the caption as given.
QString caption(const QAction *action);
// Sets `action`'s text to `shown` and keeps `given` as its caption.
void setShownText(QAction *action, const QString &shown, const QString &given);

// F10 in `window` opens the first menu of `bar`, as in other desktop
// programs. Escape in a menu of `bar` leaves the bar; once a command is
// chosen or the bar is left, the keyboard is back where it was before F10.
void openMenuBarOnF10(QWidget *window, QMenuBar *bar);

// Large menus make their items when first opened: `fill` runs once, the
// first time `menu` is about to show or is completed below.
void fillOnFirstShow(QMenu *menu, std::function<void()> fill);

// Makes every item of `menu` and of all its submenus now, for anyone who
// walks the whole tree (the catalogue search, tests, tools).
void complete(QMenu *menu);

} // namespace menucommand
