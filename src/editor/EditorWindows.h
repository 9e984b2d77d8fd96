#pragma once

#include "core/MainEntries.h"
#include "core/WindowTable.h"

class FindController;
class ScriptFiles;
class WindowRegistry;

// Window numbers of the script files and autosave.
namespace editorwindows {
constexpr int NewScript = windowtable::single("NewScript");           // "Neu": keep or drop the script
constexpr int AuthorQuestion = windowtable::single("AuthorQuestion"); // whether to add author info
constexpr int AuthorKind = windowtable::single("AuthorKind");         // which kind of author info
constexpr int Autosave = windowtable::single("Autosave");
} // namespace editorwindows

// Registers the windows of the script files and autosave with the window
// registry: TForm269, TForm270, TForm530 ("Neu") and TForm531 (autosave).
// `files` must outlive the registry's windows.
void registerEditorWindows(WindowRegistry &registry, ScriptFiles &files);

// The editor's commands of the main window: "Datei" (but "Beenden"), the
// search items, "Autosave", the save and autosave items of the tray and the
// editing items of the context menu. `find` is the one find dialog's.
MainEntries editorEntries(ScriptFiles &files, FindController &find);
