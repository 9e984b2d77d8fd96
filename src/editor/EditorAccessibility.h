#pragma once

// QScintilla's accessible interface turns the caret's byte position into a
// character count from the document start on every keystroke and every
// screen update, whether or not an assistive technology listens; Qt creates
// that interface as soon as an editor is shown. In a large script this made
// a keystroke cost a tenth of a second near the end. While accessibility is
// off, script editors get a plain widget interface instead; once a screen
// reader switches it on they get QScintilla's full text interface again.
namespace editoraccessibility {

// Idempotent; ScriptEditor calls it before its first editor is shown.
void install();

// Whether a screen reader has switched accessibility on.
bool listening();

} // namespace editoraccessibility
