#include "catalogue/DescriptionPage.h"

#include "catalogue/PagePictures.h"
#include "core/WindowPlacement.h"
#include "core/WindowRegistry.h"
#include "core/WindowShow.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextLayout>
#include <QToolButton>

namespace catalogue {
namespace {

constexpr int kMargin = 8;
constexpr int kBoxGap = 6;        // space above and below an example box
constexpr int kRowGap = 12;       // space between the body and the button row
constexpr int kButtonGap = 4;     // between the picture buttons
constexpr int kMinBoxWidth = 320;
constexpr int kMaxBoxWidth = 600; // longer example lines wrap
constexpr int kMinWidth = 260;
constexpr int kPictureButton = 25;

// Text lines stand 16 to 24 pixels apart, whatever the dialog font.
int lineStep(const QFontMetrics &fm)
{
    return qBound(16, fm.height() + 3, 24);
}

// Height of the lines in a box whose text area is `width` wide. Only lines
// wider than that are laid out; the others take one line each.
int wrappedHeight(const QStringList &lines, const QList<int> &advances, const QFont &font, qreal width)
{
    // The box gives every line a whole number of pixels.
    const qreal lineHeight = std::ceil(QFontMetricsF(font).lineSpacing());
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    qreal height = 0;
    for (int i = 0; i < lines.size(); ++i) {
        // TAB stops differ between QFontMetrics and the box: lay those out.
        if (advances[i] <= width && !lines[i].contains(QLatin1Char('\t'))) {
            height += lineHeight;
            continue;
        }
        QTextLayout layout(lines[i], font);
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine l = layout.createLine(); l.isValid(); l = layout.createLine()) {
            l.setLineWidth(width);
            l.setLeadingIncluded(true);
            height += std::ceil(l.height());
        }
        layout.endLayout();
    }
    return int(std::ceil(height));
}

// Examples are code: they are shown in the script editor's font.
QFont exampleFont()
{
    QFont font(QStringLiteral("Courier New"));
    font.setPointSize(10);
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    return font;
}

// An editable box looks like a field to type into (white); a read-only one
// takes the page's own colour, so nobody tries to type into it.
void styleBox(QWidget *box, bool editable)
{
    QPalette palette = box->palette();
    const QColor base = editable ? QColor(Qt::white) : palette.color(QPalette::Window);
    for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        palette.setColor(group, QPalette::Base, base);
    if (editable)
        palette.setColor(QPalette::Text, Qt::black);
    box->setPalette(palette);
    box->setFont(exampleFont());
}

QWidget *makeBox(const ExampleBox &box, QWidget *parent, int x, int y)
{
    const QFontMetrics fm(exampleFont());
    QList<int> advances;
    int widest = 0;
    for (const QString &line : box.lines) {
        advances << fm.horizontalAdvance(line);
        widest = std::max(widest, advances.last());
    }

    if (box.lines.size() == 1) {
        auto *field = new QLineEdit(box.lines.first(), parent);
        field->setReadOnly(!box.editable);
        styleBox(field, box.editable);
        field->setCursorPosition(0);
        field->setGeometry(x, y, std::max(kMinBoxWidth, widest + 16), field->sizeHint().height());
        return field;
    }

    auto *edit = new QPlainTextEdit(parent);
    styleBox(edit, box.editable);
    edit->setPlainText(box.lines.join(QLatin1Char('\n')));
    edit->setReadOnly(!box.editable);
    edit->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    edit->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    edit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    edit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    const int frame = edit->frameWidth();
    const int margin = int(std::ceil(edit->document()->documentMargin()));
    const int chrome = 2 * frame + 2 * margin;
    const int width = std::clamp(widest + chrome + 8, kMinBoxWidth, kMaxBoxWidth);
    // Measured a little narrower than the real text area, so a line wraps here
    // no later than in the box and the box is never too short.
    const int text = wrappedHeight(box.lines, advances, edit->font(), width - chrome - 6);
    edit->setGeometry(x, y, width, text + chrome + 4);
    return edit;
}

// A picture button says what it does to a screen reader too; the page's
// tooltip, where it has one, becomes the description.
QToolButton *pictureButton(QWidget *parent, const QIcon &icon, const QString &name, const QString &tip)
{
    auto *b = new QToolButton(parent);
    b->setIcon(icon);
    b->setAccessibleName(name);
    if (!tip.isEmpty())
        b->setAccessibleDescription(tip);
    b->setAutoRaise(false);
    b->resize(kPictureButton, kPictureButton);
    if (!tip.isEmpty())
        b->setToolTip(tip);
    return b;
}

QPushButton *textButton(QWidget *parent, const QString &caption, const QString &tip, const QIcon &icon = {})
{
    auto *b = new QPushButton(icon, caption, parent);
    // "Ok" is the page's default button; a button that has the focus takes
    // Enter itself.
    b->setAutoDefault(true);
    if (!tip.isEmpty())
        b->setToolTip(tip);
    const QSize hint = b->sizeHint();
    b->resize(std::max(75, hint.width()), std::max(25, hint.height()));
    return b;
}

} // namespace

DescriptionPage::DescriptionPage(const Page &page, std::shared_ptr<const Inserter> insert,
                                 WindowRegistry *registry, QWidget *parent)
    : QDialog(parent), m_id(page.id), m_registry(registry), m_inserter(std::move(insert)),
      m_snippet(page.insert), m_page(&page)
{
    setObjectName(QStringLiteral("TForm%1").arg(page.id));
    setWindowTitle(page.title);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setWindowFlag(Qt::WindowMinMaxButtonsHint, true);
}

void DescriptionPage::setVisible(bool visible)
{
    if (visible)
        ensureBuilt();
    QDialog::setVisible(visible);
}

// The window exists from start-up; its contents are laid out the first time
// anyone needs them (showing, or a look at its buttons and boxes). Measuring
// the text of hundreds of pages up front would hold up the start.
void DescriptionPage::ensureBuilt() const
{
    if (m_page)
        const_cast<DescriptionPage *>(this)->build();
}

void DescriptionPage::build()
{
    const Page &page = *m_page;
    m_page = nullptr;
    int right = 0;
    int bottom = 0;
    buildBody(page, right, bottom);

    const bool arrow = page.layout == Page::Template::Arrow;
    m_ok = textButton(this, page.okCaption, page.okTip, arrow ? pagepictures::checkMark() : QIcon());
    // Enter closes the page as "Ok" does; text typed into an example box
    // stays, since the page lives on hidden.
    static_cast<QPushButton *>(m_ok)->setDefault(true);
    connect(m_ok, &QAbstractButton::clicked, this, &QDialog::reject);

    QList<QAbstractButton *> rightSide;
    if (arrow) {
        if (!page.insert.isEmpty()) {
            m_insert = pictureButton(this, pagepictures::pin(), QStringLiteral("Einfügen"), page.insertTip);
            connect(m_insert, &QAbstractButton::clicked, this, [this] {
                if (m_inserter && *m_inserter)
                    (*m_inserter)(m_snippet);
            });
            rightSide << m_insert;
        }
        if (page.prev) {
            m_prev = pictureButton(this, pagepictures::chevronLeft(), QStringLiteral("Vorherige Seite"), page.prevTip);
            connect(m_prev, &QAbstractButton::clicked, this, [this, id = page.prev] { navigateTo(id); });
            rightSide << m_prev;
        }
        if (page.next) {
            m_next = pictureButton(this, pagepictures::chevronRight(), QStringLiteral("Nächste Seite"), page.nextTip);
            rightSide << m_next;
        }
    } else if (page.next) {
        m_next = textButton(this, page.nextCaption, page.nextTip);
        rightSide << m_next;
    }
    if (m_next)
        connect(m_next, &QAbstractButton::clicked, this, [this, id = page.next] { navigateTo(id); });

    int rowWidth = 0;
    int rowHeight = m_ok->height();
    for (QAbstractButton *b : std::as_const(rightSide)) {
        rowWidth += b->width() + kButtonGap;
        rowHeight = std::max(rowHeight, b->height());
    }
    const int needWidth = std::max({kMinWidth, right + kMargin, 2 * kMargin + m_ok->width() + 3 * kMargin + rowWidth});
    const int needHeight = bottom + kRowGap + rowHeight + kMargin;
    const QSize size = page.size ? page.size->expandedTo(QSize(needWidth, needHeight)) : QSize(needWidth, needHeight);

    const int rowTop = size.height() - kMargin - rowHeight;
    if (rightSide.isEmpty()) {
        m_ok->move((size.width() - m_ok->width()) / 2, rowTop);
    } else {
        m_ok->move(kMargin, rowTop);
        int x = size.width() - kMargin;
        for (auto it = rightSide.crbegin(); it != rightSide.crend(); ++it) {
            x -= (*it)->width();
            (*it)->move(x, rowTop + (rowHeight - (*it)->height()) / 2);
            x -= kButtonGap;
        }
    }

    resize(size);
    if (page.pos)
        move(*page.pos);
    else
        placement::centreOnScreen(this);
}

void DescriptionPage::buildBody(const Page &page, int &right, int &bottom)
{
    const QFontMetrics fm = fontMetrics();
    const int step = lineStep(fm);
    int y = kMargin;
    right = 0;
    QString caption; // the text line above a box names it for screen readers
    for (const BodyItem &item : page.body) {
        if (item.example) {
            y += 2;
            QWidget *box = makeBox(*item.example, this, kMargin, y);
            box->setAccessibleName(caption.isEmpty() ? QStringLiteral("Beispiel") : caption);
            m_boxes << box;
            right = std::max(right, box->geometry().right() + 1);
            y = box->geometry().bottom() + 1 + kBoxGap;
        } else {
            // A label rather than painted text, so that screen readers read
            // the page as well as its boxes and buttons.
            auto *label = new QLabel(this);
            label->setTextFormat(Qt::PlainText);
            label->setText(item.text);
            caption = item.text.trimmed();
            if (caption.endsWith(QLatin1Char(':')))
                caption.chop(1);
            label->setGeometry(kMargin, y, fm.horizontalAdvance(item.text) + 2, fm.height());
            m_lines << item.text;
            m_lineTops << y;
            right = std::max(right, kMargin + fm.horizontalAdvance(item.text) + 2);
            y += step;
        }
    }
    bottom = y;
}

QList<QRect> DescriptionPage::textLineRects() const
{
    ensureBuilt();
    const QFontMetrics fm = fontMetrics();
    QList<QRect> rects;
    for (int i = 0; i < m_lines.size(); ++i)
        rects << QRect(kMargin, m_lineTops[i], fm.horizontalAdvance(m_lines[i]), fm.height());
    return rects;
}

void DescriptionPage::navigateTo(int id)
{
    QWidget *target = m_registry ? m_registry->window(id) : nullptr;
    if (!target || target == this)
        return;
    windowshow::showInstead(target, this);
}

void registerPages(WindowRegistry &registry, const Catalogue &catalogue, const Inserter &insert)
{
    const auto shared = std::make_shared<const Inserter>(insert);
    for (const Page &page : catalogue.pages()) {
        const Page *data = &page;
        registry.add(page.id, [data, shared, reg = &registry]() -> QWidget * {
            return new DescriptionPage(*data, shared, reg);
        });
    }
}

} // namespace catalogue
