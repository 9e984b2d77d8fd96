/*
 * Shows two short sections of notes in a small dialog, with a button that closes it. The text
 * lines come from two local functions. The constructor fixes only title, size and place;
 * setVisible has ensureBuilt make the labels once, before the dialog first appears, in one font
 * size that suits both sections.
 */
#include "textpages/NotesPage.h"

#include "textpages/PageLayout.h"

#include <QLabel>
#include <QVBoxLayout>

namespace {

// The names in these lines stand in typographic single quotes (U+2018 and
// U+2019, both present in Windows-1252); trailing blanks are part of the text.
QStringList eventLines()
{
    return {
        QStringLiteral("Manche Events, die durch Geräusche ausgelöst werden (z.B. ‘weapon_fire’ oder "),
        QStringLiteral("‘player_footstep’) benötigen die Variable ‘eventscripts_noisy ’auf dem Wert ‘1’."),
        QStringLiteral("Sie sollte bei Verwendung solcher Events im Event ‘load’ auf ‘1’ gesetzt werden."),
    };
}

// "&#252" is meant to be read as it stands; the plain text labels show it so instead of turning it
// into a letter.
QStringList exampleLines()
{
    return {
        QStringLiteral("Die Verwendung von Sonderzeichen, wie ä, ö, ü oder ß, ist bei Eventscripts nicht "),
        QStringLiteral("unterstützt. Dazu müssen die Unicode Schreibweißen verwendet werden (z.B. &#252 "),
        QStringLiteral("für ü). Zur Vereinfachung wurden daher die Beispiele mit ae, oe, ue und ss "),
        QStringLiteral("geschrieben. Dabei handelt es sich also nicht um Rechtschreib- oder Tippfehler!"),
    };
}

} // namespace

NotesPage::NotesPage(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Anmerkungen"));
    // ensureBuilt reckons with the width 428 again when it fits the font, so the two must change
    // together.
    resize(428, 295);
    move(199, 122);
}

// show() and exec() both come through here, so either way of opening the dialog finds it built.
void NotesPage::setVisible(bool visible)
{
    if (visible)
        ensureBuilt();
    QDialog::setVisible(visible);
}

// The window exists from start-up; its contents are made the first time it
// is shown or looked into, so that start-up stays quick.
void NotesPage::ensureBuilt()
{
    if (m_built)
        return;
    m_built = true;

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->setSpacing(2);

    QLabel *heading = pagelayout::plainLabel(QStringLiteral("Anmerkungen"), this);
    heading->setObjectName(QStringLiteral("Label1"));
    QFont headingFont = heading->font();
    headingFont.setBold(true);
    headingFont.setPointSize(14);
    heading->setFont(headingFont);
    heading->setAlignment(Qt::AlignHCenter);
    layout->addWidget(heading);

    const QStringList events = eventLines();
    const QStringList examples = exampleLines();
    // 428 less the margins of 8 on each side leaves 412 pixels for a line. Both sections are
    // measured together, so the longest line of either sets one size for all of them.
    const QFont bodyFont = pagelayout::fittingFont(font(), events + examples, 428 - 16);

    // The title gets the same fitted font as its lines and stands out by colour alone.
    auto addSection = [&](const QString &title, const QStringList &lines) {
        QLabel *red = pagelayout::plainLabel(title, this);
        red->setFont(bodyFont);
        red->setStyleSheet(QStringLiteral("color: red;"));
        layout->addSpacing(6);
        layout->addWidget(red);
        for (const QString &line : lines) {
            QLabel *label = pagelayout::plainLabel(line, this);
            label->setFont(bodyFont);
            layout->addWidget(label);
        }
    };
    addSection(QStringLiteral("Zu den Events:"), events);
    addSection(QStringLiteral("Zu den Beispielen:"), examples);
    // Pushes the button row added next down to the lower edge.
    layout->addStretch();

    pagelayout::addCloseButtonRow(layout, QStringLiteral("Ok"), this);
}
