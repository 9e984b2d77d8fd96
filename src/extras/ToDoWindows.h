#pragma once

#include "core/WindowTable.h"

#include <QWidget>

#include <array>

class QCheckBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class TForm273;

namespace todo {

constexpr int kBoardWindow = windowtable::single("ToDoBoard");
constexpr int kEntryWindow = windowtable::single("ToDoEntry");
constexpr int kDeleteWindow = windowtable::single("ToDoDelete");

// The twenty boxes "ToDo 1" to "ToDo 20", 1 to 10 in the left column and
// 11 to 20 in the right one.
class SlotChoice : public QWidget
{
    Q_OBJECT
public:
    explicit SlotChoice(QWidget *parent = nullptr);

    QCheckBox *box(int n) const;
    // The checked slot numbers, ascending.
    QList<int> checked() const;
    void checkAll();

private:
    std::array<QCheckBox *, 20> m_boxes{};
};

} // namespace todo

// The entry window: one heading and description, written into every checked
// slot. Its fields and boxes are never cleared, so the last note and choice
// are there again next time.
class TForm274 : public QWidget
{
    Q_OBJECT
public:
    explicit TForm274(TForm273 *board, QWidget *parent = nullptr);

    QLineEdit *headingField() const { return m_heading; }
    QPlainTextEdit *descriptionField() const { return m_description; }
    QCheckBox *box(int n) const { return m_choice->box(n); }
    QPushButton *createButton() const { return m_create; }

    // "Erstellen"
    void Button1Click();

private:
    TForm273 *m_board;
    QLineEdit *m_heading;
    QPlainTextEdit *m_description;
    todo::SlotChoice *m_choice;
    QPushButton *m_create;
};

// The delete window: hides every checked slot. Its boxes keep their state.
class TForm275 : public QWidget
{
    Q_OBJECT
public:
    explicit TForm275(TForm273 *board, QWidget *parent = nullptr);

    QCheckBox *box(int n) const { return m_choice->box(n); }
    QPushButton *deleteButton() const { return m_delete; }
    QPushButton *markAllButton() const { return m_markAll; }

    // "Löschen"
    void Button1Click();
    // "Alles Markieren"
    void Button2Click();

private:
    TForm273 *m_board;
    todo::SlotChoice *m_choice;
    QPushButton *m_delete;
    QPushButton *m_markAll;
};
