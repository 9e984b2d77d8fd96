#pragma once

#include <QList>
#include <QString>

namespace catalogue {
class Vocabulary;
}

// The whole-script check: what stops an addon from loading (Fehler) and
// what loads but will not do what was meant (Warnung). Built on a Python 2.7
// parser of its own, so no interpreter is needed.
namespace analysis {

struct Finding {
    enum class Kind { Fehler, Warnung };
    int line = 0;   // from 1
    int column = 0; // from 1, in characters (UTF-16 units of the QString checked)
    int length = 1; // characters to mark, at least 1
    Kind kind = Kind::Warnung;
    QString message; // German: what is wrong and what to do
    // True when the per-line marks while typing (scriptscan::checkLine)
    // report the same thing at the same place.
    bool lineMark = false;
};

// Findings sorted by line and column. The text is the script as the editor
// holds it (any of CR, LF, CR LF between lines). Pure and thread-safe: it may
// run on a worker thread with a copy of the text, as long as the vocabulary
// is not changed meanwhile.
QList<Finding> checkScript(const QString &text, const catalogue::Vocabulary &vocabulary);

// The kind as the program names it: "Fehler" or "Warnung".
QString kindName(Finding::Kind kind);

} // namespace analysis
