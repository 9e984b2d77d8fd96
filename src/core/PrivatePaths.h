#pragma once

#include <QString>

namespace privatepaths {

// The folder of the program's own helper files (the board pages' browser),
// found relative to the running program so that an installed tree works
// wherever it is copied. In the build folder it is the build's lib/ folder.
QString privateDirectory();

} // namespace privatepaths
