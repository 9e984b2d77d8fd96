#pragma once

#include <QString>

class QsciScintilla;

// Scintilla places its call tip and completion list next to the caret
// without looking at the screen: near the right or bottom edge of a small
// screen they are cut off. These keep them whole.
namespace popupplacement {

// Moves the editor's visible popups (call tip, completion list) fully onto
// the screen's work area. One that would hang over the bottom goes above
// the caret's line instead, so that it never covers what is typed.
void keepOnScreen(QsciScintilla *editor);

// A call tip text with lines too wide for the editor's screen broken after
// a comma or a blank; continued lines are indented.
QString wrappedForScreen(const QsciScintilla *editor, const QString &tip);

} // namespace popupplacement
