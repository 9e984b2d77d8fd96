#include "editor/EditorBehaviour.h"

#include "editor/EditorKeys.h"
#include "editor/InsertSnippet.h"
#include "editor/ScriptEditor.h"
#include "editor/TrimEditedLines.h"

EditorBehaviour::EditorBehaviour(ScriptEditor *editor) : QObject(editor), m_editor(editor) {}

void attachEditorBehaviours(ScriptEditor *editor)
{
    editor->setSmartKeys(new SmartKeys(editor));
    editor->setTrimming(new TrimEditedLines(editor));
    new UndoSelections(editor);
    QObject::connect(editor, &ScriptEditor::pasteRequested, editor,
                     [editor](const QString &text) { InsertSnippet(editor, text); });
}
