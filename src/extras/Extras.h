#pragma once

#include "core/MainEntries.h"
#include "core/WindowTable.h"

class QMenu;
class WindowRegistry;

namespace extras {
constexpr int MusicPlayer = windowtable::single("MusicPlayer");
} // namespace extras

// The extras' windows: the music player TForm267 and the to-do board
// TForm273 with its entry window TForm274 and delete window TForm275.
// Each is created hidden at start-up; closing one only hides it.
void registerExtras(WindowRegistry &registry);

// The five radio stations of "Online Radio" (declared in extras/Radio.h).
void fillRadioMenu(QMenu *onlineRadio);

// "Musik Player" (modal from the menu bar; also in the tray), "Online
// Radio" and "ToDo" (also in the tray).
MainEntries extrasEntries();
