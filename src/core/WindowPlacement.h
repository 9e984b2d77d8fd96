#pragma once

class QAbstractButton;
class QWidget;

// Where secondary windows go on the screen, and how they answer Enter and
// Escape.
namespace placement {

// Moves `window` to the centre of the work area (screen minus task bar) of
// its screen, at its current size. Later moves by the user are kept, since
// the window lives for the whole run.
void centreOnScreen(QWidget *window);

// Makes `window` fill the work area of its screen with its frame inside it:
// the window is maximised, which leaves the frame to the window manager.
// Its restored size lies inside the work area too. Call it before or while
// the window is shown, at every showing.
void fitToWorkArea(QWidget *window);

// Makes `owner` the owner of `window`, which must have its native window
// and not be mapped yet (a show event is the moment): the window manager
// keeps it above its owner, and it gets no task-bar entry of its own.
void ownBy(QWidget *window, QWidget *owner);

// Gives `window` (shown, not minimised) the keyboard at once, ahead of the
// window manager: called while the window that has it is being hidden, so
// the focus never falls into nothing (openbox would then pick a window
// itself, and only ever the main window). The manager is asked as well.
void focusAtOnce(QWidget *window);

// Secondary windows must not end the program when they are the last ones
// visible (the main window may be hidden in the tray).
void makeSecondary(QWidget *window);

// Enter and Escape for a window that is no QDialog (a dialog has both):
// Enter that no control of `window` took clicks `defaultButton` (when given
// and enabled); Escape closes the window when `escapeCloses`.
void installDialogKeys(QWidget *window, QAbstractButton *defaultButton, bool escapeCloses = true);

} // namespace placement
