#pragma once

#include "textpages/ErrorPageContent.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

class QPlainTextEdit;

// The nine error pages, in the order of the "Fehlercodes" menu.
const QList<ErrorPageContent> &errorPages();

// The lines an error page shows: headings, blank lines and content in the
// fixed order every error page follows.
QStringList errorPageLines(const ErrorPageContent &content);

// An error page: one read-only text box filling the window, centred on the
// screen, without buttons.
class ErrorPage : public QWidget
{
    Q_OBJECT
public:
    explicit ErrorPage(const ErrorPageContent &content, QWidget *parent = nullptr);

    QPlainTextEdit *textView() { return ensureBuilt(), m_text; }

    // Makes the contents if that has not happened yet.
    void ensureBuilt();
    void setVisible(bool visible) override;

private:
    QPlainTextEdit *m_text = nullptr;
    ErrorPageContent m_content;
};
