#include "textpages/ErrorPage.h"

#include "core/WindowPlacement.h"

#include <QPlainTextEdit>
#include <QVBoxLayout>

const QList<ErrorPageContent> &errorPages()
{
    static const QList<ErrorPageContent> pages = {
        {520, QStringLiteral("IndentationError"),
         QStringLiteral("IndentationError: expected an indented block / IndentationError: unexpected indent"),
         QStringLiteral("Du hast einen Satz falsch eingeschoben, schiebe ihn wie den Rest ein"),
         {QStringLiteral("def load():"), QStringLiteral("print 's'")},
         {QStringLiteral("def load():"), QStringLiteral("\tprint 's'")}},
        {521, QStringLiteral("SyntaxError 1"),
         QStringLiteral("SyntaxError: EOL while scanning string literal"),
         QStringLiteral("Du hast vergessen ein Anführungszeichen wieder zuzumachen"),
         {QStringLiteral("print \"s")},
         {QStringLiteral("print \"s\"")}},
        {522, QStringLiteral("SyntaxError 2"),
         QStringLiteral("SyntaxError: invalid syntax"),
         QStringLiteral("Du hast ein Doppelpunkt, ein Komma, oder ein anderes Syntax zeichen vergessen"),
         {QStringLiteral("def unload()")},
         {QStringLiteral("def unload():")}},
        {523, QStringLiteral("SyntaxError 3"),
         QStringLiteral("SyntaxError: invalid syntax"),
         QStringLiteral("Du hast ein Doppelpunkt, ein Komma, oder ein anderes Syntax zeichen vergessen"),
         {QStringLiteral("def unload() / if o = 2:")},
         {QStringLiteral("def unload(): / if o == 2:")}},
        {524, QStringLiteral("NameError"),
         QStringLiteral("NameError: name 'XXX' is not defined"),
         QStringLiteral("Du hast entweder Anführungszeichen vergessen oder eine Variable vergessen zu defenieren"),
         {QStringLiteral("print o")},
         {QStringLiteral("o = 1"), QStringLiteral("print o / print 'o'")}},
        {525, QStringLiteral("TypeError 1"),
         QStringLiteral("TypeError: cannot concatenate 'str' and 'int' objects"),
         QStringLiteral("Du versucht ein String und ein Int zusammenzufügen"),
         {QStringLiteral("print '5' + 6")},
         {QStringLiteral("print 5 + 6")}},
        {526, QStringLiteral("TypeError 2"),
         QStringLiteral("TypeError: cannot concatenate 'instance' and 'instance' objects"),
         QStringLiteral("Du versucht eine instance mit einer anderen zusammenzufügen"),
         {QStringLiteral("print '5' + 6")},
         {QStringLiteral("print 5 + 6")}},
        {527, QStringLiteral("TypeError 3"),
         QStringLiteral("TypeError: xxx() takes exactly x argument(s) (x given)"),
         QStringLiteral("Du versuchst einen Befehl mit zu viel oder zu wenig Parametern auszuführen"),
         {QStringLiteral("import math"), QStringLiteral("math.ceil(5,9)")},
         {QStringLiteral("import math"), QStringLiteral("math.ceil(5)"), QStringLiteral("math.ceil(5.9)")}},
        {528, QStringLiteral("IOError"),
         QStringLiteral("IOError: [Errno 2] No such file or directory: 'xx'"),
         QStringLiteral("Du versuchst einen Ordner oder eine Datei zu öffnen, die es nicht gibt"),
         {QStringLiteral("datei = open('kk.txt', 'wb')"), QStringLiteral("datei.close()"),
          QStringLiteral("datei = open('ks.txt')")},
         {QStringLiteral("datei = open('kk.txt', 'wb')"), QStringLiteral("datei.close()"),
          QStringLiteral("datei = open('kk.txt')")}},
    };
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
    if (m_text)
        return;
    m_text = new QPlainTextEdit(this);
    m_text->setObjectName(QStringLiteral("Memo1"));
    m_text->setReadOnly(true);
    m_text->setPlainText(errorPageLines(m_content).join(QLatin1Char('\n')));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_text);
}
