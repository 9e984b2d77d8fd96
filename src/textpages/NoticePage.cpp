#include "textpages/NoticePage.h"

#include "textpages/PageLayout.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

NoticePage::NoticePage(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Wichtig!!! Bitte Lesen"));

    const QStringList lines = {
        QStringLiteral("Die Übersetzer und Helfer der Addons findet ihr im Menü \"?\" unter \"Mitwirkende\"."),
        QStringLiteral("Ihr dürft die Addons gerne auf eurem eigenen Server benutzen, solange ihr die"),
        QStringLiteral("Hinweise auf die Autoren in den einzelnen Addons weder entfernt noch verändert."),
        QStringLiteral("Habt ihr Fragen, schreibt uns eine E-Mail. Die Adresse findet ihr unter \"Support\"."),
    };

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(4);
    const QFont bodyFont = pagelayout::fittingFont(font(), lines, 560 - 24);
    for (const QString &line : lines) {
        QLabel *label = pagelayout::plainLabel(line, this);
        label->setFont(bodyFont);
        layout->addWidget(label);
    }
    layout->addStretch();

    auto *ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("Button1"));
    ok->setAutoDefault(false);
    connect(ok, &QPushButton::clicked, this, &QWidget::close);
    auto *row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(ok);
    row->addStretch();
    layout->addLayout(row);

    resize(560, 170);
    pagelayout::centreOnScreen(this);
}
