#pragma once

#include <QIcon>

// The small pictures of the description pages' buttons, drawn once and
// shared by every page.
namespace pagepictures {

const QIcon &checkMark();     // green tick of the "Ok" button
const QIcon &pin();           // green pin of the insert button
const QIcon &chevronLeft();   // black, previous page
const QIcon &chevronRight();  // black, next page

} // namespace pagepictures
