#pragma once

#include <QString>
#include <QStringList>

class ScriptEditor;

// The one way text from the catalogue, the description pages, the author
// info and the clipboard enters the script: replaces the selection (or
// inserts at the caret) as a single undo step. Later lines of the snippet
// start at column 1, exactly as written; the caret ends after the text.
void InsertSnippet(ScriptEditor *editor, const QString &snippet);

// Splits at CR, LF or CR LF, each one break. "a\r" gives {"a", ""}.
QStringList splitSnippetLines(const QString &text);
