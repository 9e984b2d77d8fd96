#include "core/WindowPlacement.h"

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

#include <QtGui/qguiapplication_platform.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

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

#if QT_CONFIG(xcb)
xcb_atom_t atom(xcb_connection_t *connection, const char *name)
{
    const auto cookie = xcb_intern_atom(connection, 0, uint16_t(std::strlen(name)), name);
    xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(connection, cookie, nullptr);
    const xcb_atom_t result = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return result;
}

xcb_connection_t *x11Connection()
{
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

// Qt names the owner (WM_TRANSIENT_FOR) of dialogs only, and it clears the
// property of other windows when it maps them; so plain windows such as the
// tutorials get it once mapped, which window managers follow as well.
void announceOwner(QWidget *window, QWindow *owner)
{
    QWindow *handle = window->windowHandle();
    if (!owner || !x11Connection() || handle->transientParent() != owner)
        return;
    if (handle->type() == Qt::Dialog)
        return;
    QTimer::singleShot(0, window, [window, owner = QPointer<QWindow>(owner)] {
        xcb_connection_t *connection = x11Connection();
        if (!owner || !window->isVisible() || !connection)
            return;
        const auto ownerWindow = xcb_window_t(owner->winId());
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, xcb_window_t(window->winId()),
                            XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW, 32, 1, &ownerWindow);
        xcb_flush(connection);
    });
}

// Asks for no task-bar entry before the window is mapped. Qt keeps states it
// finds on the window when it writes its own at mapping; the window manager
// drops them when the window is hidden, so this runs at every showing.
void skipTaskbar(QWindow *handle)
{
    xcb_connection_t *connection = x11Connection();
    if (!connection)
        return;
    const auto window = xcb_window_t(handle->winId());
    const xcb_atom_t state = atom(connection, "_NET_WM_STATE");
    const xcb_atom_t skip = atom(connection, "_NET_WM_STATE_SKIP_TASKBAR");
    if (state == XCB_ATOM_NONE || skip == XCB_ATOM_NONE)
        return;
    const auto cookie = xcb_get_property(connection, 0, window, state, XCB_ATOM_ATOM, 0, 1024);
    xcb_get_property_reply_t *reply = xcb_get_property_reply(connection, cookie, nullptr);
    bool present = false;
    if (reply && reply->format == 32) {
        const auto *atoms = static_cast<const xcb_atom_t *>(xcb_get_property_value(reply));
        for (int i = 0; i < xcb_get_property_value_length(reply) / 4; ++i)
            present = present || atoms[i] == skip;
    }
    std::free(reply);
    if (!present)
        xcb_change_property(connection, XCB_PROP_MODE_APPEND, window, state, XCB_ATOM_ATOM, 32, 1, &skip);
}

// The input focus set by the program itself, which ICCCM allows a client
// whose window has the focus; the server handles it before the unmap that
// follows on the same connection.
void setInputFocus(QWindow *handle)
{
    xcb_connection_t *connection = x11Connection();
    if (!connection)
        return;
    xcb_set_input_focus(connection, XCB_INPUT_FOCUS_PARENT, xcb_window_t(handle->winId()), XCB_CURRENT_TIME);
    xcb_flush(connection);
}
#else
void announceOwner(QWidget *, QWindow *) {}
void skipTaskbar(QWindow *) {}
void setInputFocus(QWindow *) {}
#endif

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
    skipTaskbar(handle);
    announceOwner(window, ownerHandle);
}

void focusAtOnce(QWidget *window)
{
    QWindow *handle = window->windowHandle();
    if (!handle || !window->isVisible() || window->isMinimized())
        return;
    setInputFocus(handle);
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
