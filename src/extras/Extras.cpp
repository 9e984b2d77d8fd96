#include "extras/Extras.h"

#include "core/WindowRegistry.h"
#include "extras/MusicPlayer.h"
#include "extras/ToDoBoard.h"
#include "extras/ToDoWindows.h"

void registerExtras(WindowRegistry &registry)
{
    registry.add(extras::MusicPlayer, [] { return new TForm267; });
    registry.add(todo::kBoardWindow, [] { return new TForm273; });
    // The board is created before its two helper windows (start-up order is
    // by number), so they can be handed it.
    WindowRegistry *reg = &registry;
    registry.add(todo::kEntryWindow, [reg] { return new TForm274(reg->as<TForm273>(todo::kBoardWindow)); });
    registry.add(todo::kDeleteWindow, [reg] { return new TForm275(reg->as<TForm273>(todo::kBoardWindow)); });
}

MainEntries extrasEntries()
{
    using namespace mainentry;
    MainEntries list;
    MainEntry player = opens({"Sonstiges", "Musik", "Musik Player"}, 831, extras::MusicPlayer, true);
    player.tray = EntryPlace{{"Musik Player"}, 4};
    list << player;
    list << fills({"Sonstiges", "Musik", "Online Radio"}, 832, fillRadioMenu);
    MainEntry board = opens({"Sonstiges", "ToDo"}, 860, todo::kBoardWindow, false);
    board.tray = EntryPlace{{"ToDo"}, 5};
    list << board;
    return list;
}
