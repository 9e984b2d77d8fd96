#pragma once

#include "community/MailWindow.h"

#include <QList>

class HttpClient;
class QCheckBox;
class QLabel;

// "Kiln-Board Kontakt": a message to one of the board's eight mailboxes,
// posted to the mail endpoint on the service host. One window for the whole
// run; closing only hides it, so the fields keep their contents.
class TForm35 : public MailWindow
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

    QLabel *Label1, *Label2, *Label3, *Label4;
    QList<QCheckBox *> CheckBoxes; // CheckBox1 ... CheckBox8
    // Sends for this window and for the contributors' contact windows.
    HttpClient *IdHTTP1;

    void CheckBoxClick(int index, bool ticked);
    void BitBtn1Click();
};
