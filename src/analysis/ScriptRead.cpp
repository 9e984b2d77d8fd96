#include "analysis/ScriptRead.h"

#include "core/Cp1252.h"
#include "editor/ScriptFiles.h"

namespace analysis {

QString readScript(const QString &path)
{
    // The editor's own reading, so that the check refuses what "Öffnen"
    // refuses, with its words.
    return cp1252::decode(ScriptFiles::readScriptFile(path));
}

} // namespace analysis
