#pragma once

#include <QMainWindow>
#include <QRect>
#include <QString>

#include <array>

class QLabel;
class QPlainTextEdit;

namespace todo {

// Slots are numbered 1 to 20, row by row in four rows of five.
constexpr int kSlotCount = 20;

// Where slot `n` sits on the board: its heading bar and, directly below it,
// the read-only box with the description.
QRect headingGeometry(int n);
QRect textGeometry(int n);

// Throws Failure for a number outside 1 to 20.
void checkSlotNumber(int n);

} // namespace todo

// The to-do board: twenty fixed slots, all hidden at start. The notes live
// only in these controls, so nothing survives the end of the program.
class TForm273 : public QMainWindow
{
    Q_OBJECT
public:
    explicit TForm273(QWidget *parent = nullptr);

    // Writes a note into slot `n` (replacing what it held) and shows it.
    void writeSlot(int n, const QString &heading, const QString &description);
    // Hides slot `n`; its heading and description stay in it.
    void hideSlot(int n);

    bool isSlotShown(int n) const;
    QString heading(int n) const;
    QString description(int n) const;
    QLabel *headingBar(int n) const;
    QPlainTextEdit *textBox(int n) const;

    void setVisible(bool visible) override;

private:
    struct Slot {
        QLabel *heading = nullptr;
        QPlainTextEdit *text = nullptr;
    };
    const Slot &slotAt(int n) const;
    void ensureSlots() const;
    void buildSlots();

    std::array<Slot, todo::kSlotCount> m_slots;
};
