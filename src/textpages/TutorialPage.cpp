/*
 * Shows one tutorial as read-only text in a window of its own. The static tutorialText loads and
 * tidies the text, and the constructor only stores it. The first setVisible(true) or textView()
 * has ensureBuilt move it into the editor, and showEvent fits the window to the work area.
 */
#include "textpages/TutorialPage.h"

#include "core/WindowPlacement.h"

#include <QFile>
#include <QFontMetricsF>
#include <QPlainTextEdit>
#include <QTextOption>
#include <QVBoxLayout>

TutorialPage::TutorialPage(const QString &title, const QString &text, QWidget *parent)
    : QWidget(parent, Qt::Window), m_source(text)
{
    setWindowTitle(title);
    placement::installDialogKeys(this, nullptr); // Escape closes the page
}

void TutorialPage::setVisible(bool visible)
{
    if (visible)
        ensureBuilt();
    QWidget::setVisible(visible);
}

// The window exists from start-up; the text is laid out the first time it
// is shown or looked into, so that start-up stays quick.
void TutorialPage::ensureBuilt()
{
    // The pointer doubles as the mark that the contents exist.
    if (m_text)
        return;
    m_text = new QPlainTextEdit(this);
    m_text->setObjectName(QStringLiteral("Memo1"));
    m_text->setReadOnly(true);
    // Taken from the title the constructor set; a later change of title does not reach it.
    m_text->setAccessibleName(windowTitle());
    m_text->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_text->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    QFont font(QStringLiteral("Courier New"), 10);
    // Lets Qt pick another typewriter font where Courier New is not installed.
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    m_text->setFont(font);

    // Tab stops at columns 3 and 5 (counted from 1), then every two columns.
    const qreal column = QFontMetricsF(font).horizontalAdvance(QLatin1Char(' '));
    QTextOption option = m_text->document()->defaultTextOption();
    option.setTabs({QTextOption::Tab(2 * column, QTextOption::LeftTab),
                    QTextOption::Tab(4 * column, QTextOption::LeftTab)});
    // With characters 8 pixels wide, the stops lie at 16 and 32, then every 16 pixels.
    option.setTabStopDistance(2 * column);
    m_text->document()->setDefaultTextOption(option);
    m_text->setPlainText(m_source);
    // The document holds the text now, so the second copy is dropped.
    m_source.clear();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_text);
}

QString TutorialPage::tutorialText(int page)
{
    QFile file(QStringLiteral(":/textpages/tutorial%1.txt").arg(page));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QString text = QString::fromUtf8(file.readAll());
    text.remove(QLatin1Char('\r'));
    // Drops one line end only: "a\r\nb\r\n" becomes "a\nb", while a blank last line survives.
    if (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    return text;
}

void TutorialPage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    placement::fitToWorkArea(this);
}
