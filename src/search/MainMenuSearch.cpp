/*
 * Walks the menu bar's tree depth first and records the items that have a handler. Two things
 * travel down with the recursion: whether the item or an ancestor has matched, and the path of
 * captions so far.
 */
#include "search/MainMenuSearch.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

void TMainMenuSearch::Search(const QString &text)
{
    if (text.isEmpty() || !MainMenu)
        return;
    // Frees the previous result objects, so pointers taken from Results() do not outlast a new
    // search.
    m_results.clear();
    const QList<QAction *> top = MainMenu->actions();
    // Menus that make their items on first opening are made whole first.
    for (QAction *item : top) {
        if (QMenu *sub = item->menu())
            menucommand::complete(sub);
    }
    for (QAction *item : top)
        SearchItem(item, text, false, QString());
}

void TMainMenuSearch::SearchItem(QAction *item, const QString &text, bool matched, const QString &path)
{
    const QString caption = menucommand::caption(item);
    QString itemPath = path;
    if (!itemPath.isEmpty())
        itemPath += QLatin1String(" > ");
    itemPath += QString(caption).remove(QLatin1Char('&'));

    // The mark stays in the caption for matching: "Da&tei" does not contain "Dat".
    if (!matched)
        matched = caption.contains(text, Qt::CaseSensitive);

    // A matching item without a handler adds no result, but its children are still visited and
    // count as matched.
    if (matched) {
        if (menucommand::Handler handler = menucommand::handler(item))
            m_results.add(std::make_unique<TMainMenuSearchResult>(std::move(handler), item, itemPath));
    }

    if (const QMenu *sub = item->menu()) {
        const QList<QAction *> children = sub->actions();
        for (QAction *child : children)
            SearchItem(child, text, matched, itemPath);
    }
}
