#include "editor/CatalogueAssist.h"

#include "editor/CallTips.h"
#include "editor/Completion.h"
#include "editor/DocumentationKey.h"
#include "editor/Marks.h"
#include "editor/ScriptEditor.h"

void attachCatalogueAssist(ScriptEditor *editor)
{
    new Completion(editor);
    new CallTips(editor);
    new DocumentationKey(editor);
    new Marks(editor);
}
