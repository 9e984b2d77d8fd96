#include "editor/CheckMarks.h"

#include "editor/AssistLines.h"
#include "editor/BackgroundCheck.h"
#include "editor/Marks.h"
#include "editor/ScriptEditor.h"

namespace {

// Bytes of the first `chars` characters (UTF-16 units, as the check counts
// them) of a UTF-8 line, at most the whole line.
qsizetype bytesOf(const QByteArray &line, qsizetype chars)
{
    if (chars <= 0)
        return 0;
    bool ascii = true;
    for (const char c : line)
        ascii = ascii && uchar(c) < 0x80;
    if (ascii)
        return qMin(chars, line.size());
    return QString::fromUtf8(line).left(chars).toUtf8().size();
}

// The start of the character before byte `at`.
qsizetype previousCharacter(const QByteArray &line, qsizetype at)
{
    qsizetype p = qMax<qsizetype>(0, at - 1);
    while (p > 0 && (uchar(line.at(p)) & 0xC0) == 0x80)
        --p;
    return p;
}

long send(ScriptEditor *e, unsigned int message, long wParam = 0, long lParam = 0)
{
    return e->SendScintilla(message, wParam, lParam);
}

} // namespace

CheckMarks::CheckMarks(ScriptEditor *editor, BackgroundCheck *check) : QObject(editor), m_editor(editor)
{
    send(editor, QsciScintilla::SCI_INDICSETSTYLE, kFehlerIndicator, QsciScintilla::INDIC_STRAIGHTBOX);
    editor->SendScintilla(QsciScintilla::SCI_INDICSETFORE, long(kFehlerIndicator), QColor(Qt::red));
    send(editor, QsciScintilla::SCI_INDICSETALPHA, kFehlerIndicator, 70);
    send(editor, QsciScintilla::SCI_INDICSETOUTLINEALPHA, kFehlerIndicator, 220);
    send(editor, QsciScintilla::SCI_INDICSETUNDER, kFehlerIndicator, 1);
    send(editor, QsciScintilla::SCI_INDICSETSTYLE, kWarnungIndicator, QsciScintilla::INDIC_SQUIGGLE);
    editor->SendScintilla(QsciScintilla::SCI_INDICSETFORE, long(kWarnungIndicator), QColor(Qt::red));
    connect(check, &BackgroundCheck::checked, this, &CheckMarks::draw);
}

void CheckMarks::draw(const QList<analysis::Finding> &findings)
{
    if (!m_marks) {
        m_marks = m_editor->findChild<Marks *>();
        if (m_marks)
            m_marks->addExplanations([this](long position) { return explanationAt(position); });
    }
    const long length = m_editor->length();
    for (const int indicator : {kFehlerIndicator, kWarnungIndicator}) {
        send(m_editor, QsciScintilla::SCI_SETINDICATORCURRENT, indicator);
        send(m_editor, QsciScintilla::SCI_INDICATORCLEARRANGE, 0, length);
    }
    m_texts.clear();
    const int lines = int(send(m_editor, QsciScintilla::SCI_GETLINECOUNT));
    for (const analysis::Finding &f : findings) {
        if (f.lineMark || f.line < 1 || f.line > lines)
            continue;
        const QByteArray text = assistlines::line(m_editor, f.line - 1);
        if (text.isEmpty())
            continue; // nothing to draw on; the list has it
        qsizetype start = bytesOf(text, f.column - 1);
        qsizetype end = bytesOf(text, f.column - 1 + qMax(1, f.length));
        // A place at the line's end (a missing colon) marks its last character.
        if (start >= text.size())
            start = previousCharacter(text, text.size());
        if (end <= start)
            end = text.size();
        const bool fehler = f.kind == analysis::Finding::Kind::Fehler;
        m_texts << analysis::kindName(f.kind) + QStringLiteral(": ") + f.message;
        const long lineStart = send(m_editor, QsciScintilla::SCI_POSITIONFROMLINE, f.line - 1);
        send(m_editor, QsciScintilla::SCI_SETINDICATORCURRENT, fehler ? kFehlerIndicator : kWarnungIndicator);
        send(m_editor, QsciScintilla::SCI_SETINDICATORVALUE, long(m_texts.size()));
        send(m_editor, QsciScintilla::SCI_INDICATORFILLRANGE, lineStart + long(start), long(end - start));
    }
}

QString CheckMarks::explanationAt(long position) const
{
    for (const int indicator : {kFehlerIndicator, kWarnungIndicator}) {
        const long value = m_editor->SendScintilla(QsciScintilla::SCI_INDICATORVALUEAT, long(indicator), position);
        if (value > 0 && value <= m_texts.size())
            return m_texts.at(value - 1);
    }
    return {};
}

namespace checkmarks {

long positionOf(const ScriptEditor *editor, int line, int column)
{
    const int last = int(editor->SendScintilla(QsciScintilla::SCI_GETLINECOUNT)) - 1;
    const int l = qBound(0, line - 1, qMax(0, last));
    const long lineStart = editor->SendScintilla(QsciScintilla::SCI_POSITIONFROMLINE, long(l));
    return lineStart + long(bytesOf(assistlines::line(editor, l), column - 1));
}

} // namespace checkmarks
