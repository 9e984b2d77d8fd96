// Typing in the generated 500,000-line script of the files benchmark:
//   completion list shown after the trigger key ("es.", "ev['", "def ")
//   marks of the lines on screen updated after a keystroke
// Each figure is the time from sending the key event until the list is on
// screen or the marks are set (the editor's own handling of the key
// included), median of several runs on different lines. The first list,
// which builds the vocabulary from the compiled catalogue, is given apart.

#include "../Median.h"
#include "assist/CatalogueAssist.h"
#include "assist/Completion.h"
#include "assist/Marks.h"
#include "catalogue/Catalogue.h"
#include "catalogue/Vocabulary.h"
#include "editor/ScriptEditor.h"

#include "../LargeScript.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

constexpr int kLines = 500000;
constexpr int kRuns = 15;

void key(ScriptEditor &e, int code, const QString &text)
{
    QKeyEvent press(QEvent::KeyPress, code, Qt::NoModifier, text);
    QApplication::sendEvent(&e, &press);
}

void type(ScriptEditor &e, const QString &text)
{
    for (const QChar c : text)
        key(e, c == QLatin1Char('\r') ? int(Qt::Key_Return) : int(c.toUpper().unicode()), c == QLatin1Char('\r') ? QString() : QString(c));
}

// Puts the caret on a new line after `line` and types `lead`.
void prepare(ScriptEditor &e, int line, const QString &lead)
{
    e.SendScintilla(QsciScintilla::SCI_GOTOPOS, e.SendScintilla(QsciScintilla::SCI_GETLINEENDPOSITION, long(line)));
    type(e, QStringLiteral("\r"));
    e.SendScintilla(QsciScintilla::SCI_DELLINELEFT);
    type(e, lead);
}

double timed(const std::function<void()> &work)
{
    QElapsedTimer t;
    t.start();
    work();
    return t.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QByteArray script = generateLargeScript(kLines);
    // The same script in an editor without the helpers: the editor's own
    // cost of a keystroke, which the helpers cannot go below.
    ScriptEditor plain;
    plain.resize(1000, 800);
    plain.show();
    plain.setScriptText(script);
    ScriptEditor editor;
    attachCatalogueAssist(&editor);
    editor.resize(1000, 800);
    editor.show();
    editor.setScriptText(script);
    QApplication::processEvents();
    auto *completion = editor.findChild<Completion *>();
    auto *marks = editor.findChild<Marks *>();

    std::printf("typing in a %d-line script (median of %d runs, lines 100,000 to 400,000):\n", kLines, kRuns);
    prepare(editor, 250000, QStringLiteral("\tes"));
    const double first = timed([&] { type(editor, QStringLiteral(".")); });
    key(editor, Qt::Key_Escape, {});
    std::printf("  %-46s %8.2f ms  (builds the vocabulary once)\n", "first \"es.\" keystroke", first);
    QFile data(QStringLiteral(":/catalogue/libraries.json"));
    data.open(QIODevice::ReadOnly);
    const QByteArray json = data.readAll();
    std::vector<double> builds;
    for (int i = 0; i < kRuns; ++i)
        builds.push_back(timed([&] { catalogue::Vocabulary::build(catalogue::Catalogue::shipped(), json); }));
    std::printf("  %-46s %8.2f ms\n", "building the vocabulary", median(builds));

    struct Case {
        const char *what;
        QString lead, trigger;
    };
    const Case cases[] = {
        {"\"es.\"", QStringLiteral("\tes"), QStringLiteral(".")},
        {"\"ev['\" (keys of the enclosing event)", QStringLiteral("\tx = ev["), QStringLiteral("'")},
        {"\"def \" at column 1", QStringLiteral("def"), QStringLiteral(" ")},
    };
    for (const Case &c : cases) {
        std::vector<double> list, whole, floor;
        for (int i = 0; i < kRuns; ++i) {
            const int line = 100000 + i * 20011;
            prepare(editor, line, c.lead);
            whole.push_back(timed([&] { type(editor, c.trigger); }));
            if (!completion->isShowing())
                std::fprintf(stderr, "no list after %s%s\n", qPrintable(c.lead), qPrintable(c.trigger));
            key(editor, Qt::Key_Escape, {});
            // The helper's own part: find the trigger, fill and show the list.
            list.push_back(timed([&] { completion->showAtCaret(); }));
            key(editor, Qt::Key_Escape, {});
            prepare(plain, line, c.lead);
            floor.push_back(timed([&] { type(plain, c.trigger); }));
        }
        std::printf("  completion after %s\n", c.what);
        std::printf("    %-44s %8.2f ms  (target <= 5)\n", "list filled and shown", median(list));
        std::printf("    %-44s %8.2f ms  (editor alone: %.2f ms)\n", "whole keystroke", median(whole), median(floor));
    }

    // A keystroke in a handler body, then the marks of the lines on screen.
    std::vector<double> refresh, whole, floor;
    for (int i = 0; i < kRuns; ++i) {
        const int line = 300001 + i * 6007;
        for (ScriptEditor *e : {&editor, &plain}) {
            e->SendScintilla(QsciScintilla::SCI_GOTOLINE, long(line));
            e->SendScintilla(QsciScintilla::SCI_LINEEND);
        }
        QApplication::processEvents();
        whole.push_back(timed([&] {
            type(editor, QStringLiteral("x"));
            marks->refresh();
        }));
        refresh.push_back(timed([&] { marks->refresh(); }));
        floor.push_back(timed([&] { type(plain, QStringLiteral("x")); }));
    }
    std::printf("  marks after a keystroke\n");
    std::printf("    %-44s %8.2f ms  (target <= 5)\n", "lines on screen checked and marked", median(refresh));
    std::printf("    %-44s %8.2f ms  (editor alone: %.2f ms)\n", "whole keystroke", median(whole), median(floor));
    return 0;
}
