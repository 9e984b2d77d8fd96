#pragma once

class QKeyEvent;
class ScriptEditor;

// The keys whose behaviour differs from Scintilla's own: smart Tab, smart
// Backspace, Enter with auto indent, the enhanced End key, and Alt+letter,
// which types nothing.
// Returns true when the key was handled (or swallowed).
namespace editorkeys {

bool handle(ScriptEditor *editor, QKeyEvent *event);

// Visual column of the next non-blank character of the nearest line above
// that reaches past `column`, or -1. Exposed for tests.
int smartTabColumn(ScriptEditor *editor, int line, int column);

} // namespace editorkeys
