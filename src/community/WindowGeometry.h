#pragma once

class QWidget;

// Placement of the community windows on the screen they open on.
namespace geometry {

void centreOnScreen(QWidget *window);
// The screen minus the task bar.
void fillWorkArea(QWidget *window);

} // namespace geometry
