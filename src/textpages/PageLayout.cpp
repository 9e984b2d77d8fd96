/*
 * Provides what the text pages share: a font size that fits given lines, labels that take text
 * literally, and a centred closing button.
 */
#include "textpages/PageLayout.h"

#include <QBoxLayout>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QWidget>

namespace pagelayout {

QFont fittingFont(const QFont &base, const QStringList &lines, int width)
{
    QFont font = base;
    // A font set in pixels reports no point size (-1); the search then starts at 9.
    qreal size = font.pointSizeF() > 0 ? font.pointSizeF() : 9;
    // From 9 points it tries 9, 8.5 and so on down to 6.5. The floor of 6 is used without
    // measuring.
    for (; size > 6; size -= 0.5) {
        font.setPointSizeF(size);
        const QFontMetrics metrics(font);
        bool fits = true;
        for (const QString &line : lines) {
            if (metrics.horizontalAdvance(line) > width) {
                fits = false;
                break;
            }
        }
        if (fits)
            return font;
    }
    font.setPointSizeF(6);
    return font;
}

// The format is set before the text, so markup characters are never interpreted.
QLabel *plainLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    return label;
}

QPushButton *addCloseButtonRow(QBoxLayout *layout, const QString &caption, QWidget *window)
{
    auto *button = new QPushButton(caption, window);
    button->setObjectName(QStringLiteral("Button1"));
    // Enter closes the page as the button does (in a dialog window).
    button->setAutoDefault(false);
    button->setDefault(true);
    QObject::connect(button, &QPushButton::clicked, window, &QWidget::close);
    auto *row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(button);
    row->addStretch();
    // The outer layout takes over the row; the button itself belongs to `window`.
    layout->addLayout(row);
    return button;
}

} // namespace pagelayout
