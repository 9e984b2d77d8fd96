/*
 * Builds the board's contact window on top of MailWindow: tick boxes that fill the read-only
 * recipient field, the inherited fields laid out below them, and the client that does the posting.
 * A box is tied to its address by its index in mailboxes() alone; ticking it copies that address
 * into Edit1. The send button hands over to MailWindow::send, which reads the recipient from Edit1
 * and not from the boxes.
 */
#include "community/TForm35.h"

#include "community/Contributors.h"
#include "core/Failure.h"
#include "core/Hosts.h"
#include "core/HttpClient.h"
#include "core/WindowPlacement.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

const QList<TForm35::Mailbox> &TForm35::mailboxes()
{
    // Boxes 4 and 8 belong to the two makers, the first two contributors.
    static const QList<Mailbox> boxes = [] {
        // Read once, at the first call, and kept for the whole run. at() needs a valid index, so
        // the contributors' data must hold at least two records, with the makers first.
        const Contributor &first = contributors::records().at(0);
        const Contributor &second = contributors::records().at(1);
        return QList<Mailbox>{
            {QStringLiteral("Admin"), QStringLiteral("admin@kiln-board.example")},
            {QStringLiteral("Hilfe"), QStringLiteral("hilfe@kiln-board.example")},
            {QStringLiteral("Info"), QStringLiteral("info@kiln-board.example")},
            {first.userName, first.mailbox},
            {QStringLiteral("Service"), QStringLiteral("service@kiln-board.example")},
            {QStringLiteral("Support"), QStringLiteral("support@kiln-board.example")},
            {QStringLiteral("Team"), QStringLiteral("team@kiln-board.example")},
            {second.userName, second.mailbox},
        };
    }();
    return boxes;
}

TForm35::TForm35(QWidget *parent)
    : MailWindow(QUrl(hosts::service() + QLatin1String(mail::kPath)), parent), IdHTTP1(new HttpClient(this))
{
    setWindowTitle(QStringLiteral("Kiln-Board Kontakt"));
    IdHTTP1->setObjectName(QStringLiteral("IdHTTP1"));

    Label1 = new QLabel(QStringLiteral("Empfänger auswählen:"), this);
    Label2 = new QLabel(QStringLiteral("Absender:"), this);
    Label3 = new QLabel(QStringLiteral("Betreff:"), this);
    Label4 = new QLabel(QStringLiteral("Deine Nachricht:"), this);

    // Two columns of four: 1, 2, 3, 7 on the left; 4, 5, 6, 8 on the right.
    static constexpr int kRow[8] = {0, 1, 2, 0, 1, 2, 3, 3};
    // Index 3 is box 4: row 0, column 1, the top of the right column. Both tables have eight
    // entries, so a ninth mailbox needs a ninth entry in each.
    static constexpr int kColumn[8] = {0, 0, 0, 1, 1, 1, 0, 1};
    auto *boxGrid = new QGridLayout;
    for (int i = 0; i < mailboxes().size(); ++i) {
        auto *box = new QCheckBox(mailboxes().at(i).caption, this);
        box->setObjectName(QStringLiteral("CheckBox%1").arg(i + 1));
        // toggled also fires when code ticks the box, so the recipient follows in that case too.
        connect(box, &QCheckBox::toggled, this, [this, i](bool ticked) { CheckBoxClick(i, ticked); });
        boxGrid->addWidget(box, kRow[i], kColumn[i]);
        CheckBoxes << box;
    }

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addLayout(boxGrid);
    layout->addWidget(Edit1);
    layout->addWidget(Label2);
    layout->addWidget(Edit2);
    layout->addWidget(Label3);
    layout->addWidget(Edit3);
    layout->addWidget(Label4);
    layout->addWidget(Memo1, 1);
    layout->addLayout(buttonRow());
    // The captions name their fields (for screen readers too).
    Label2->setBuddy(Edit2);
    Label3->setBuddy(Edit3);
    Label4->setBuddy(Memo1);
    Edit1->setAccessibleName(QStringLiteral("Empfänger"));

    // Each call places its second widget right after its first, so the chain has to be built from
    // front to back. The boxes stand at the top of the window but come last in the tab order.
    QWidget::setTabOrder(Edit1, Edit2);
    QWidget::setTabOrder(Edit2, Edit3);
    QWidget::setTabOrder(Edit3, Memo1);
    QWidget::setTabOrder(Memo1, BitBtn1);
    QWidget::setTabOrder(BitBtn1, BitBtn2);
    QWidget *previous = BitBtn2;
    for (QCheckBox *box : CheckBoxes) {
        QWidget::setTabOrder(previous, box);
        previous = box;
    }
    connect(BitBtn1, &QPushButton::clicked, this, &TForm35::BitBtn1Click);

    // The size is fixed first, because centring depends on it.
    setFixedSize(243, 557);
    placement::centreOnScreen(this);
}

void TForm35::CheckBoxClick(int index, bool ticked)
{
    // Unticking leaves the recipient as it is; the last box ticked wins.
    if (ticked)
        Edit1->setText(mailboxes().at(index).address);
}

void TForm35::BitBtn1Click()
{
    send(*IdHTTP1);
}
