#pragma once

// The large script the typing and check benchmarks work in: the files
// benchmark's handlers with bodies, as UTF-8 (umlauts and euro signs among
// them). Valid Python 2 and 3: the line numbers stand in comments.

#include <QByteArray>

inline QByteArray generateLargeScript(int lines)
{
    static const char *const kLinesOf[] = {
        "def player_death(ev):",
        "\tes.tell(ev['userid'], 'Gr\xC3\xBC\xC3\x9F" "e an alle Spieler')",
        "\tif int(ev['dmg_health']) > 50:",
        "\t\tes.msg('Treffer!', 'Preis: 5 \xE2\x82\xAC')",
        "\t\timport es, playerlib, popuplib  # Module",
        "\t\tpass",
    };
    QByteArray script;
    script.reserve(qsizetype(lines) * 44);
    for (int i = 0; i < lines - 1; ++i) {
        script.append(kLinesOf[i % 6]);
        script.append(" #");
        script.append(QByteArray::number(i).rightJustified(7, '0'));
        script.append("\r\n");
    }
    // A last line that fits under the one before it.
    script.append(lines >= 2 && (lines - 2) % 6 == 2 ? "\t\tpass # ende" : "\tpass # ende");
    return script;
}
