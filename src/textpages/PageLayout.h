#pragma once

#include <QFont>
#include <QStringList>

class QBoxLayout;
class QLabel;
class QPushButton;
class QWidget;

// Text and layout helpers shared by the text pages (and the addon pages).
namespace pagelayout {

// `base` at the largest point size (not above its own) at which every line
// is at most `width` pixels wide. The pages keep their fixed window sizes on
// every desktop, whatever the default font is.
QFont fittingFont(const QFont &base, const QStringList &lines, int width);

// A label that shows `text` exactly as given (no rich text guessing).
QLabel *plainLabel(const QString &text, QWidget *parent);

// Adds a centred button "Button1" captioned `caption` that closes `window`;
// it is the window's default button.
QPushButton *addCloseButtonRow(QBoxLayout *layout, const QString &caption, QWidget *window);

} // namespace pagelayout
