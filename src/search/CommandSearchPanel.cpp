#include "search/CommandSearchPanel.h"

#include "core/Prompts.h"

#include <QEvent>
#include <QHeaderView>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTreeWidget>

namespace {

// Resumes a widget's redrawing when it goes out of scope, also when adding
// rows throws.
class UpdatesSuspended
{
public:
    explicit UpdatesSuspended(QWidget *widget) : m_widget(widget) { m_widget->setUpdatesEnabled(false); }
    ~UpdatesSuspended() { m_widget->setUpdatesEnabled(true); }
    UpdatesSuspended(const UpdatesSuspended &) = delete;
    UpdatesSuspended &operator=(const UpdatesSuspended &) = delete;

private:
    QWidget *m_widget;
};

} // namespace

CommandSearchPanel::CommandSearchPanel(QMenuBar *menu, QLineEdit *edtCommandSearchValue,
                                       QPushButton *btnCommandSearchStart, QPushButton *btnCommandSearchClose,
                                       QTreeWidget *lstCommandSearchResults, QObject *parent)
    : QObject(parent),
      m_search(new TMainMenuSearch(this)),
      m_value(edtCommandSearchValue),
      m_list(lstCommandSearchResults)
{
    m_search->setObjectName(QStringLiteral("MainMenuSearch"));
    m_search->MainMenu = menu;

    // The column width is set by hand below; a stretching header would
    // override it.
    m_list->header()->setStretchLastSection(false);
    // The column is as wide as the list, so a horizontal scroll bar would
    // only cover one of the few visible rows.
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    connect(btnCommandSearchStart, &QPushButton::clicked, this, &CommandSearchPanel::btnCommandSearchStartClick);
    connect(btnCommandSearchClose, &QPushButton::clicked, this, &CommandSearchPanel::Button1Click);

    // Double clicks anywhere on the list count, also on the empty area below
    // the rows; the view's own signal only reports clicks on a row.
    m_list->viewport()->installEventFilter(this);
    // The column follows the list on every paint of the main window, and on
    // the list's own resizes, which do not always repaint the main window.
    m_list->installEventFilter(this);
    if (QWidget *form = m_list->window(); form != m_list)
        form->installEventFilter(this);
    FormPaint();
}

void CommandSearchPanel::btnCommandSearchStartClick()
{
    if (m_value->text().isEmpty()) {
        Prompts::get().error(QStringLiteral("Es wurde kein Suchbefehl eingegeben!"));
        return;
    }
    m_list->clear();
    m_list->hide();

    m_search->Search(m_value->text());
    if (m_search->Results().isEmpty()) {
        Prompts::get().information(QStringLiteral("Leider nichts gefunden..."));
        return;
    }
    ShowSearchResults();
}

void CommandSearchPanel::ShowSearchResults()
{
    const TMainMenuSearchResults &results = m_search->Results();
    {
        UpdatesSuspended suspended(m_list);
        QList<QTreeWidgetItem *> rows;
        rows.reserve(results.count());
        for (int i = 0; i < results.count(); ++i)
            rows.append(new QTreeWidgetItem(QStringList{results[i]->Path}));
        m_list->addTopLevelItems(rows);
    }
    m_list->show();
}

void CommandSearchPanel::lstCommandSearchResultsDblClick()
{
    const QList<QTreeWidgetItem *> selected = m_list->selectedItems();
    if (selected.isEmpty())
        return;
    const int index = m_list->indexOfTopLevelItem(selected.first());
    const TMainMenuSearchResults &results = m_search->Results();
    if (index < 0 || index >= results.count())
        return;
    // A copy: the handler may run a new search that replaces the results.
    const menucommand::Handler handler = results[index]->ClickHandler;
    if (!handler)
        return;
    handler();
    // Back to the script, where an inserted snippet left the caret. A page
    // the item opened keeps the front: this only picks the focus inside the
    // main window.
    if (QWidget *editor = m_list->window()->findChild<QWidget *>(QStringLiteral("SynEdit1")))
        editor->setFocus(Qt::OtherFocusReason);
}

void CommandSearchPanel::Button1Click()
{
    m_list->hide();
}

void CommandSearchPanel::FormPaint()
{
    m_list->setColumnWidth(0, m_list->width() - 2);
}

bool CommandSearchPanel::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_list->viewport()) {
        if (event->type() == QEvent::MouseButtonDblClick
            && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton)
            lstCommandSearchResultsDblClick();
    } else if (watched == m_list) {
        if (event->type() == QEvent::Resize || event->type() == QEvent::Show)
            FormPaint();
    } else if (event->type() == QEvent::Paint) {
        FormPaint();
    }
    return QObject::eventFilter(watched, event);
}
