#pragma once

class ScriptEditor;

// Attaches the catalogue's help while typing to a script editor: the
// completion list, call tips, F1 and the marks on misspelt names. Each is a
// small object owned by the editor.
void attachCatalogueAssist(ScriptEditor *editor);
