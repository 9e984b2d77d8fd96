#pragma once

#include <Qsci/qsciscintilla.h>

#include <QPointer>

class PythonLexer;
class SmartKeys;
class TrimEditedLines;

// The script editor (SynEdit1 in the main window). A QScintilla widget set up
// the way the program's users know it: Courier New 10 pt, a line-number
// gutter, four-column tabs typed as spaces, Python highlighting. The document
// uses CR LF internally, so text() is the lines joined by CR LF. Smart keys,
// trimming and the undo selection are behaviours the constructor attaches
// (attachEditorBehaviours); the editor tells them what happens by signals.
class ScriptEditor : public QsciScintilla
{
    Q_OBJECT
public:
    // Undo steps kept; see the note in the constructor.
    static constexpr int kUndoLimit = 1024;

    explicit ScriptEditor(QWidget *parent = nullptr);

    QString eolString() const { return QStringLiteral("\r\n"); }

    // Byte positions, as Scintilla counts them.
    QString textRange(long start, long end) const;
    QByteArray rawBytes(long start, long end) const;
    void replaceRange(long start, long end, const QString &text);

    // The lines of the script, without line-break characters. An empty
    // document has no lines.
    QStringList scriptLines() const;
    // Replaces the whole text; the modified flag stays as it was and the
    // undo history starts anew.
    void setScriptLines(const QStringList &lines);
    // The same from the document's own form: UTF-8, lines joined by CR LF.
    // NUL characters inside a line are kept.
    void setScriptText(const QByteArray &utf8);
    void clearScriptLines();

    // The modified flag: set by every edit, unset again when undo returns to
    // the last clean state, cleared only by saving.
    bool isScriptModified() const { return m_forcedModified || SendScintilla(SCI_GETMODIFY) != 0; }
    void clearScriptModified() { m_forcedModified = false; setModified(false); }
    // A text put back without edits (a recovered one) still counts as unsaved.
    void markScriptModified() { m_forcedModified = true; }

    // The keys asked before Scintilla's own (see attachEditorBehaviours).
    void setSmartKeys(SmartKeys *keys);
    void setTrimming(TrimEditedLines *trim);

    // Edit commands of the context menu and the keyboard. paste() hands the
    // clipboard text on (pasteRequested); InsertSnippet takes it from there.
    void paste() override;
    void undo() override;
    void redo() override;
    void deleteSelection();

    // Trailing spaces of the line the caret just left, if the user edited it
    // (TrimEditedLines does the work).
    void trimLeftLine(int line);
    // Every line the user edited loses its trailing blanks now, the caret's
    // line included (saving does this once the file is written).
    void trimEditedLines();
    // The document's bytes as trimEditedLines() would leave them, with the
    // editor untouched: a save writes these and trims only when it succeeded.
    QByteArray trimmedScriptBytes() const;

    // The insertion or deletion announced last is done: its notices go out
    // now (userEdited, textChanged, linesChanged).
    void finishPendingEdit() { finishEdit(); }
    // Edits made while false are the program's, not the user's.
    void setEditsByUser(bool byUser) { m_notByUser = !byUser; }
    // While a screen reader listens the editor asks QScintilla for every
    // edit notice, so the reader hears what changed; see applyNoticeMask().
    void setScreenReaderListening(bool listening);

signals:
    // Ctrl+F in the editor (the context menu's "&Find...").
    void findRequested();
    // paste() with text on the clipboard, editor not read-only.
    void pasteRequested(const QString &text);
    // Around undo(); the finished one comes once the undone edit is done.
    void undoStarting();
    void undoFinished();
    // setScriptText() replaced the text and started the undo history anew.
    void scriptReplaced();
    // The user inserted or deleted text on `firstLine`; lines after it moved
    // by `linesAdded`.
    void userEdited(int firstLine, int linesAdded);
    // The caret is on `line`, perhaps still the line it was on.
    void caretLineSeen(int line);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

signals:
    // The main window builds the context menu; the editor only asks for it.
    void contextMenuRequested(const QPoint &globalPos);

private:
    void onModified(int position, int modificationType, const char *text, int length,
                    int linesAdded, int line, int foldLevelNow, int foldLevelPrev,
                    int token, int annotationLinesAdded);
    void onCursorMoved(int line, int index);
    void finishEdit(bool emitSignals = true);
    void applyNoticeMask();
    void applySettings();
    void updateGutterWidth();
    void narrowScrollWidth();

    PythonLexer *m_lexer = nullptr;
    QPointer<SmartKeys> m_keys;
    QPointer<TrimEditedLines> m_trim;
    bool m_notByUser = false; // loading and trimming are no edits of the user
    bool m_forcedModified = false; // loading keeps a set flag without undo history
    // The insertion or deletion announced last, until it is known to be done.
    struct PendingEdit {
        bool active = false;
        bool byUser = false;
        long position = 0;
        int linesBefore = 0;
    };
    PendingEdit m_pendingEdit;
    bool m_finishQueued = false;
    bool m_narrowQueued = false;
    bool m_screenReader = false;
};
