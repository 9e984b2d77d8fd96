#include "core/MenuCommand.h"

#include "core/Failure.h"

#include <QAction>
#include <QMenu>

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

} // namespace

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

Handler handler(const QAction *action)
{
    const HandlerHolder *holder = holderOf(action);
    return holder ? holder->handler : Handler();
}

} // namespace menucommand
