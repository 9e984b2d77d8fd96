#pragma once

class QWidget;

// Where secondary windows go on the screen.
namespace placement {

// Moves `window` to the centre of the work area (screen minus task bar) of
// its screen, at its current size. Later moves by the user are kept, since
// the window lives for the whole run.
void centreOnScreen(QWidget *window);

// Gives `window` the work area of its screen, once now and once more after
// it is mapped, so that its frame, too, stays inside.
void fitToWorkArea(QWidget *window);

// Secondary windows must not end the program when they are the last ones
// visible (the main window may be hidden in the tray).
void makeSecondary(QWidget *window);

} // namespace placement
