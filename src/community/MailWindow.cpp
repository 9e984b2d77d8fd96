#include "community/MailWindow.h"

#include "core/HttpClient.h"

#include <QHBoxLayout>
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
    // Enter in a line edit must neither send nor close.
    BitBtn1->setAutoDefault(false);
    BitBtn2->setAutoDefault(false);
    connect(BitBtn2, &QPushButton::clicked, this, &QWidget::close);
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
