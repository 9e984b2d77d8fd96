#include "analysis/ScriptCheck.h"

#include "analysis/Python2.h"
#include "catalogue/Vocabulary.h"
#include "editor/ScriptScan.h"

#include <algorithm>

namespace analysis {

QString kindName(Finding::Kind kind)
{
    return kind == Finding::Kind::Fehler ? QStringLiteral("Fehler") : QStringLiteral("Warnung");
}

QList<Finding> checkScript(const QString &text, const catalogue::Vocabulary &vocabulary)
{
    const py2::Result parsed = py2::analyse(text, &vocabulary);
    QList<Finding> findings;
    findings.reserve(parsed.problems.size());
    for (const py2::Problem &p : parsed.problems) {
        Finding f;
        f.line = p.line;
        f.column = p.column + 1;
        f.length = qMax(1, p.length);
        f.kind = p.kind == py2::Problem::Kind::Fehler ? Finding::Kind::Fehler : Finding::Kind::Warnung;
        f.message = p.message;
        findings << f;
    }

    // The lines where the marks could say something: the marks' own scan
    // decides, so the check and the marks never disagree.
    const auto lineText = [&](int line) {
        const int start = parsed.lineStarts[size_t(line - 1)];
        int end = start;
        while (end < text.size() && text.at(end) != u'\r' && text.at(end) != u'\n')
            ++end;
        return QStringView(text).mid(start, end - start);
    };
    QHash<int, scriptscan::Handler> handlers;
    for (const py2::ScanLine &s : parsed.scanLines) {
        if (s.line < 1 || s.line > int(parsed.lineStarts.size()))
            continue;
        scriptscan::Handler handler;
        if (s.handlerLine > 0) {
            auto it = handlers.find(s.handlerLine);
            if (it == handlers.end())
                it = handlers.insert(s.handlerLine, scriptscan::handlerOf(lineText(s.handlerLine).toUtf8()));
            handler = *it;
        }
        const QStringView line = lineText(s.line);
        const QByteArray utf8 = line.toUtf8();
        const auto open = lineStateFrom(parsed.lineOpen[size_t(s.line - 1)]);
        const QList<scriptscan::Mark> marks = scriptscan::checkLine(utf8, open, handler, vocabulary);
        for (const scriptscan::Mark &m : marks) {
            // Byte offsets of the editor's UTF-8 to characters of the text.
            const int column = int(QString::fromUtf8(utf8.left(m.start)).size());
            const int length = int(QString::fromUtf8(utf8.mid(m.start, m.length)).size());
            Finding f;
            f.line = s.line;
            f.column = column + 1;
            f.length = qMax(1, length);
            f.kind = Finding::Kind::Warnung;
            f.message = m.message;
            f.lineMark = true;
            findings << f;
        }
    }

    std::stable_sort(findings.begin(), findings.end(), [](const Finding &a, const Finding &b) {
        return a.line != b.line ? a.line < b.line : a.column < b.column;
    });
    return findings;
}

} // namespace analysis
