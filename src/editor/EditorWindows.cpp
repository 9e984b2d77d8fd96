/*
 * Ties the script files, the find dialog and autosave to the main window. One function gives the
 * window registry a factory per window number; the other returns the menu entries with their
 * places, shortcuts and handlers. Entries that open a window name it by the same constants it is
 * registered under, so a number changed on one side only would break the link.
 */
#include "editor/EditorWindows.h"

#include "core/WindowRegistry.h"
#include "editor/Autosave.h"
#include "editor/DesktopSearch.h"
#include "editor/FindDialog.h"
#include "editor/NewScriptWindows.h"
#include "editor/ScriptEditor.h"
#include "editor/ScriptFiles.h"

#include <QApplication>
#include <QClipboard>

void registerEditorWindows(WindowRegistry &registry, ScriptFiles &files)
{
    using namespace editorwindows;
    // The factories hold references, not copies, so files and registry must still exist whenever
    // one of them runs.
    registry.add(NewScript, [&files, &registry] { return new TForm269(files, registry); });
    registry.add(AuthorQuestion, [&registry] { return new TForm270(registry); });
    registry.add(AuthorKind, [&files] { return new TForm530(files); });
    registry.add(Autosave, [&files] { return new TForm531(files); });
}

MainEntries editorEntries(ScriptFiles &files, FindController &find)
{
    using namespace mainentry;
    // The handlers copy these pointers and run after this function has returned; capturing the
    // local variables by reference would leave them dangling.
    ScriptFiles *f = &files;
    FindController *dialog = &find;
    // Asked for once: the editing handlers keep this pointer, so the script files must go on using
    // the same editor.
    ScriptEditor *e = files.editor();
    MainEntries list;

    list << opens({"Datei", "Neu"}, 101, editorwindows::NewScript, false);
    list << runs({"Datei", "Öffnen"}, 102, [f] { f->open(); });
    MainEntry saveAs = runs({"Datei", "Speichern unter..."}, 103, [f] { f->saveAs(); });
    // The same command in two more places. Rank 7 follows the editing items 1 to 6 below, and true
    // asks for a separator before it.
    saveAs.tray = EntryPlace{{"Speichern unter..."}, 1};
    saveAs.context = EntryPlace{{"Speichern unter..."}, 7, true};
    list << saveAs;

    // Ctrl+S is the find command, never a save.
    MainEntry textSuche = runs({"Sonstiges", "Suche", "Text Suche"}, 821, [dialog] { dialog->show(); });
    textSuche.shortcut = QKeySequence(Qt::CTRL | Qt::Key_S);
    textSuche.shortcutContext = Qt::WindowShortcut;
    list << textSuche;
    list << runs({"Sonstiges", "Suche", "Windows Suche"}, 822, [] { DesktopSearch().run(); });
    MainEntry autosave = opens({"Sonstiges", "Autosave"}, 850, editorwindows::Autosave, false);
    autosave.tray = EntryPlace{{"Autosave"}, 2, true};
    list << autosave;

    // The context menu's editing items: the shortcuts are the editor's own
    // keys and are only shown here.
    auto edit = [&list](const char *caption, int rank, QKeySequence keys, menucommand::Handler h,
                        std::function<bool(bool)> when, bool separatorBefore = false) {
        MainEntry entry;
        entry.context = EntryPlace{{QString::fromUtf8(caption)}, rank, separatorBefore};
        entry.handler = std::move(h);
        entry.shortcut = keys;
        entry.enabledWhen = std::move(when);
        list << entry;
    };
    // Without the focus the editor is not asked at all, and the item counts as disabled.
    const auto selection = [e](bool focus) { return focus && e->hasSelectedText(); };
    edit("Rückgängig", 1, QKeySequence(Qt::CTRL | Qt::Key_Z), [e] { e->undo(); },
         [e](bool focus) { return focus && e->isUndoAvailable(); });
    edit("Ausschneiden", 2, QKeySequence(Qt::CTRL | Qt::Key_X), [e] { e->cut(); }, selection, true);
    edit("Kopieren", 3, QKeySequence(Qt::CTRL | Qt::Key_C), [e] { e->copy(); }, selection);
    // The clipboard is read anew at each check, so one that holds no text leaves the item
    // disabled.
    edit("Einfügen", 4, QKeySequence(Qt::CTRL | Qt::Key_V), [e] { e->paste(); },
         [](bool focus) { return focus && !QApplication::clipboard()->text().isEmpty(); });
    edit("Löschen", 5, QKeySequence(Qt::Key_Delete), [e] { e->deleteSelection(); }, selection);
    edit("Alles Auswählen", 6, QKeySequence(Qt::CTRL | Qt::Key_A), [e] { e->selectAll(true); },
         [](bool focus) { return focus; });
    // "Drucken" (8) is the main window's.
    edit("&Find...", 9, QKeySequence(Qt::CTRL | Qt::Key_F), [dialog] { dialog->show(); }, {});
    return list;
}
