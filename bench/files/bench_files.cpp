// Open, save and find next on a generated 20 MB script of 500,000 lines,
// each beside the plain work it cannot avoid, measured in the same run:
//   open  vs. read the file + decode Windows-1252
//   save  vs. encode Windows-1252 + write the file
//   find  vs. QString::indexOf on the same text
// Prints the median of several runs of each.

#include "../Median.h"
#include "core/Cp1252.h"
#include "editor/ScriptEditor.h"
#include "editor/ScriptFiles.h"
#include "editor/TextFind.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

constexpr int kLines = 500000;
constexpr int kRuns = 7;
const QByteArray kMarker = "ende_der_datei";

// Script-like lines, 40 bytes on average with their CR LF, a few umlauts
// and euro signs among them; the marker only on the last line.
QByteArray generateScript()
{
    static const char *const kLinesOf[] = {
        "def player_death(ev):",
        "\tes.tell(ev['userid'], 'Gr\xFC\xDF" "e an alle Spieler')",
        "\tif int(ev['dmg_health']) > 50:",
        "\t\tes.msg('Treffer!', 'Preis: 5 \x80')",
        "import es, playerlib, popuplib  # Module",
        "\t\tpass",
    };
    QByteArray script;
    script.reserve(kLines * 41);
    for (int i = 0; i < kLines - 1; ++i) {
        script.append(kLinesOf[i % 6]);
        script.append(QByteArray::number(i).rightJustified(7, '0'));
        script.append(i % 6 == 5 ? "       \r\n" : "\r\n");
    }
    script.append("# " + kMarker);
    return script;
}


void report(const char *what, double ms, double floorMs, const char *floorName, double target)
{
    std::printf("  %-28s %8.1f ms   %-26s %8.1f ms   ratio %5.2f  (target <= %g)\n", what, ms, floorName,
                floorMs, ms / floorMs, target);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QTemporaryDir dir;
    const QString source = dir.filePath("gross.py");
    const QByteArray script = generateScript();
    {
        QFile f(source);
        if (!f.open(QIODevice::WriteOnly) || f.write(script) != script.size())
            return 1;
    }

    ScriptEditor editor;
    ScriptFiles files(&editor);

    QString decoded;
    const double openFloor = medianMs([&] {
        QFile f(source);
        f.open(QIODevice::ReadOnly);
        decoded = cp1252::decode(f.readAll());
    }, kRuns);
    const double open = medianMs([&] { files.load(source); }, kRuns);
    if (editor.lines() != kLines)
        return 2;

    const QString plainTarget = dir.filePath("plain.py");
    const double saveFloor = medianMs([&] {
        const QByteArray bytes = cp1252::encode(decoded);
        QFile f(plainTarget);
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(bytes);
    }, kRuns);
    const QString savedTarget = dir.filePath("saved.py");
    const double save = medianMs([&] { files.write(savedTarget); }, kRuns);
    {
        QFile saved(savedTarget);
        saved.open(QIODevice::ReadOnly);
        if (saved.readAll() != script)
            return 3;
    }

    const QString needle = QString::fromLatin1(kMarker);
    qsizetype found = -1;
    const double findFloor = medianMs([&] { found = decoded.indexOf(needle); }, kRuns);
    auto findFromStart = [&](bool matchCase) {
        return medianMs([&] {
            editor.SendScintilla(QsciScintillaBase::SCI_GOTOPOS, 0L);
            textfind::findNext(&editor, needle, {matchCase, false});
        }, kRuns);
    };
    const double findIgnoreCase = findFromStart(false);
    const double findMatchCase = findFromStart(true);
    if (found < 0 || editor.SendScintilla(QsciScintillaBase::SCI_GETSELECTIONEND) != editor.length())
        return 4;

    std::printf("script files (%.1f MB, %d lines, median of %d runs):\n", script.size() / 1e6, kLines, kRuns);
    report("open", open, openFloor, "read + decode", 3);
    report("save (QSaveFile)", save, saveFloor, "encode + write", 2);
    report("find next, case ignored", findIgnoreCase, findFloor, "QString::indexOf", 10);
    report("find next, match case", findMatchCase, findFloor, "QString::indexOf", 10);
    return 0;
}
