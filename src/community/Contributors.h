#pragma once

#include "community/MailWindow.h"
#include "community/Records.h"

#include <QDialog>
#include <QList>
#include <QPixmap>
#include <QString>
#include <QStringList>

#include <functional>

class HttpClient;
class QLabel;
class QLayout;
class QLineEdit;
class QPushButton;

namespace contributors {
// The eight records, in menu order. The first two are the makers.
const QList<Contributor> &records();
} // namespace contributors

// The contact window of one contributor: a message to that mailbox only,
// posted to the secondary board host through the contact form's client.
class ContactWindow : public MailWindow
{
    Q_OBJECT
public:
    // `client` is asked for at every send, so the contact form's client can
    // be looked up after all windows exist.
    ContactWindow(const Contributor &person, std::function<HttpClient *()> client,
                  QWidget *parent = nullptr);

    // "Empfänger", or the two-line note when Edit1 is hidden.
    QLabel *Label1;

    void BitBtn1Click();

private:
    std::function<HttpClient *()> m_client;
};

// "<name>'s Profil": picture, the filled-in rows, the self-description,
// "Ok" and, with a mailbox, "Kontaktieren".
class ProfileWindow : public QDialog
{
    Q_OBJECT
public:
    // `contact` gives the contact window (looked up when needed).
    ProfileWindow(const Contributor &person, std::function<QWidget *()> contact,
                  QWidget *parent = nullptr);

    QLabel *Image1 = nullptr;
    QLineEdit *IcqEdit = nullptr;
    QPushButton *OkButton;
    QPushButton *ContactButton = nullptr;
    // Row captions shown, top to bottom.
    QStringList rowCaptions;

    void ContactButtonClick();

protected:
    void showEvent(QShowEvent *event) override;

private:
    QLayout *detailRows(const Contributor &person);
    QLayout *buttonRow(const Contributor &person);

    std::function<QWidget *()> m_contact;
    // Paints the portrait; run on first show (text painting costs start-up).
    std::function<QPixmap()> m_portrait;
};
