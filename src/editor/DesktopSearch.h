#pragma once

#include <QStringList>

#include <functional>

// "Windows Suche": hands over to the desktop's own file search. Linux
// desktops have no common one, so the usual programs are looked for in
// turn; without any, an information box says so.
class DesktopSearch
{
public:
    // In the order they are tried.
    static const QStringList &knownPrograms();

    // Where to look; empty means the PATH.
    QStringList searchPaths;
    // Starts the program detached; the outcome is not examined.
    std::function<void(const QString &program)> launch;

    DesktopSearch();

    // The first known program found, or empty.
    QString program() const;
    void run() const;
};
