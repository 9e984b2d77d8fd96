#pragma once

#include <QFont>
#include <QStringList>

class QLabel;
class QWidget;

// Placement and text helpers shared by the text pages.
namespace pagelayout {

// Gives `window` the work area (screen minus task bar) of the screen it is on.
void fitToWorkArea(QWidget *window);

// Moves `window` to the centre of the work area of its screen.
void centreOnScreen(QWidget *window);

// `base` at the largest point size (not above its own) at which every line
// is at most `width` pixels wide. The pages keep their fixed window sizes on
// every desktop, whatever the default font is.
QFont fittingFont(const QFont &base, const QStringList &lines, int width);

// A label that shows `text` exactly as given (no rich text guessing).
QLabel *plainLabel(const QString &text, QWidget *parent);

} // namespace pagelayout
