#pragma once

#include <QIcon>
#include <QImage>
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

// The pictures painted at build time are stored as raw 32-bit pixels behind
// a header of width and height, so start-up uses them in place: decoding a
// picture file makes Qt load every image format plugin to ask it first.
// rawPicture() gives a null image when the resource is missing or damaged.
bool writeRawPicture(const QString &file, const QImage &image);
QImage rawPicture(const QString &resource, QImage::Format format);

} // namespace artwork
