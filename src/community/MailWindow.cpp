#include "community/MailWindow.h"

#include "core/HttpClient.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

MailWindow::MailWindow(const QUrl &mailUrl, QWidget *parent)
    : QDialog(parent), MailURL(mailUrl), Edit1(new QLineEdit(this)), Edit2(new QLineEdit(this)),
      Edit3(new QLineEdit(this)), Memo1(new QPlainTextEdit(this)),
      BitBtn1(new QPushButton(QStringLiteral("Absenden"), this)),
      BitBtn2(new QPushButton(QStringLiteral("Schließen"), this))
{
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setReadOnly(true);
    Edit2->setObjectName(QStringLiteral("Edit2"));
    Edit3->setObjectName(QStringLiteral("Edit3"));
    Memo1->setObjectName(QStringLiteral("Memo1"));
    // Tab in the message moves on instead of typing a tab.
    Memo1->setTabChangesFocus(true);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    // "Absenden" is the default button, but Enter in the sender and subject
    // fields only moves on to the next field: a half-written message must
    // not go out. A focused "Schließen" takes Enter itself and closes.
    BitBtn1->setAutoDefault(false);
    BitBtn2->setAutoDefault(true);
    BitBtn1->setDefault(true);
    Edit2->installEventFilter(this);
    Edit3->installEventFilter(this);
    connect(BitBtn2, &QPushButton::clicked, this, &QWidget::close);
}

bool MailWindow::eventFilter(QObject *watched, QEvent *event)
{
    if ((watched == Edit2 || watched == Edit3) && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
            && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            (watched == Edit2 ? static_cast<QWidget *>(Edit3) : Memo1)->setFocus(Qt::TabFocusReason);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void MailWindow::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The recipient comes from the boxes or is fixed; the first field the
    // user types into is the sender.
    if (!event->spontaneous())
        Edit2->setFocus(Qt::OtherFocusReason);
}

void MailWindow::send(HttpClient &client)
{
    const mail::Fields fields{Edit1->text(), Edit3->text(), mail::messageText(Memo1), Edit2->text()};
    client.setLimits(answerLimits);
    const QString answer = mail::send(client, MailURL, fields, clock ? clock() : QDateTime::currentDateTime());
    Memo1->setPlainText(mail::answerLines(answer).join(QLatin1Char('\n')));
}

QHBoxLayout *MailWindow::buttonRow()
{
    auto *row = new QHBoxLayout;
    row->addWidget(BitBtn1);
    row->addStretch();
    row->addWidget(BitBtn2);
    return row;
}
