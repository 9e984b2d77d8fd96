#pragma once

#include "core/MenuCommand.h"

#include <QMenuBar>
#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>
#include <vector>

class QAction;

// One found menu item.
class TMainMenuSearchResult
{
public:
    TMainMenuSearchResult(menucommand::Handler clickHandler, QAction *menuItem, QString path)
        : ClickHandler(std::move(clickHandler)), MenuItem(menuItem), Path(std::move(path))
    {
    }

    // The item's own handler as it was when the search ran. Calling it has
    // the effect of choosing the item, also while the item is disabled.
    menucommand::Handler ClickHandler;
    // The item itself; not owned.
    QAction *MenuItem;
    // Captions from the top-level menu down to the item, "&" removed,
    // joined by " > ".
    QString Path;
};

// The results of one search, in the order found. Owns its elements.
class TMainMenuSearchResults
{
public:
    int count() const { return int(m_items.size()); }
    bool isEmpty() const { return m_items.empty(); }
    TMainMenuSearchResult *item(int index) const { return m_items.at(std::size_t(index)).get(); }
    TMainMenuSearchResult *operator[](int index) const { return item(index); }

    void add(std::unique_ptr<TMainMenuSearchResult> result) { m_items.push_back(std::move(result)); }
    void clear() { m_items.clear(); }

private:
    std::vector<std::unique_ptr<TMainMenuSearchResult>> m_items;
};

// Searches the captions of a menu bar's item tree and collects every item
// with a click handler that the search reaches, in menu order.
class TMainMenuSearch : public QObject
{
    Q_OBJECT
public:
    explicit TMainMenuSearch(QObject *parent = nullptr) : QObject(parent) {}

    // The menu bar to search; not owned. A menu bar that has gone away
    // counts as none assigned.
    QPointer<QMenuBar> MainMenu;

    const TMainMenuSearchResults &Results() const { return m_results; }

    // Replaces Results with every item whose caption, or an ancestor's
    // caption, contains `text` (case-sensitive, as stored, "&" included).
    // An empty text or no menu bar leaves the previous results.
    void Search(const QString &text);

private:
    void SearchItem(QAction *item, const QString &text, bool matched, const QString &path);

    TMainMenuSearchResults m_results;
};
