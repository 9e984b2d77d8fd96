#include "core/MenuCommand.h"

#include "core/Failure.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QShortcut>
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

void openMenuBarOnF10(QWidget *window, QMenuBar *bar)
{
    auto *key = new QShortcut(QKeySequence(Qt::Key_F10), window);
    QObject::connect(key, &QShortcut::activated, bar, [bar] {
        const QList<QAction *> top = bar->actions();
        if (!top.isEmpty()) {
            bar->setFocus(Qt::ShortcutFocusReason);
            bar->setActiveAction(top.first());
        }
    });
}

} // namespace menucommand
