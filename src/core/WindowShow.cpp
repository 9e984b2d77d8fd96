#include "core/WindowShow.h"

#include "core/WindowPlacement.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QEventLoop>
#include <QPointer>
#include <QVariant>
#include <QWidget>
#include <QWindow>

namespace windowshow {

namespace {

// A window made with a parent (the find dialog) belongs to that parent's
// window; registered windows get their owner from the registry.
void ownByParent(QWidget *window)
{
    if (window->isVisible() || !window->parentWidget())
        return;
    window->winId();
    placement::ownBy(window, window->parentWidget()->window());
}

const char *const kInTray = "veltrano-in-tray";

// The widget whose native window owns `window`'s, if any.
QWidget *currentOwner(const QWidget *window)
{
    const QWindow *handle = window->windowHandle();
    const QWindow *owner = handle ? handle->transientParent() : nullptr;
    if (!owner)
        return nullptr;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w->windowHandle() == owner)
            return w;
    }
    return nullptr;
}

bool ownedBy(const QWidget *window, const QWidget *owner)
{
    for (int depth = 0; window && depth < 16; ++depth) {
        window = currentOwner(window);
        if (window == owner)
            return true;
    }
    return false;
}

// Set while showInstead() shows a window for the one it replaces.
QPointer<QWidget> g_replacedOwner;
// Set while showInstead() hides the replaced window: the keyboard goes to
// the window shown in its place.
bool g_replacing = false;

class KeyboardReturn : public QObject
{
public:
    explicit KeyboardReturn(QWidget *window) : QObject(window), m_window(window)
    {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        // Qt takes the keyboard from a window it hides before it unmaps it:
        // the moment to hand it to the owner. Left to itself, openbox gave
        // it to the main window hidden under the full-screen board.
        if (event->type() != QEvent::WindowDeactivate || !m_window->isHidden() || g_replacing
            || m_window->property(kInTray).toBool())
            return false;
        if (QWidget *owner = currentOwner(m_window))
            placement::focusAtOnce(owner);
        return false;
    }

private:
    QWidget *m_window;
};

} // namespace

QWidget *ownerFor(QWidget *window, QWidget *fallback)
{
    // Back from the tray, a window keeps the owner it had.
    if (window->property(kInTray).toBool()) {
        if (QWidget *owner = currentOwner(window))
            return owner;
    }
    QWidget *opener = g_replacedOwner ? g_replacedOwner.data() : QApplication::activeWindow();
    // The active window may be one closed a moment ago: its owner stands in.
    for (int depth = 0; opener && !opener->isVisible() && depth < 16; ++depth)
        opener = currentOwner(opener);
    if (!opener || !opener->isVisible() || opener == window || ownedBy(opener, window))
        return fallback;
    return opener;
}

void showInstead(QWidget *next, QWidget *current)
{
    g_replacedOwner = currentOwner(current);
    showModeless(next);
    g_replacedOwner = nullptr;
    g_replacing = true;
    current->hide();
    g_replacing = false;
}

void returnKeyboardOnHide(QWidget *window)
{
    new KeyboardReturn(window);
}

void showModeless(QWidget *window)
{
    ownByParent(window);
    if (auto *dialog = qobject_cast<QDialog *>(window); dialog && !dialog->isVisible())
        dialog->setModal(false);
    if (window->isMinimized())
        window->showNormal();
    window->show();
    window->raise();
    window->activateWindow();
}

namespace {

const char *const kModalOpening = "veltrano-modal-opening";

// Ends a local event loop as soon as the watched window is hidden, unless
// it is hidden only for the tray.
class HideWatcher : public QObject
{
public:
    HideWatcher(QWidget *window, QEventLoop *loop) : m_window(window), m_loop(loop)
    {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Hide && !m_window->property(kInTray).toBool())
            m_loop->quit();
        return false;
    }

private:
    QWidget *m_window;
    QEventLoop *m_loop;
};

} // namespace

void showModal(QWidget *window)
{
    if (window->isVisible()) {
        showModeless(window);
        return;
    }
    // Dialogs too wait in this loop rather than in exec(): hiding a dialog
    // ends its exec(), also when the program only goes to the tray.
    ownByParent(window);
    QPointer<QWidget> guard(window);
    const auto previous = window->windowModality();
    window->setWindowModality(Qt::ApplicationModal);
    window->setProperty(kModalOpening, true);
    QEventLoop loop;
    HideWatcher watcher(window, &loop);
    window->show();
    window->raise();
    window->activateWindow();
    loop.exec(QEventLoop::DialogExec);
    if (guard) {
        guard->setWindowModality(previous);
        guard->setProperty(kModalOpening, QVariant());
    }
}

void hideForTray(QWidget *window)
{
    window->setProperty(kInTray, true);
    window->hide();
}

bool waitsThroughTray(const QWidget *window)
{
    return window->property(kModalOpening).toBool();
}

void showFromTray(QWidget *window)
{
    if (!window->property(kInTray).toBool())
        return;
    window->show();
    window->setProperty(kInTray, QVariant());
}

void forgetTray(QWidget *window)
{
    window->setProperty(kInTray, QVariant());
}

} // namespace windowshow
