/*
 * Keeps QScintilla's call tips and completion lists within the work area of the editor's screen.
 * wrappedForScreen() breaks long lines of a tip's text, and keepOnScreen() moves popups that are
 * already visible. If no screen is known, the text is returned as it is and nothing is moved.
 */
#include "editor/PopupPlacement.h"

#include <Qsci/qsciscintilla.h>

#include <QScreen>

namespace popupplacement {
namespace {

QRect workArea(const QWidget *widget)
{
    // The available geometry leaves out taskbars and the like. Without a screen the empty
    // rectangle tells both callers to give up.
    const QScreen *screen = widget->screen();
    return screen ? screen->availableGeometry() : QRect();
}

// The caret's line on the screen, in global coordinates.
QRect caretLine(QsciScintilla *editor)
{
    const long pos = editor->SendScintilla(QsciScintilla::SCI_GETCURRENTPOS);
    const int y = int(editor->SendScintilla(QsciScintilla::SCI_POINTYFROMPOSITION, 0UL, pos));
    const int height = int(editor->SendScintilla(QsciScintilla::SCI_TEXTHEIGHT, 0UL));
    const QPoint top = editor->viewport()->mapToGlobal(QPoint(0, y));
    return QRect(top, QSize(editor->viewport()->width(), height));
}

// With 12 columns, "foo(aa, bb, cc)" becomes "foo(aa, bb," and "    cc)". The comma stays on the
// upper line and counts towards its width.
QString wrapLine(const QString &line, int columns)
{
    QStringList out;
    QString rest = line;
    const QString indent(4, QLatin1Char(' '));
    while (rest.size() > columns) {
        // Break after the last comma that fits, else at the last blank.
        int cut = int(rest.lastIndexOf(QStringLiteral(", "), columns - 1));
        if (cut > 0)
            cut += 1;
        else
            cut = int(rest.lastIndexOf(QLatin1Char(' '), columns));
        // Also keeps the loop finite: a cut inside the indent would put out an empty line and
        // leave the same rest again. A search without a hit gives -1 and ends here too.
        if (cut <= indent.size())
            break; // one long word: leave it whole
        out << rest.left(cut).trimmed();
        rest = indent + rest.mid(cut).trimmed();
    }
    out << rest;
    return out.join(QLatin1Char('\n'));
}

} // namespace

void keepOnScreen(QsciScintilla *editor)
{
    const QRect area = workArea(editor);
    if (area.isEmpty())
        return;
    const QRect line = caretLine(editor);
    for (QWidget *popup : editor->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        // QScintilla's own classes: nothing else of the editor's is moved.
        if (!popup->isWindow() || !popup->isVisible()
            || !(popup->inherits("QsciSciCallTip") || popup->inherits("QsciSciListBox")))
            continue;
        QRect g = popup->geometry();
        // Right before left, so a popup wider than the area still shows its beginning.
        if (g.right() > area.right())
            g.moveRight(area.right());
        if (g.left() < area.left())
            g.moveLeft(area.left());
        // Moves the popup above the caret's line rather than over it: with the line's top at 950
        // and the area ending at 1000, its bottom becomes 949.
        if (g.bottom() > area.bottom())
            g.moveBottom(qMin(area.bottom(), line.top() - 1));
        // Checked last, so the top edge wins if the popup does not fit above the line.
        if (g.top() < area.top())
            g.moveTop(area.top());
        if (g.topLeft() != popup->geometry().topLeft())
            popup->move(g.topLeft());
    }
}

QString wrappedForScreen(const QsciScintilla *editor, const QString &tip)
{
    const QRect area = workArea(editor);
    // Measuring ten digits loses less to rounding than one. At 80 pixels for ten, an area 400 wide
    // gives 360 * 10 / 80 = 45 columns; 200 would give 20 and is raised to 30.
    const int tenChars = int(editor->SendScintilla(QsciScintilla::SCI_TEXTWIDTH,
                                                   uintptr_t(QsciScintilla::STYLE_DEFAULT), "0000000000"));
    if (area.isEmpty() || tenChars <= 0)
        return tip;
    // Room for the tip's frame; never wider than a comfortable line.
    const int columns = qBound(30, (area.width() - 40) * 10 / tenChars, 100);
    // Line breaks already in the tip are kept, as each line is wrapped by itself.
    QStringList lines = tip.split(QLatin1Char('\n'));
    for (QString &l : lines)
        l = wrapLine(l, columns);
    return lines.join(QLatin1Char('\n'));
}

} // namespace popupplacement
