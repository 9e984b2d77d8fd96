/*
 * Loads the error pages from the program's resources, turns one page's content into lines and
 * shows them in a read-only text box. The list is read once, on the first call of errorPages; each
 * window makes its text box only when it is first needed.
 */
#include "textpages/ErrorPage.h"

#include "core/Failure.h"
#include "core/WindowPlacement.h"

#include <QFile>
#include <QPlainTextEdit>
#include <QVBoxLayout>

const QList<ErrorPageContent> &errorPages()
{
    // If the lambda throws, the static stays uninitialised and the next call tries to load again.
    static const QList<ErrorPageContent> pages = [] {
        QFile file(QStringLiteral(":/textpages/errorpages.json"));
        if (!file.open(QIODevice::ReadOnly))
            throw Failure(QStringLiteral("errorpages.json fehlt im Programm"));
        return errorPagesFrom(file.readAll(), QStringLiteral("errorpages.json"));
    }();
    return pages;
}

QStringList errorPageLines(const ErrorPageContent &content)
{
    const QString blank;
    QStringList lines;
    lines << QStringLiteral("Fehler:") << blank << content.message << blank
          << QStringLiteral("Bedeutung:") << blank << content.meaning << blank
          << QStringLiteral("Beispiel:") << blank << QStringLiteral("Falsch:") << blank;
    lines << content.wrong;
    lines << blank << QStringLiteral("Richtig:") << blank;
    lines << content.right;
    return lines;
}

// The page keeps its content in a member of its own, because the text is put together only later,
// in ensureBuilt.
ErrorPage::ErrorPage(const ErrorPageContent &content, QWidget *parent)
    : QWidget(parent, Qt::Window), m_content(content)
{
    setWindowTitle(QStringLiteral("Fehlercode"));
    placement::installDialogKeys(this, nullptr); // Escape closes the page
    resize(560, 420);
    placement::centreOnScreen(this);
}

void ErrorPage::setVisible(bool visible)
{
    if (visible)
        ensureBuilt();
    QWidget::setVisible(visible);
}

// The text box is made the first time the page is shown or looked into.
void ErrorPage::ensureBuilt()
{
    // The pointer doubles as the mark that the contents exist.
    if (m_text)
        return;
    m_text = new QPlainTextEdit(this);
    m_text->setObjectName(QStringLiteral("Memo1"));
    m_text->setReadOnly(true);
    // No label names the box, so screen readers get the window title, which the constructor has
    // already set.
    m_text->setAccessibleName(windowTitle());
    m_text->setPlainText(errorPageLines(m_content).join(QLatin1Char('\n')));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_text);
}
