#pragma once

class QWidget;

// How every secondary window is opened. A window exists for the whole run;
// opening only shows it.
namespace windowshow {

// Shows `window` and brings it to the front; returns at once.
void showModeless(QWidget *window);

// Shows `next` in the place of `current` (page navigation): `next` belongs
// to the window `current` belongs to, then `current` is hidden.
void showInstead(QWidget *next, QWidget *current);

// The window that owns `window` when it is shown now: the window the user
// opened it from, which is the active one or, when that has just been
// closed (a profile after "Kontaktieren"), the one that owned it; `fallback`
// (the main window) when there is none. Closing `window` gives the keyboard
// back to its owner.
QWidget *ownerFor(QWidget *window, QWidget *fallback);
// From now on, hiding `window` while it has the keyboard gives the keyboard
// to its owner, whatever the window manager would pick (openbox often picks
// the main window, hidden under a full-screen one).
void returnKeyboardOnHide(QWidget *window);

// Shows `window` modally and returns when it is hidden again, whichever way.
// A window that is already visible (opened modelessly earlier) is brought to
// the front instead, since a visible window cannot become modal.
void showModal(QWidget *window);

// Hides `window` while the program sits in the tray, and shows it again. A
// modal opening of the window goes on waiting meanwhile: the page keeps its
// question and its contents.
void hideForTray(QWidget *window);
// Shows a window hidden by hideForTray again, unless it was forgotten since.
void showFromTray(QWidget *window);
// `window` has ended its business while the program was in the tray (a
// transfer's progress window): coming back from the tray leaves it hidden.
void forgetTray(QWidget *window);
// Whether `window` is a modal opening made by showModal, which waits through
// hideForTray; a box run by its own exec() would end instead.
bool waitsThroughTray(const QWidget *window);

} // namespace windowshow
