#pragma once

class QWidget;

namespace placement {

// Puts a secondary window in the middle of the screen's work area, at its
// current size. Called once when the window is built; later moves by the
// user are kept, since the window lives for the whole run.
void centerOnScreen(QWidget *window);

// Secondary windows must not end the program when they are the last ones
// visible (the main window may be hidden in the tray).
void makeSecondary(QWidget *window);

} // namespace placement
