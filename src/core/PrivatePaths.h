#pragma once

#include <QString>
#include <QtGlobal>

namespace privatepaths {

// The folder of the program's own helper files (the browser and media modules),
// found relative to the running program so that an installed tree works
// wherever it is copied. In the build folder it is the build's lib/ folder.
QString privateDirectory();

// The exported function `symbol` of the module `file` (a path, or a name in
// the private folder), loading the module on first use; it stays loaded.
// Null, with the loader's reason in `error`, when either cannot be found.
QFunctionPointer moduleFunction(const QString &file, const char *symbol, QString *error);

} // namespace privatepaths
