#pragma once

#include <QWidget>

class QPlainTextEdit;

// A tutorial: one read-only, scrollable text in a fixed-pitch font. It takes
// the whole work area every time it is shown; the scroll position survives
// closing, since the window is only hidden.
class TutorialPage : public QWidget
{
    Q_OBJECT
public:
    TutorialPage(const QString &title, const QString &text, QWidget *parent = nullptr);

    QPlainTextEdit *textView() { return ensureBuilt(), m_text; }

    // Makes the contents if that has not happened yet.
    void ensureBuilt();
    void setVisible(bool visible) override;

    // The text of tutorial `page` (2 to 8) from the compiled-in content;
    // lines separated by '\n'. Empty for other numbers.
    static QString tutorialText(int page);

protected:
    void showEvent(QShowEvent *event) override;

private:
    QPlainTextEdit *m_text = nullptr;
    QString m_source; // until the text view is made
};
