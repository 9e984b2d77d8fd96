#pragma once

#include "community/MailRequest.h"

#include <QDialog>
#include <QList>
#include <QUrl>

class HttpClient;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// "Kiln-Board Kontakt": a message to one of the board's eight mailboxes,
// posted to the mail endpoint on the service host. One window for the whole
// run; closing only hides it, so the fields keep their contents.
class TForm35 : public QDialog
{
    Q_OBJECT
public:
    struct Mailbox {
        QString caption;
        QString address;
    };
    // CheckBox1 ... CheckBox8, in that order.
    static const QList<Mailbox> &mailboxes();

    explicit TForm35(QWidget *parent = nullptr);

    // Where "Absenden" posts: the service host's mail endpoint.
    QUrl MailURL;
    // Time stamp of the boundary; tests fix it.
    mail::Clock clock;

    QLabel *Label1, *Label2, *Label3, *Label4;
    QList<QCheckBox *> CheckBoxes; // CheckBox1 ... CheckBox8
    QLineEdit *Edit1; // recipient, read-only
    QLineEdit *Edit2; // sender
    QLineEdit *Edit3; // subject
    QPlainTextEdit *Memo1;
    QPushButton *BitBtn1; // "Absenden"
    QPushButton *BitBtn2; // "Schließen"
    // Sends for this window and for the contributors' contact windows.
    HttpClient *IdHTTP1;

    void CheckBoxClick(int index, bool ticked);
    void BitBtn1Click();
    void BitBtn2Click();
};
