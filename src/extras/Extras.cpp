#include "extras/Extras.h"

#include "core/WindowRegistry.h"
#include "extras/MusicPlayer.h"
#include "extras/ToDoBoard.h"
#include "extras/ToDoWindows.h"

namespace {
constexpr int kPlayerWindow = 267;
} // namespace

void registerExtras(WindowRegistry &registry)
{
    registry.add(kPlayerWindow, [] { return new TForm267; });
    registry.add(todo::kBoardWindow, [] { return new TForm273; });
    // The board is created before its two helper windows (start-up order is
    // by number), so they can be handed it.
    WindowRegistry *reg = &registry;
    registry.add(todo::kEntryWindow, [reg] { return new TForm274(reg->as<TForm273>(todo::kBoardWindow)); });
    registry.add(todo::kDeleteWindow, [reg] { return new TForm275(reg->as<TForm273>(todo::kBoardWindow)); });
}
