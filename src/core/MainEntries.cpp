/*
 * Builds menu-bar entries from a default MainEntry, setting the place and one kind of action each,
 * so tray and context stay empty unless the caller adds them.
 */
#include "core/MainEntries.h"

namespace mainentry {

MainEntry opens(QStringList path, int rank, int window, bool modal)
{
    MainEntry e;
    e.menuBar = EntryPlace{std::move(path), rank};
    e.window = window;
    e.modal = modal;
    return e;
}

MainEntry runs(QStringList path, int rank, menucommand::Handler handler)
{
    MainEntry e;
    e.menuBar = EntryPlace{std::move(path), rank};
    e.handler = std::move(handler);
    return e;
}

MainEntry fills(QStringList path, int rank, std::function<void(QMenu *)> fill)
{
    MainEntry e;
    e.menuBar = EntryPlace{std::move(path), rank};
    e.fill = std::move(fill);
    return e;
}

} // namespace mainentry
