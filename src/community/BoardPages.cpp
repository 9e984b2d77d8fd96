/*
 * Shows web pages of the board in windows whose browser view comes from a module loaded at run
 * time. A window starts with only a hidden address field and button; the view is made when it is
 * first shown or first told to navigate. showStartPage() shows the window and clicks the hidden
 * button, whose handler passes the address to the view. The loaded factory function is shared by
 * all windows.
 */
#include "community/BoardPages.h"

#include "core/Hosts.h"
#include "core/Platform.h"
#include "core/PrivatePaths.h"
#include "core/WindowPlacement.h"
#include "core/WindowShow.h"

#include "core/Failure.h"

#include <QLineEdit>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

void prepareBrowserEngine()
{
    static bool done = false;
    if (done)
        return;
    // Chromium refuses to start as root with its sandbox on and reads this variable at start-up,
    // so it has to be set before the first view exists. A value already in the environment is
    // kept.
    done = true;
    if (platform::isRoot() && !qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
}

QWidget *createBrowserView(QWidget *parent)
{
    using Create = QWidget *(*)(QWidget *);
    static Create create = nullptr;
    if (!create) {
        prepareBrowserEngine();
        QString why;
        create = reinterpret_cast<Create>(
            privatepaths::moduleFunction(QStringLiteral("veltrano_browser"), "veltranoCreateBrowserView", &why));
        // After a failure `create` stays null, so the next call tries to load the module again.
        if (!create)
            throw Failure(QStringLiteral("Die Browser-Ansicht konnte nicht geladen werden: %1").arg(why));
    }
    return create(parent);
}

BoardWindow::BoardWindow(const QString &caption, const QString &startAddress, QWidget *parent)
    : QWidget(parent)
{
    setWindowTitle(caption);
    Edit1 = new QLineEdit(startAddress, this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->hide();
    Button1 = new QPushButton(QStringLiteral("Go"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->hide();
    connect(Button1, &QPushButton::clicked, this, &BoardWindow::Button1Click);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
}

void BoardWindow::ensureView()
{
    if (m_view)
        return;
    m_view = createBrowserView(this);
    m_view->setObjectName(QStringLiteral("WebBrowser1"));
    layout()->addWidget(m_view);
}

void BoardWindow::setVisible(bool visible)
{
    if (visible)
        ensureView();
    QWidget::setVisible(visible);
}

void BoardWindow::showStartPage()
{
    windowshow::showModeless(this);
    Button1->click();
}

void BoardWindow::Button1Click()
{
    const QString address = Edit1->text().trimmed();
    if (address.isEmpty())
        return;
    ensureView();
    // The view is known here only as a QWidget, so the address is set through its property by
    // name. fromUserInput() adds a missing scheme.
    m_view->setProperty("url", QUrl::fromUserInput(address));
}

TForm535::TForm535(QWidget *parent)
    : BoardWindow(QStringLiteral("Kiln-Board Downloads"), hosts::board() + QStringLiteral("/viewforum.php?f=83"),
                  parent)
{
}

void TForm535::showEvent(QShowEvent *event)
{
    // Takes the whole work area every time it opens.
    placement::fitToWorkArea(this);
    BoardWindow::showEvent(event);
}

TForm536::TForm536(QWidget *parent)
    : BoardWindow(QStringLiteral("Scrip auf Kiln-Board Veröffentlichen"),
                  hosts::board() + QStringLiteral("/posting.php?mode=post&f=83"), parent)
{
    resize(610, 531);
    placement::centreOnScreen(this);
}
