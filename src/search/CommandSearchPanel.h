#pragma once

#include "search/MainMenuSearch.h"

#include <QObject>

class QEvent;
class QLineEdit;
class QPushButton;
class QTreeWidget;

// The search bar of the main window: the text field, "Suche Starten",
// "Schließen" and the result list below them. Runs MainMenuSearch over the
// menu bar and runs a found item when its row is double-clicked.
//
// Works on controls the main window owns and lays out; the list sits between
// the bar and the editor in the window's layout, so showing or hiding it
// moves the editor.
class CommandSearchPanel : public QObject
{
    Q_OBJECT
public:
    CommandSearchPanel(QMenuBar *menu, QLineEdit *edtCommandSearchValue, QPushButton *btnCommandSearchStart,
                       QPushButton *btnCommandSearchClose, QTreeWidget *lstCommandSearchResults,
                       QObject *parent = nullptr);

    TMainMenuSearch *MainMenuSearch() const { return m_search; }

    // "Suche Starten".
    void btnCommandSearchStartClick();
    // Fills the list with the paths of the current results and shows it.
    void ShowSearchResults();
    // Double click on the list: runs the selected row's item.
    void lstCommandSearchResultsDblClick();
    // "Schließen".
    void Button1Click();
    // Keeps the list's column 2 pixels narrower than the list.
    void FormPaint();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    TMainMenuSearch *m_search;
    QLineEdit *m_value;
    QTreeWidget *m_list;
};
