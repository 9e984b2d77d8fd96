/*
 * Two small windows that act on the to-do board through the same grid of slot boxes: one writes a
 * note into the ticked slots, the other hides them. A click turns the ticked boxes into a list of
 * slot numbers, and each number becomes one call to the board. Slot numbers start at 1 and the box
 * array at 0, so the array accesses subtract one. Both windows keep a plain pointer to the board,
 * which has to stay alive as long as their buttons can be clicked.
 */
#include "extras/ToDoWindows.h"

#include "core/Failure.h"
#include "core/WindowPlacement.h"
#include "extras/ToDoBoard.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace todo {

SlotChoice::SlotChoice(QWidget *parent) : QWidget(parent)
{
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    const int perColumn = kSlotCount / 2;
    for (int n = 1; n <= kSlotCount; ++n) {
        auto *box = new QCheckBox(QStringLiteral("ToDo %1").arg(n), this);
        box->setObjectName(QStringLiteral("CheckBox%1").arg(n));
        // Fills the left column first: box 10 lands in row 9, column 0, and box 11 in row 0,
        // column 1.
        grid->addWidget(box, (n - 1) % perColumn, (n - 1) / perColumn);
        m_boxes[n - 1] = box;
    }
}

QCheckBox *SlotChoice::box(int n) const
{
    // Has to come before the access, because the array's operator[] does not test its index: 0
    // would read in front of the first element.
    checkSlotNumber(n);
    return m_boxes[n - 1];
}

QList<int> SlotChoice::checked() const
{
    QList<int> numbers;
    for (int n = 1; n <= kSlotCount; ++n) {
        if (m_boxes[n - 1]->isChecked())
            numbers << n;
    }
    return numbers;
}

void SlotChoice::checkAll()
{
    for (QCheckBox *box : m_boxes)
        box->setChecked(true);
}

} // namespace todo

namespace {

// Runs in the constructors' initialiser lists, so a null board throws before a child widget is
// made, and the click handlers can use m_board without testing it.
TForm273 *requireBoard(TForm273 *board)
{
    if (!board)
        throw Failure(QStringLiteral("Die ToDo-Tafel fehlt"));
    return board;
}

} // namespace

TForm274::TForm274(TForm273 *board, QWidget *parent)
    : QWidget(parent, Qt::Window), m_board(requireBoard(board))
{
    setWindowTitle(QStringLiteral("ToDo"));
    placement::makeSecondary(this);

    auto *layout = new QVBoxLayout(this);
    auto *headingLabel = new QLabel(QStringLiteral("Überschrift"), this);
    layout->addWidget(headingLabel);
    m_heading = new QLineEdit(this);
    m_heading->setObjectName(QStringLiteral("Edit1"));
    headingLabel->setBuddy(m_heading); // names the field for screen readers
    layout->addWidget(m_heading);
    auto *descriptionLabel = new QLabel(QStringLiteral("Beschreibung"), this);
    layout->addWidget(descriptionLabel);
    m_description = new QPlainTextEdit(this);
    m_description->setObjectName(QStringLiteral("Memo1"));
    descriptionLabel->setBuddy(m_description);
    m_description->setMinimumHeight(120);
    m_description->setTabChangesFocus(true); // Tab moves on to the boxes, as in the other fields
    layout->addWidget(m_description);
    m_choice = new todo::SlotChoice(this);
    layout->addWidget(m_choice);
    m_create = new QPushButton(QStringLiteral("Erstellen"), this);
    m_create->setObjectName(QStringLiteral("Button1"));
    layout->addWidget(m_create);
    connect(m_create, &QPushButton::clicked, this, &TForm274::Button1Click);
    placement::installDialogKeys(this, m_create); // Enter creates, Escape closes

    // Takes the hinted height but at least 320 pixels of width: a hint of 250 by 500 becomes 320
    // by 500.
    resize(sizeHint().expandedTo(QSize(320, 0)));
    placement::centreOnScreen(this);
}

void TForm274::Button1Click()
{
    const QList<int> chosen = m_choice->checked();
    for (const int n : chosen)
        m_board->writeSlot(n, m_heading->text(), m_description->toPlainText());
    // With no box ticked nothing is written and the window stays open, so the typed text is still
    // there when a slot is chosen.
    if (!chosen.isEmpty())
        close();
}

TForm275::TForm275(TForm273 *board, QWidget *parent)
    : QWidget(parent, Qt::Window), m_board(requireBoard(board))
{
    setWindowTitle(QStringLiteral("ToDo"));
    placement::makeSecondary(this);

    auto *layout = new QVBoxLayout(this);
    m_choice = new todo::SlotChoice(this);
    layout->addWidget(m_choice);
    m_delete = new QPushButton(QStringLiteral("Löschen"), this);
    m_delete->setObjectName(QStringLiteral("Button1"));
    layout->addWidget(m_delete);
    m_markAll = new QPushButton(QStringLiteral("Alles Markieren"), this);
    m_markAll->setObjectName(QStringLiteral("Button2"));
    layout->addWidget(m_markAll);
    connect(m_delete, &QPushButton::clicked, this, &TForm275::Button1Click);
    placement::installDialogKeys(this, m_delete); // Enter deletes the ticked notes, Escape closes
    connect(m_markAll, &QPushButton::clicked, this, &TForm275::Button2Click);

    resize(sizeHint());
    placement::centreOnScreen(this);
}

void TForm275::Button1Click()
{
    const QList<int> chosen = m_choice->checked();
    for (const int n : chosen)
        m_board->hideSlot(n);
    // An empty choice hides nothing and leaves the window open.
    if (!chosen.isEmpty())
        close();
}

void TForm275::Button2Click()
{
    // Only ticks the boxes; slots are hidden when Button1Click runs afterwards.
    m_choice->checkAll();
}
