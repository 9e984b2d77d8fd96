#pragma once

#include <QObject>

class ScriptEditor;

// Something the script editor does beyond plain Scintilla: smart keys, the
// selection an undo restores, the typing help. Owned by the editor, and
// switched off with setEnabled(false), after which it does nothing.
class EditorBehaviour : public QObject
{
    Q_OBJECT
public:
    explicit EditorBehaviour(ScriptEditor *editor);

    ScriptEditor *editor() const { return m_editor; }
    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool enabled) { m_enabled = enabled; }

private:
    ScriptEditor *m_editor;
    bool m_enabled = true;
};

// The behaviours every script editor has: smart keys, paste through
// InsertSnippet and the selection its undo restores. The editor attaches
// them itself; the typing help comes on top (attachCatalogueAssist).
void attachEditorBehaviours(ScriptEditor *editor);

// The behaviour of the given type attached to the editor, or null.
template <typename Behaviour>
Behaviour *editorBehaviour(const QObject *editor)
{
    return editor->findChild<Behaviour *>(QString(), Qt::FindDirectChildrenOnly);
}
