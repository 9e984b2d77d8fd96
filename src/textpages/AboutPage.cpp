/*
 * Draws the program logo with QPainter and lays out the about page around it. The constructor sets
 * only title, keys, size and position; the labels and layouts come from ensureBuilt, which
 * setVisible calls before the page appears. The logo needs no page, as it is static and depends on
 * nothing but the side length.
 */
#include "textpages/AboutPage.h"

#include "core/WindowPlacement.h"
#include "textpages/PageLayout.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace {
// The width also decides the font of the body text, which is fitted to it in ensureBuilt.
constexpr int kWidth = 597;
constexpr int kHeight = 333;
} // namespace

QPixmap AboutPage::logo(int side)
{
    QPixmap pixmap(side, side);
    // A new pixmap starts with undefined content, and the corners outside the rounded tile are not
    // painted later, so they have to be cleared here.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // Positions and pen widths below are fractions of the side, so the drawing scales as a whole.
    // At 125 the globe starts at 17.5 and is 90 across.
    const qreal s = side;

    // Dark tile, as on the splash.
    QLinearGradient background(0, 0, 0, s);
    background.setColorAt(0, QColor(24, 40, 72));
    background.setColorAt(1, QColor(8, 14, 30));
    p.setPen(Qt::NoPen);
    p.setBrush(background);
    p.drawRoundedRect(QRectF(0, 0, s, s), s * 0.12, s * 0.12);

    // A globe: outline, equator, two parallels and two meridians.
    const QRectF globe(s * 0.14, s * 0.14, s * 0.72, s * 0.72);
    p.setBrush(QColor(40, 90, 150));
    p.setPen(QPen(QColor(140, 190, 240), s * 0.02));
    p.drawEllipse(globe);
    // Without this the meridian ellipse would be filled and the V's open path would get a filled
    // area between its arms.
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(140, 190, 240, 150), s * 0.012));
    p.drawLine(QPointF(globe.left(), globe.center().y()), QPointF(globe.right(), globe.center().y()));
    // The parallels lie equally far above and below the equator. At side 125 they are at y 42.7
    // and 82.3, each reaching 40.5 to either side of the centre, which almost meets the outline
    // there (about 40.4).
    for (const qreal f : {0.28, 0.72}) {
        const qreal y = globe.top() + globe.height() * f;
        const qreal half = globe.width() / 2 * 0.9;
        p.drawLine(QPointF(globe.center().x() - half, y), QPointF(globe.center().x() + half, y));
    }
    // Cutting 30 percent from each side leaves an ellipse 40 percent as wide as the globe and just
    // as high: 36 by 90 at side 125.
    p.drawEllipse(globe.adjusted(globe.width() * 0.3, 0, -globe.width() * 0.3, 0));
    p.drawLine(QPointF(globe.center().x(), globe.top()), QPointF(globe.center().x(), globe.bottom()));

    // The initial "V" across the globe.
    QPainterPath v;
    v.moveTo(s * 0.26, s * 0.24);
    v.lineTo(s * 0.50, s * 0.80);
    v.lineTo(s * 0.74, s * 0.24);
    // Drawn last so that the V lies over the globe's lines.
    p.setPen(QPen(QColor(255, 196, 64), s * 0.09, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(v);
    return pixmap;
}

AboutPage::AboutPage(QWidget *parent) : QWidget(parent, Qt::Window)
{
    setWindowTitle(QStringLiteral("About"));
    placement::installDialogKeys(this, nullptr); // Escape closes the page
    resize(kWidth, kHeight);
    placement::centreOnScreen(this);
}

void AboutPage::setVisible(bool visible)
{
    // Hiding a page that was never shown does not build it.
    if (visible)
        ensureBuilt();
    QWidget::setVisible(visible);
}

// The window exists from start-up; its contents are made the first time it
// is shown or looked into, so that start-up stays quick.
void AboutPage::ensureBuilt()
{
    // A second pass would add another set of labels to the page.
    if (m_built)
        return;
    m_built = true;

    auto *picture = new QLabel(this);
    picture->setObjectName(QStringLiteral("ProgramIcon"));
    picture->setPixmap(logo());
    // Same as logo()'s default side, so the picture fills its label exactly.
    picture->setFixedSize(125, 125);

    auto *facts = new QGridLayout;
    facts->setHorizontalSpacing(16);
    const QList<QPair<QString, QString>> pairs = {
        {QStringLiteral("Product Name:"), QStringLiteral("Veltrano")},
        {QStringLiteral("Version:"), QStringLiteral("v1.2")},
        {QStringLiteral("Homepage:"), QStringLiteral(VELTRANO_HOMEPAGE)},
        {QStringLiteral("Email:"), QStringLiteral(VELTRANO_EMAIL)},
    };
    for (int row = 0; row < pairs.size(); ++row) {
        facts->addWidget(pagelayout::plainLabel(pairs[row].first, this), row, 0);
        QLabel *value = pagelayout::plainLabel(pairs[row].second, this);
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        facts->addWidget(value, row, 1);
    }
    // The empty row after the last pair takes the spare height, which keeps the pairs together at
    // the top.
    facts->setRowStretch(pairs.size(), 1);

    auto *top = new QHBoxLayout;
    top->addWidget(picture, 0, Qt::AlignTop);
    top->addSpacing(16);
    top->addLayout(facts);
    top->addStretch();

    const QStringList lines = {
        QStringLiteral("Veltrano soll dazu dienen, um euch das Scripten zu vereinfachen."),
        QStringLiteral("Habt ihr Wünsche, Verbesserungsvorschläge oder Bugs gefunden, so schreibt uns bitte eine kurze Mail."),
        QStringLiteral("Wir versuchen je nach dem, wie viel  Zeit wir haben, dieses Produkt weiter zu entwickeln, Bugs zu finden und fixen,"),
        QStringLiteral("auf eure Verbesserungsvorschläge einzugehen und es ständig zu verbessern."),
        QStringLiteral("Wir werden außerdem versuchen, das ganze Programm noch auf Englisch herauszubringen."),
    };
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->addLayout(top);
    layout->addSpacing(16);
    // 16 is the left and right margin of 8 each, leaving 581 pixels for a line. All lines are
    // passed together so that they share one font.
    const QFont bodyFont = pagelayout::fittingFont(font(), lines, kWidth - 16);
    for (const QString &line : lines) {
        QLabel *label = pagelayout::plainLabel(line, this);
        label->setFont(bodyFont);
        layout->addWidget(label);
    }
    layout->addStretch();
}
