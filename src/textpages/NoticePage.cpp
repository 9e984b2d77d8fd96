/*
 * Shows a fixed notice on using the addons, with a button that closes it. The constructor builds
 * everything at once, so there is no later step to call before showing it.
 */
#include "textpages/NoticePage.h"

#include "core/WindowPlacement.h"
#include "textpages/PageLayout.h"

#include <QLabel>
#include <QVBoxLayout>

NoticePage::NoticePage(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Wichtig!!! Bitte Lesen"));

    const QStringList lines = {
        QStringLiteral("Die Übersetzer und Helfer der Addons findet ihr im Menü \"?\" unter \"Mitwirkende\"."),
        QStringLiteral("Ihr dürft die Addons gerne auf eurem eigenen Server benutzen, solange ihr die"),
        QStringLiteral("Hinweise auf die Autoren in den einzelnen Addons weder entfernt noch verändert."),
        QStringLiteral("Habt ihr Fragen, schreibt uns eine E-Mail: Das Formular dafür öffnet das Menü \"Kontakt\"."),
    };

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(4);
    // 536 pixels remain for a line: the width 560 set below, less 12 on each side. Changing the
    // width or the margins means changing this too.
    const QFont bodyFont = pagelayout::fittingFont(font(), lines, 560 - 24);
    for (const QString &line : lines) {
        QLabel *label = pagelayout::plainLabel(line, this);
        label->setFont(bodyFont);
        layout->addWidget(label);
    }
    layout->addStretch();

    pagelayout::addCloseButtonRow(layout, QStringLiteral("OK"), this);

    resize(560, 170);
    // Comes after resize, because centring depends on the final size.
    placement::centreOnScreen(this);
}
