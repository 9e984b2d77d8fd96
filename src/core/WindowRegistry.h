#pragma once

#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

// Every window of the program, created once at start-up in a fixed order and
// kept until the process ends. Windows are known by number (TForm<N>) and by
// class name. Nothing else creates a top-level window.
class WindowRegistry
{
public:
    using Factory = std::function<QWidget *()>;

    WindowRegistry();
    ~WindowRegistry();
    WindowRegistry(const WindowRegistry &) = delete;
    WindowRegistry &operator=(const WindowRegistry &) = delete;

    // The creation order of all secondary windows, by number, as the window
    // table (core/WindowTable.h) gives it.
    static const QList<int> &startupOrder();

    // Registers the factory of window `number` under class name "TForm<number>"
    // (or `className` if given). Throws Failure for a number outside the
    // start-up order or one registered twice.
    void add(int number, const Factory &factory, const QString &className = {});

    // Creates every registered window, hidden, in start-up order. Numbers
    // without a registered window are skipped. Runs once.
    void createAll();

    QWidget *window(int number) const;
    QWidget *window(const QString &className) const;
    template <typename T> T *as(int number) const { return qobject_cast<T *>(window(number)); }

    // The main window, which owns every secondary window on the screen: a
    // secondary window stays above it and has no task-bar entry of its own.
    void setMainWindow(QWidget *main) { *m_main = main; }
    QWidget *mainWindow() const { return *m_main; }

    // Numbers in the order their windows were created.
    const QList<int> &created() const { return m_created; }
    bool isRegistered(int number) const { return m_factories.contains(number); }

    // The program's registry (set by start-up; tests may set their own).
    static WindowRegistry *instance();
    static void setInstance(WindowRegistry *registry);

private:
    struct Entry {
        Factory factory;
        QString className;
    };
    QHash<int, Entry> m_factories;
    QHash<int, QWidget *> m_windows;
    QHash<QString, int> m_byClass;
    QList<int> m_created;
    std::vector<std::unique_ptr<QWidget>> m_owned;
    // Shared with the windows' show watchers, which may outlive the registry.
    std::shared_ptr<QPointer<QWidget>> m_main = std::make_shared<QPointer<QWidget>>();
    bool m_done = false;
};

// Opens window `number` modally or not, with the bring-to-front rule. Does
// nothing when no such window is registered.
void openWindow(int number, bool modal);
