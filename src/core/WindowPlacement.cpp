#include "core/WindowPlacement.h"

#include "core/Platform.h"

#include <QAbstractButton>
#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>

namespace placement {
namespace {

QRect workArea(const QWidget *window)
{
    QScreen *screen = window->screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

// Enter and Escape that reached the window itself, i.e. no control used them
// (a multi-line field takes Enter, a line edit passes it on).
class DialogKeys : public QObject
{
public:
    DialogKeys(QWidget *window, QAbstractButton *button, bool escapeCloses)
        : QObject(window), m_window(window), m_button(button), m_escapeCloses(escapeCloses)
    {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != m_window || event->type() != QEvent::KeyPress)
            return false;
        const auto *key = static_cast<QKeyEvent *>(event);
        const auto mods = key->modifiers() & ~Qt::KeypadModifier;
        if (mods != Qt::NoModifier)
            return false;
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && m_button) {
            // As in a dialog: a push button with the focus is the one Enter
            // means.
            auto *focused = qobject_cast<QPushButton *>(QApplication::focusWidget());
            QAbstractButton *target = focused && focused->window() == m_window ? focused : m_button.data();
            if (target->isEnabled() && target->isVisible())
                target->click();
            return true;
        }
        if (key->key() == Qt::Key_Escape && m_escapeCloses) {
            m_window->close();
            return true;
        }
        return false;
    }

private:
    QWidget *m_window;
    QPointer<QAbstractButton> m_button;
    bool m_escapeCloses;
};


} // namespace

void ownBy(QWidget *window, QWidget *owner)
{
    QWindow *handle = window->windowHandle();
    if (!handle || !owner || window == owner)
        return;
    owner->winId(); // the owner needs a native window too
    QWindow *ownerHandle = owner->windowHandle();
    if (ownerHandle && handle->transientParent() != ownerHandle)
        handle->setTransientParent(ownerHandle);
    platform::skipTaskbar(handle);
    platform::announceOwner(window, ownerHandle);
}

void focusAtOnce(QWidget *window)
{
    QWindow *handle = window->windowHandle();
    if (!handle || !window->isVisible() || window->isMinimized())
        return;
    platform::setInputFocus(handle);
    // Not activateWindow(): Qt counts the window as active while a window it
    // owns has the focus, and would do nothing.
    handle->requestActivate();
}

void centreOnScreen(QWidget *window)
{
    const QRect area = workArea(window);
    if (area.isEmpty())
        return;
    QRect frame = window->frameGeometry();
    frame.moveCenter(area.center());
    window->move(frame.topLeft());
}

void fitToWorkArea(QWidget *window)
{
    // The frame is the window manager's business and not known before the
    // window is mapped, so the work area is filled by maximising rather than
    // by a geometry. Should the user restore the window, it comes back a
    // little smaller than the work area, title bar and all inside it.
    if (!window->isMaximized()) {
        const QRect area = workArea(window);
        if (!area.isEmpty()) {
            const int dx = area.width() / 20;
            const int dy = area.height() / 20;
            window->setGeometry(area.adjusted(dx, dy, -dx, -dy));
        }
    }
    window->setWindowState((window->windowState() & ~(Qt::WindowMinimized | Qt::WindowFullScreen))
                           | Qt::WindowMaximized);
}

void makeSecondary(QWidget *window)
{
    window->setAttribute(Qt::WA_QuitOnClose, false);
}

void installDialogKeys(QWidget *window, QAbstractButton *defaultButton, bool escapeCloses)
{
    new DialogKeys(window, defaultButton, escapeCloses);
}

} // namespace placement
