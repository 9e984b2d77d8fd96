/*
 * Starts the first file search program from a fixed list that is found on the system, or tells the
 * user which names were tried.
 */
#include "editor/DesktopSearch.h"

#include "core/Prompts.h"

#include <QProcess>
#include <QStandardPaths>

const QStringList &DesktopSearch::knownPrograms()
{
    static const QStringList programs{
        QStringLiteral("catfish"),          // Xfce and many others
        QStringLiteral("gnome-search-tool"), // GNOME
        QStringLiteral("mate-search-tool"),  // MATE
        QStringLiteral("kfind"),             // KDE
        QStringLiteral("fsearch"),
        QStringLiteral("searchmonkey"),
    };
    return programs;
}

// The default passes the program no arguments; launch is a public member and can be replaced
// before run().
DesktopSearch::DesktopSearch() : launch([](const QString &program) { QProcess::startDetached(program, {}); })
{
}

QString DesktopSearch::program() const
{
    // List order decides when several are installed; the result is the full path, which run()
    // hands to launch.
    for (const QString &name : knownPrograms()) {
        const QString found = QStandardPaths::findExecutable(name, searchPaths);
        if (!found.isEmpty())
            return found;
    }
    return {};
}

void DesktopSearch::run() const
{
    const QString found = program();
    if (found.isEmpty()) {
        Prompts::get().information(
            QStringLiteral("Auf diesem System wurde keine Dateisuche gefunden (gesucht: %1).")
                .arg(knownPrograms().join(QStringLiteral(", "))));
        return;
    }
    launch(found);
}
