#include "editor/EditorWindows.h"

#include "core/WindowRegistry.h"
#include "editor/Autosave.h"
#include "editor/NewScriptWindows.h"

void registerEditorWindows(WindowRegistry &registry, ScriptFiles &files)
{
    registry.add(269, [&files, &registry] { return new TForm269(files, registry); });
    registry.add(270, [&registry] { return new TForm270(registry); });
    registry.add(530, [&files] { return new TForm530(files); });
    registry.add(531, [&files] { return new TForm531(files); });
}
