/*
 * Builds a contributor's profile dialog and contact window from one record. The profile shows only
 * what the record fills in, and its contact button closes the dialog before asking a callback for
 * the contact window. That window arranges the mail fields it inherits and, on sending, asks a
 * callback of its own for the HTTP client. Either callback may yield null: the profile then opens
 * nothing, while the contact window throws a Failure.
 */
#include "community/Contributors.h"

#include "core/Failure.h"
#include "core/Hosts.h"
#include "core/WindowPlacement.h"
#include "core/WindowShow.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The coordinates in portrait() are laid out for this side: the head starts at 38 and is 77 wide,
// so its centre is at 38 + 38.5 = 76.5, half of 153. Changing only this number puts the figure off
// centre.
constexpr int kPictureSide = 153;

// A plain portrait: the initial on the person's colour.
QPixmap portrait(const Contributor &person)
{
    QPixmap pixmap(kPictureSide, kPictureSide);
    pixmap.fill(person.picture);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(person.picture.lighter(150));
    painter.drawEllipse(QRect(38, 18, 77, 77));
    // Qt counts these angles in sixteenths of a degree, so 180 * 16 is the upper half of the
    // ellipse. Its middle lies at 100 + 55 = 155, just below the 153-pixel picture, so the
    // shoulders run off the bottom edge.
    painter.drawChord(QRect(14, 100, 125, 110), 0, 180 * 16);
    QFont font = painter.font();
    font.setPixelSize(44);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(person.picture.darker(170));
    painter.drawText(QRect(38, 18, 77, 77), Qt::AlignCenter, person.userName.left(1));
    return pixmap;
}

// Without a fixed format QLabel guesses whether its text is markup, and a record containing tags
// would be rendered instead of shown as written.
QLabel *plain(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    return label;
}

} // namespace

ContactWindow::ContactWindow(const Contributor &person, std::function<HttpClient *()> client,
                             QWidget *parent)
    : MailWindow(QUrl(hosts::secondaryBoard() + QLatin1String(mail::kPath)), parent), m_client(std::move(client))
{
    setWindowTitle(QStringLiteral("Kontakt"));

    Edit1->setText(person.mailbox);
    // A hidden address is still the recipient; the window only keeps it out of sight.
    Label1 = plain(person.addressVisible
                       ? QStringLiteral("Empfänger")
                       : QStringLiteral("Empfänger Adresse auf Wunsch nicht\nSichtbar"),
                   this);
    Edit1->setVisible(person.addressVisible);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addWidget(Edit1);
    // The captions name their fields (for screen readers too).
    const auto captioned = [this, layout](const QString &caption, QWidget *field, int stretch = 0) {
        // Only the message field is given a stretch, so it takes the spare height when the window
        // grows.
        QLabel *label = plain(caption, this);
        label->setBuddy(field);
        layout->addWidget(label);
        layout->addWidget(field, stretch);
    };
    // Label1 is not made this field's buddy, so the field needs a name of its own for screen
    // readers.
    Edit1->setAccessibleName(QStringLiteral("Empfänger"));
    captioned(QStringLiteral("Absender"), Edit2);
    captioned(QStringLiteral("Betreff"), Edit3);
    captioned(QStringLiteral("Deine Nachricht"), Memo1, 1);
    layout->addLayout(buttonRow());

    connect(BitBtn1, &QPushButton::clicked, this, &ContactWindow::BitBtn1Click);

    resize(300, 420);
    placement::centreOnScreen(this);
}

void ContactWindow::BitBtn1Click()
{
    // The callback is tested first because calling an empty std::function throws an exception of
    // its own; this way both cases end in the same message to the user.
    HttpClient *client = m_client ? m_client() : nullptr;
    if (!client)
        throw Failure(QStringLiteral("Das Kontaktformular ist nicht verfügbar."));
    send(*client);
}

ProfileWindow::ProfileWindow(const Contributor &person, std::function<QWidget *()> contact,
                             QWidget *parent)
    : QDialog(parent), m_contact(std::move(contact))
{
    setWindowTitle(person.userName + QStringLiteral("'s Profil"));

    auto *top = new QHBoxLayout;
    top->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    // Image1 and m_portrait are set together or not at all, which is why showEvent() can use
    // Image1 after testing only m_portrait.
    if (person.picture.isValid()) {
        Image1 = new QLabel(this);
        Image1->setObjectName(QStringLiteral("Image1"));
        Image1->setFixedSize(kPictureSide, kPictureSide);
        // The lambda copies the record, so painting later does not depend on the caller's
        // reference.
        m_portrait = [person] { return portrait(person); };
        top->addWidget(Image1, 0, Qt::AlignTop);
    }

    top->addLayout(detailRows(person), 1);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    if (!person.about.isEmpty()) {
        QLabel *heading = plain(person.aboutHeading, this);
        QFont bold = heading->font();
        bold.setBold(true);
        heading->setFont(bold);
        layout->addWidget(heading);
        layout->addWidget(plain(person.about.join(QLatin1Char('\n')), this));
    }
    layout->addStretch();

    layout->addLayout(buttonRow(person));

    resize(460, person.picture.isValid() ? 330 : 280);
    placement::centreOnScreen(this);
}

// The filled fields of the record, each under its caption.
QLayout *ProfileWindow::detailRows(const Contributor &person)
{
    auto *rows = new QGridLayout;
    // The values are held as pointers so that the ICQ row can be recognised by its address;
    // comparing texts could confuse two fields with the same content.
    const std::pair<QString, const QString *> fields[] = {
        {QStringLiteral("Username:"), &person.userName},
        {QStringLiteral("Alter:"), &person.age},
        {QStringLiteral("Wohnort:"), &person.residence},
        {QStringLiteral("Interessen:"), &person.interests},
        {QStringLiteral("Mitgewirkt bei:"), &person.contribution},
        {QStringLiteral("Icq:"), &person.icq},
    };
    for (const auto &[caption, value] : fields) {
        if (value->isEmpty())
            continue;
        // An empty grid already reports one row, so the first field goes into row 1. Skipped
        // fields leave no gap: with no age, the residence follows the user name directly in row 2.
        const int row = rows->rowCount();
        QLabel *captionLabel = plain(caption, this);
        rows->addWidget(captionLabel, row, 0, Qt::AlignLeft | Qt::AlignVCenter);
        if (value == &person.icq) {
            // An edit, so the number can be selected and copied.
            IcqEdit = new QLineEdit(*value, this);
            IcqEdit->setObjectName(QStringLiteral("IcqEdit"));
            IcqEdit->setReadOnly(true);
            captionLabel->setBuddy(IcqEdit);
            rows->addWidget(IcqEdit, row, 1);
        } else {
            rows->addWidget(plain(*value, this), row, 1);
        }
        rowCaptions << caption;
    }
    rows->setColumnStretch(1, 1);
    // The stretch below the grid keeps the rows together at the top when the picture beside them
    // is taller.
    auto *rowBox = new QVBoxLayout;
    rowBox->addLayout(rows);
    rowBox->addStretch();
    return rowBox;

}

// "Ok", and "Kontaktieren" for a contributor with a mailbox.
QLayout *ProfileWindow::buttonRow(const Contributor &person)
{
    OkButton = new QPushButton(QStringLiteral("Ok"), this);
    OkButton->setObjectName(QStringLiteral("Button1"));
    OkButton->setAutoDefault(false);
    OkButton->setDefault(true);
    connect(OkButton, &QPushButton::clicked, this, &QWidget::close);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(OkButton);
    buttons->addStretch();
    if (!person.mailbox.isEmpty()) {
        ContactButton = new QPushButton(QStringLiteral("Kontaktieren"), this);
        ContactButton->setObjectName(QStringLiteral("Button2"));
        // Buttons in a QDialog are auto-default unless told otherwise, and this one would take
        // over the Enter key when focused; this way "Ok" remains the default.
        ContactButton->setAutoDefault(false);
        connect(ContactButton, &QPushButton::clicked, this, &ProfileWindow::ContactButtonClick);
        buttons->addWidget(ContactButton);
    }
    return buttons;
}

// Paints the portrait before the first showing and then clears the function, so later showings
// reuse the pixmap and the copied record is released.
void ProfileWindow::showEvent(QShowEvent *event)
{
    if (m_portrait) {
        Image1->setPixmap(m_portrait());
        m_portrait = nullptr;
    }
    QDialog::showEvent(event);
}

void ProfileWindow::ContactButtonClick()
{
    // Ending the profile's modal state first lets the contact window open
    // unblocked and keep the focus once the profile is gone.
    close();
    if (QWidget *window = m_contact ? m_contact() : nullptr)
        windowshow::showModeless(window);
}
