#pragma once

#include "community/MailRequest.h"

#include <QDialog>
#include <QUrl>

class HttpClient;
class QHBoxLayout;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// What the contact form and the contributors' contact windows share: the
// recipient, sender, subject and message fields, "Absenden" and
// "Schließen", and the send itself. Each window lays the controls out.
class MailWindow : public QDialog
{
    Q_OBJECT
public:
    // Where "Absenden" posts.
    QUrl MailURL;
    // Time stamp of the boundary; tests fix it.
    mail::Clock clock;
    // Time and size the answer may take.
    TransferLimits answerLimits = mail::kAnswerLimits;

    QLineEdit *Edit1;     // recipient, read-only
    QLineEdit *Edit2;     // sender
    QLineEdit *Edit3;     // subject
    QPlainTextEdit *Memo1; // the message; after a send, the answer
    QPushButton *BitBtn1; // "Absenden"
    QPushButton *BitBtn2; // "Schließen": hides the window

protected:
    MailWindow(const QUrl &mailUrl, QWidget *parent);

    // Posts the four fields through `client` and puts the answer into the
    // message. On a failure the message keeps what the user typed.
    void send(HttpClient &client);

    // "Absenden" on the left, "Schließen" on the right.
    QHBoxLayout *buttonRow();

    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
};
