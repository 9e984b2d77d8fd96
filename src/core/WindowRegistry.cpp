#include "core/WindowRegistry.h"

#include "core/Failure.h"
#include "core/WindowPlacement.h"
#include "core/WindowShow.h"
#include "core/WindowTable.h"

#include <QEvent>
#include <QSet>

namespace {
WindowRegistry *g_instance = nullptr;

// Gives a secondary window its owner each time it is shown (the window it
// was opened from, or the main window), and the keyboard back to the owner
// when it is hidden. The owner is set at every showing: the native window
// exists only from the first showing on, and it is not mapped yet when the
// show event arrives.
class Owner : public QObject
{
public:
    Owner(QWidget *window, std::shared_ptr<QPointer<QWidget>> main) : QObject(window), m_main(std::move(main))
    {
        window->installEventFilter(this);
        windowshow::returnKeyboardOnHide(window);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *window = static_cast<QWidget *>(watched);
        if (event->type() == QEvent::Show && *m_main)
            placement::ownBy(window, windowshow::ownerFor(window, *m_main));
        return false;
    }

private:
    std::shared_ptr<QPointer<QWidget>> m_main;
};

} // namespace

WindowRegistry::WindowRegistry() = default;

WindowRegistry::~WindowRegistry()
{
    if (g_instance == this)
        g_instance = nullptr;
    // Windows go in reverse order of creation.
    while (!m_owned.empty())
        m_owned.pop_back();
}

const QList<int> &WindowRegistry::startupOrder()
{
    return windowtable::startupOrder();
}

void WindowRegistry::add(int number, const Factory &factory, const QString &className)
{
    static const QSet<int> known(startupOrder().cbegin(), startupOrder().cend());
    if (!known.contains(number))
        throw Failure(QStringLiteral("Fenster %1 gehört nicht zur Startreihenfolge (core/WindowTable.h); frei sind %2")
                          .arg(number)
                          .arg(windowtable::freeNumbersText()));
    if (m_factories.contains(number))
        throw Failure(QStringLiteral("Fenster %1 ist doppelt angemeldet").arg(number));
    if (m_done)
        throw Failure(QStringLiteral("Fenster %1 kommt nach dem Start").arg(number));
    const QString name = className.isEmpty() ? QStringLiteral("TForm%1").arg(number) : className;
    m_factories.insert(number, {factory, name});
}

void WindowRegistry::createAll()
{
    if (m_done)
        return;
    m_done = true;
    for (const int number : startupOrder()) {
        const auto it = m_factories.constFind(number);
        if (it == m_factories.constEnd())
            continue;
        QWidget *w = it->factory();
        if (!w)
            throw Failure(QStringLiteral("Fenster %1 konnte nicht erzeugt werden").arg(number));
        w->hide();
        if (w->objectName().isEmpty())
            w->setObjectName(it->className);
        if (!w->parent())
            m_owned.emplace_back(w);
        new Owner(w, m_main);
        m_windows.insert(number, w);
        m_byClass.insert(it->className, number);
        m_created << number;
    }
}

QWidget *WindowRegistry::window(int number) const
{
    return m_windows.value(number, nullptr);
}

QWidget *WindowRegistry::window(const QString &className) const
{
    const auto it = m_byClass.constFind(className);
    return it == m_byClass.constEnd() ? nullptr : window(*it);
}

WindowRegistry *WindowRegistry::instance()
{
    return g_instance;
}

void WindowRegistry::setInstance(WindowRegistry *registry)
{
    g_instance = registry;
}

void openWindow(int number, bool modal)
{
    WindowRegistry *registry = WindowRegistry::instance();
    QWidget *w = registry ? registry->window(number) : nullptr;
    if (!w)
        return;
    if (modal)
        windowshow::showModal(w);
    else
        windowshow::showModeless(w);
}
