#pragma once

#include <QObject>

#include <functional>

class ScriptEditor;

// F1 on a word of the script opens its description page, in the page's own
// show mode, exactly as the menu's "Beschreibung" does: a command, a library
// function, a module, an event, or an event variable (the page of the event
// whose handler it stands in). A word without a page does nothing.
class DocumentationKey : public QObject
{
    Q_OBJECT
public:
    using Opener = std::function<void(int page, bool modal)>;

    // `open` defaults to the catalogue's own way of opening a page.
    explicit DocumentationKey(ScriptEditor *editor, Opener open = {});

    // The page for the caret's word, {0, false} for none.
    std::pair<int, bool> pageAtCaret() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    ScriptEditor *m_editor;
    Opener m_open;
};
