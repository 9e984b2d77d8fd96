#pragma once

class ScriptFiles;
class WindowRegistry;

// Registers the windows of the script files and autosave with the window
// registry: TForm269, TForm270, TForm530 ("Neu") and TForm531 (autosave).
// `files` must outlive the registry's windows.
void registerEditorWindows(WindowRegistry &registry, ScriptFiles &files);
