/*
 * Makes the text pages known to the rest of the program in two steps: registerTextPages gives the
 * registry a function that creates each window, and textPageEntries lists the menu items that open
 * them by the same page numbers. The tutorials for both come from one table, which is checked
 * against the window table while compiling; the error pages come from errorPages().
 */
#include "textpages/TextPages.h"

#include "core/WindowRegistry.h"
#include "core/WindowTable.h"
#include "textpages/AboutPage.h"
#include "textpages/ErrorPage.h"
#include "textpages/HelpPage.h"
#include "textpages/NoticePage.h"
#include "textpages/NotesPage.h"
#include "textpages/TutorialPage.h"


namespace {

// `page` is the window number and also picks the tutorial's text file.
struct Tutorial {
    int page;
    const char *title;
    const char *menuCaption;
};

// Page 4's menu caption differs from its window title.
constexpr Tutorial kTutorials[] = {
    {2, "Python Teil 1", "Python Teil 1"},
    {3, "Python Teil 2", "Python Teil 2"},
    {4, "Python Eventscript Teil 3", "Python - Eventscript Teil 3"},
    {5, "Popup", "Popup"},
    {6, "Variablen in Befehlen und Methoden", "Variablen in Befehlen und Methoden"},
    {7, "IF Abfragen", "IF Abfragen"},
    {8, "Regel Popup", "Regel Popup"},
};

consteval bool tutorialsInTable()
{
    for (const Tutorial &t : kTutorials)
        if (!windowtable::is(t.page, "Tutorial"))
            return false;
    // The loop finds entries the window table does not know; comparing the counts finds the
    // reverse, such as an eighth "Tutorial" row there with only seven entries here.
    return std::size(kTutorials) == std::size_t(windowtable::count("Tutorial"));
}
static_assert(tutorialsInTable(), "every tutorial page has its row in the window table, and only they");

} // namespace

void registerTextPages(WindowRegistry &registry)
{
    for (const Tutorial &t : kTutorials) {
        const int page = t.page;
        const QString title = QString::fromUtf8(t.title);
        // Page and title are captured by value, as both end with the loop pass. The text is read
        // when the window is created.
        registry.add(page, [page, title] { return new TutorialPage(title, TutorialPage::tutorialText(page)); });
    }
    registry.add(textpages::NoticePage, [] { return new NoticePage; });
    registry.add(textpages::AboutPage, [] { return new AboutPage; });
    registry.add(textpages::NotesPage, [] { return new NotesPage; });
    // These functions keep a reference to the content, so the list must live as long as they can
    // be called.
    for (const ErrorPageContent &content : errorPages())
        registry.add(content.page, [&content] { return new ErrorPage(content); });
    registry.add(textpages::HelpPage, [] { return new HelpPage; });
}

MainEntries textPageEntries()
{
    using namespace mainentry;
    MainEntries list;
    // Counts up per tutorial, from 601 for page 2 to 607 for page 8, while the error pages further
    // down all share 810.
    int rank = 601;
    for (const Tutorial &t : kTutorials) {
        MainEntry entry = opens({"Tutorials", QString::fromUtf8(t.menuCaption)}, rank++, t.page, true);
        entry.checkable = true;
        list << entry;
    }
    list << opens({"Addons", "Readme"}, 701, textpages::NoticePage, true);
    for (const ErrorPageContent &content : errorPages())
        list << opens({"Sonstiges", "Fehlercodes", content.menuCaption}, 810, content.page, false);
    MainEntry info = opens({"?", "Info"}, 1001, textpages::AboutPage, true);
    // The same entry gets a second place, in the tray, under its own caption.
    info.tray = EntryPlace{{"Über..."}, 6, true};
    list << info;
    MainEntry help = opens({"?", "Hilfe"}, 1030, textpages::HelpPage, false);
    help.menuBar->separatorBefore = true;
    list << help;
    return list;
}
