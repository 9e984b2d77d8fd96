#include "textpages/TextPages.h"

#include "core/MenuCommand.h"
#include "core/WindowRegistry.h"
#include "textpages/AboutPage.h"
#include "textpages/ErrorPage.h"
#include "textpages/HelpPage.h"
#include "textpages/NoticePage.h"
#include "textpages/NotesPage.h"
#include "textpages/TutorialPage.h"

#include <QAction>
#include <QMenu>

#include <memory>

namespace {

struct Tutorial {
    int page;
    const char *title;
    const char *menuCaption;
};

// Page 4's menu caption differs from its window title.
const Tutorial kTutorials[] = {
    {2, "Python Teil 1", "Python Teil 1"},
    {3, "Python Teil 2", "Python Teil 2"},
    {4, "Python Eventscript Teil 3", "Python - Eventscript Teil 3"},
    {5, "Popup", "Popup"},
    {6, "Variablen in Befehlen und Methoden", "Variablen in Befehlen und Methoden"},
    {7, "IF Abfragen", "IF Abfragen"},
    {8, "Regel Popup", "Regel Popup"},
};

} // namespace

void registerTextPages(WindowRegistry &registry)
{
    for (const Tutorial &t : kTutorials) {
        const int page = t.page;
        const QString title = QString::fromUtf8(t.title);
        registry.add(page, [page, title] { return new TutorialPage(title, TutorialPage::tutorialText(page)); });
    }
    registry.add(textpages::NoticePage, [] { return new NoticePage; });
    registry.add(textpages::AboutPage, [] { return new AboutPage; });
    registry.add(textpages::NotesPage, [] { return new NotesPage; });
    for (const ErrorPageContent &content : errorPages())
        registry.add(content.page, [&content] { return new ErrorPage(content); });
    registry.add(textpages::HelpPage, [] { return new HelpPage; });
}

QList<TextMenuEntry> tutorialEntries()
{
    QList<TextMenuEntry> entries;
    for (const Tutorial &t : kTutorials)
        entries.append({QString::fromUtf8(t.menuCaption), t.page, true});
    return entries;
}

QList<TextMenuEntry> errorCodeEntries()
{
    QList<TextMenuEntry> entries;
    for (const ErrorPageContent &content : errorPages())
        entries.append({content.menuCaption, content.page, false});
    return entries;
}

QList<QAction *> addTextPageItems(QMenu *menu, const QList<TextMenuEntry> &entries, bool checkMarks)
{
    QList<QAction *> actions;
    for (const TextMenuEntry &entry : entries) {
        QAction *action = menucommand::add(menu, entry.caption, {});
        action->setCheckable(checkMarks);
        const int page = entry.page;
        const bool modal = entry.modal;
        // A click has already flipped a checkable action by the time the
        // handler runs, a direct call has not; so the mark is set from a
        // state of its own, shared by every copy of the handler. It is set
        // before opening, since a modal opening returns only on closing.
        auto marked = std::make_shared<bool>(false);
        menucommand::bind(action, [action, page, modal, checkMarks, marked] {
            if (checkMarks) {
                *marked = !*marked;
                action->setChecked(*marked);
            }
            openWindow(page, modal);
        });
        actions << action;
    }
    return actions;
}
