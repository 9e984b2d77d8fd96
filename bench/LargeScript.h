#pragma once

// The large script the typing benchmarks work in: the files benchmark's
// handlers with bodies, as UTF-8 (umlauts and euro signs among them).

#include <QByteArray>

inline QByteArray generateLargeScript(int lines)
{
    static const char *const kLinesOf[] = {
        "def player_death(ev):",
        "\tes.tell(ev['userid'], 'Gr\xC3\xBC\xC3\x9F" "e an alle Spieler')",
        "\tif int(ev['dmg_health']) > 50:",
        "\t\tes.msg('Treffer!', 'Preis: 5 \xE2\x82\xAC')",
        "import es, playerlib, popuplib  # Module",
        "\t\tpass",
    };
    QByteArray script;
    script.reserve(qsizetype(lines) * 41);
    for (int i = 0; i < lines - 1; ++i) {
        script.append(kLinesOf[i % 6]);
        script.append(QByteArray::number(i).rightJustified(7, '0'));
        script.append("\r\n");
    }
    script.append("# ende");
    return script;
}
