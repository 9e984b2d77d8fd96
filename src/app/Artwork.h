#pragma once

#include <QIcon>
#include <QPixmap>

// The program's own pictures, painted at start-up (no image files needed).
namespace artwork {

// The splash picture: "Veltrano" over a globe on a dark ground with faint
// script lines behind it.
QPixmap splash(const QSize &size);

// The program icon (a small globe), used for the windows and the tray. Its
// pictures are painted at build time (paintedIcon) and compiled in.
QIcon programIcon();
QPixmap paintedIcon(int size);
const QList<int> &iconSizes();

} // namespace artwork
