#include "core/MenuCommand.h"

#include "core/Failure.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QShortcut>
#include <QTimer>
#include <QVariant>

namespace menucommand {
namespace {

const char *const kHolderName = "veltrano-menu-handler";

class HandlerHolder : public QObject
{
public:
    HandlerHolder(QAction *action, Handler h) : QObject(action), handler(std::move(h))
    {
        setObjectName(QLatin1String(kHolderName));
    }
    Handler handler;
};

HandlerHolder *holderOf(const QAction *action)
{
    return action->findChild<HandlerHolder *>(QLatin1String(kHolderName), Qt::FindDirectChildrenOnly);
}

const char *const kFillerName = "veltrano-menu-filler";

class MenuFiller : public QObject
{
public:
    MenuFiller(QMenu *menu, std::function<void()> f) : QObject(menu), fill(std::move(f))
    {
        setObjectName(QLatin1String(kFillerName));
    }
    void run()
    {
        if (!fill)
            return;
        const auto f = std::move(fill);
        fill = nullptr;
        f();
    }
    std::function<void()> fill;
};

} // namespace

void fillOnFirstShow(QMenu *menu, std::function<void()> fill)
{
    auto *filler = new MenuFiller(menu, std::move(fill));
    QObject::connect(menu, &QMenu::aboutToShow, filler, [filler] { filler->run(); });
}

void complete(QMenu *menu)
{
    if (auto *filler = menu->findChild<MenuFiller *>(QLatin1String(kFillerName), Qt::FindDirectChildrenOnly))
        filler->run();
    for (QAction *a : menu->actions()) {
        if (QMenu *sub = a->menu())
            complete(sub);
    }
}

QAction *add(QMenu *menu, const QString &caption, Handler h)
{
    QAction *action = menu->addAction(caption);
    bind(action, std::move(h));
    return action;
}

void bind(QAction *action, Handler h)
{
    if (HandlerHolder *old = holderOf(action)) {
        old->handler = std::move(h);
        return;
    }
    auto *holder = new HandlerHolder(action, std::move(h));
    QObject::connect(action, &QAction::triggered, holder, [holder] {
        if (holder->handler)
            holder->handler();
    });
}

namespace {
const char *const kCaptionProperty = "veltrano-caption";
}

QString caption(const QAction *action)
{
    const QVariant given = action->property(kCaptionProperty);
    return given.isValid() ? given.toString() : action->text();
}

void setShownText(QAction *action, const QString &shown, const QString &given)
{
    action->setText(shown);
    action->setProperty(kCaptionProperty, given);
}

Handler handler(const QAction *action)
{
    const HandlerHolder *holder = holderOf(action);
    return holder ? holder->handler : Handler();
}

namespace {

// F10 takes the keyboard to the menu bar and opens its first menu. Once the
// bar's menus are closed again, by a command or by Escape, the keyboard goes
// back where it was, so that typed letters reach the script instead of
// opening menus by their mnemonics.
class MenuBarKeyboard : public QObject
{
public:
    MenuBarKeyboard(QWidget *window, QMenuBar *bar) : QObject(bar), m_window(window), m_bar(bar)
    {
        auto *key = new QShortcut(QKeySequence(Qt::Key_F10), window);
        connect(key, &QShortcut::activated, this, &MenuBarKeyboard::open);
        // A top-level item without a menu ("Kontakt").
        connect(bar, &QMenuBar::triggered, this, &MenuBarKeyboard::giveBackLater);
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        // Escape in a menu of the bar (its submenus have keys of their own)
        // leaves the bar, not only the menu: Qt would keep the bar
        // highlighted and in charge of the keys.
        if (event->type() != QEvent::KeyPress || static_cast<QKeyEvent *>(event)->key() != Qt::Key_Escape)
            return false;
        m_bar->setActiveAction(nullptr);
        giveBack();
        return true;
    }

private:
    void open()
    {
        const QList<QAction *> top = m_bar->actions();
        if (top.isEmpty())
            return;
        if (QWidget *focus = m_window->focusWidget(); focus != m_bar)
            m_before = focus;
        watchMenus();
        m_bar->setFocus(Qt::ShortcutFocusReason);
        m_bar->setActiveAction(top.first());
    }

    void watchMenus()
    {
        for (QAction *top : m_bar->actions()) {
            QMenu *menu = top->menu();
            if (!menu || m_watched.contains(menu))
                continue;
            m_watched << menu;
            menu->installEventFilter(this);
            connect(menu, &QMenu::aboutToHide, this, &MenuBarKeyboard::giveBackLater);
        }
    }

    // After the menu has gone and its command has started.
    void giveBackLater() { QTimer::singleShot(0, this, &MenuBarKeyboard::giveBack); }

    void giveBack()
    {
        // Still in the bar: another of its menus is open (the arrow keys),
        // or an item without a menu is highlighted.
        if (QApplication::activePopupWidget() || m_bar->activeAction())
            return;
        const QPointer<QWidget> before = m_before;
        m_before = nullptr;
        // A command that moved the keyboard elsewhere keeps it there.
        if (m_window->focusWidget() != m_bar)
            return;
        if (before && before->isVisible() && before->isEnabled())
            before->setFocus(Qt::MenuBarFocusReason);
        else
            m_bar->clearFocus();
    }

    QWidget *m_window;
    QMenuBar *m_bar;
    QPointer<QWidget> m_before;
    QList<QMenu *> m_watched;
};

} // namespace

void openMenuBarOnF10(QWidget *window, QMenuBar *bar)
{
    new MenuBarKeyboard(window, bar);
}

} // namespace menucommand
