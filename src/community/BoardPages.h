#pragma once

#include <QWidget>

class QLineEdit;
class QPushButton;

// A page of the makers' board in an embedded browser view. The browser
// engine is costly to start, so the view is made the first time the window
// is shown, not when the window is created at start-up.
class BoardWindow : public QWidget
{
    Q_OBJECT
public:
    BoardWindow(const QString &caption, const QString &startAddress, QWidget *parent = nullptr);

    QLineEdit *Edit1;     // hidden: the start address
    QPushButton *Button1; // hidden: "Go"

    // The browser view (a QWebEngineView from the browser module); null until
    // the window has been shown once.
    QWidget *view() const { return m_view; }

    // What the menu entry does: show the window (to the front if it is
    // open already) and send the view back to the start address.
    void showStartPage();

    void Button1Click();

    // The view is made before the window's first showing creates its native
    // window (see the browser module).
    void setVisible(bool visible) override;

private:
    void ensureView();

    QWidget *m_view = nullptr;
};

// "Kiln-Board Downloads": the board's download section, filling the work area.
class TForm535 : public BoardWindow
{
    Q_OBJECT
public:
    explicit TForm535(QWidget *parent = nullptr);

protected:
    void showEvent(QShowEvent *event) override;
};

// "Scrip auf Kiln-Board Veröffentlichen": a new topic in the download section.
class TForm536 : public BoardWindow
{
    Q_OBJECT
public:
    explicit TForm536(QWidget *parent = nullptr);
};

// The chromium sandbox cannot run as root; everyone else keeps it. Call
// before the first browser view exists.
void prepareBrowserEngine();

// Makes a browser view from the browser module, which is loaded on first use
// from the program's folder (or the build's module folder). Throws Failure
// when the module cannot be loaded.
QWidget *createBrowserView(QWidget *parent);
