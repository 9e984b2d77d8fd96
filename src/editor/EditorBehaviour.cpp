#include "editor/EditorBehaviour.h"

#include "editor/EditorKeys.h"
#include "editor/InsertSnippet.h"
#include "editor/ScriptEditor.h"

EditorBehaviour::EditorBehaviour(ScriptEditor *editor) : QObject(editor), m_editor(editor) {}

void attachEditorBehaviours(ScriptEditor *editor)
{
    editor->setSmartKeys(new SmartKeys(editor));
    new UndoSelections(editor);
    QObject::connect(editor, &ScriptEditor::pasteRequested, editor,
                     [editor](const QString &text) { InsertSnippet(editor, text); });
}
