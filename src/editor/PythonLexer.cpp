/*
 * Styles Python source in a Scintilla editor and supplies the word lists, colours and fonts behind
 * each style. styleText() widens the requested byte range to whole lines and passes each line to
 * pythontokens::lexLine(), whose tokens come back through a callback as setStyling() calls. Lines
 * are linked by the state stored with each in Scintilla: a line starts from what the one above
 * stored, so the work has to run from top to bottom. The tokeniser in turn calls the static word
 * tests here to choose a word's style.
 */
#include "editor/PythonLexer.h"

#include "editor/LineState.h"
#include "editor/PythonTokens.h"

#include <Qsci/qsciscintilla.h>

#include <QSet>

namespace {

const QSet<QByteArray> &reservedWords()
{
    static const QSet<QByteArray> words = {
        "and", "assert", "break", "class", "continue", "def", "del", "elif", "else", "except",
        "exec", "finally", "for", "from", "global", "if", "import", "in", "is", "lambda",
        "not", "or", "pass", "print", "raise", "return", "try", "while", "yield"};
    return words;
}

const QSet<QByteArray> &keywordList()
{
    static const QSet<QByteArray> words = {
        "__future__", "__import__", "abs", "apply", "as", "buffer", "callable", "chr", "cmp",
        "coerce", "compile", "complex", "delattr", "dict", "dir", "divmod", "eval", "execfile",
        "False", "file", "filter", "float", "getattr", "globals", "hasattr", "hash", "help",
        "hex", "id", "input", "int", "intern", "isinstance", "issubclass", "iter", "len",
        "list", "locals", "long", "None", "NotImplemented", "map", "max", "min", "oct", "open",
        "ord", "pow", "range", "raw_input", "reduce", "reload", "repr", "round", "self",
        "setattr", "slice", "str", "True", "tuple", "type", "unichr", "unicode", "vars",
        "xrange", "zip"};
    return words;
}

} // namespace

PythonLexer::PythonLexer(QObject *parent) : QsciLexerCustom(parent)
{
    m_font = QFont(QStringLiteral("Courier New"), 10);
    // The hint lets Qt pick another typewriter face where Courier New is not installed.
    m_font.setStyleHint(QFont::TypeWriter);
}

void PythonLexer::setBaseFont(const QFont &font)
{
    // Has to be set first: defaultFont() derives the font of each style from m_font.
    m_font = font;
    for (int s = 0; s < StyleCount; ++s)
        setFont(defaultFont(s), s);
}

bool PythonLexer::isReserved(const QByteArray &word)
{
    return reservedWords().contains(word);
}

bool PythonLexer::isKeyword(const QByteArray &word)
{
    return keywordList().contains(word);
}

bool PythonLexer::isSystemName(const QByteArray &word)
{
    // Exactly two underscores must stand at each end: "__a__" passes, with 'a' both third and
    // third from last, while "____" is too short and "___a__" fails on its third byte. The length
    // test comes first and keeps both at() calls in range.
    const auto n = word.size();
    return n > 4 && word.startsWith("__") && word.at(2) != '_' && word.endsWith("__")
           && word.at(n - 3) != '_';
}

QString PythonLexer::description(int style) const
{
    switch (style) {
    case Identifier: return QStringLiteral("Identifier");
    case Comment: return QStringLiteral("Comment");
    case Reserved: return QStringLiteral("Reserved word");
    case Keyword: return QStringLiteral("Non-reserved keyword");
    case SystemName: return QStringLiteral("System name");
    case String: return QStringLiteral("String");
    case DocString: return QStringLiteral("Documentation string");
    case Number: return QStringLiteral("Number");
    case Hex: return QStringLiteral("Hexadecimal");
    case Octal: return QStringLiteral("Octal");
    case Float: return QStringLiteral("Float");
    case Symbol: return QStringLiteral("Symbol");
    case SyntaxError: return QStringLiteral("Syntax error");
    // QScintilla takes an empty description for a style number not in use, so a new style needs a
    // case here.
    default: return {};
    }
}

QColor PythonLexer::defaultColor(int style) const
{
    switch (style) {
    case Comment: return Qt::black;
    case Reserved: return QColor(0xFF, 0x00, 0xFF); // fuchsia
    case Keyword:
    case Number:
    case Hex:
    case Octal:
    case Float: return QColor(0x00, 0x00, 0xFF); // blue
    case String:
    case SyntaxError: return QColor(0xFF, 0x00, 0x00); // red
    case DocString: return QColor(0x00, 0x80, 0x80); // teal
    case Symbol: return desktopColor();
    default: return Qt::black;
    }
}

QColor PythonLexer::defaultPaper(int style) const
{
    if (style == Comment)
        return QColor(0xFF, 0x00, 0xFF);
    return Qt::white;
}

QFont PythonLexer::defaultFont(int style) const
{
    QFont f = m_font;
    switch (style) {
    case Reserved:
    case Keyword:
    case SystemName:
    case Symbol: f.setBold(true); break;
    case Comment: f.setItalic(true); break;
    default: break;
    }
    return f;
}

bool PythonLexer::defaultEolFill(int) const
{
    // The paper colour stops with the text: a comment's fuchsia does not run on to the editor's
    // right edge.
    return false;
}

void PythonLexer::styleText(int start, int end)
{
    QsciScintilla *ed = editor();
    if (!ed)
        return;
    int line = int(ed->SendScintilla(QsciScintilla::SCI_LINEFROMPOSITION, long(start)));
    const long docEnd = ed->SendScintilla(QsciScintilla::SCI_GETLENGTH);
    const int lineCount = int(ed->SendScintilla(QsciScintilla::SCI_GETLINECOUNT));
    LineState state = line > 0 ? lineStateFrom(ed->SendScintilla(QsciScintilla::SCI_GETLINESTATE, long(line - 1)))
                                : LineState::Code;

    long pos = ed->SendScintilla(QsciScintilla::SCI_POSITIONFROMLINE, long(line));
    // Styling restarts at the line's beginning even when `start` lies further in, as the tokeniser
    // reads whole lines. Each setStyling() call advances by its length, so the lengths must add up
    // to exactly the bytes passed over.
    startStyling(int(pos));
    long stopAt = end;
    // At least the line holding `start`, then up to `end` (further when a
    // triple quote opened or closed changes the lines below).
    bool first = true;
    while (line < lineCount && (first || pos < stopAt) && pos <= docEnd) {
        first = false;
        const long lineEnd = ed->SendScintilla(QsciScintilla::SCI_GETLINEENDPOSITION, long(line));
        const long nextStart = line + 1 < lineCount
                                   ? ed->SendScintilla(QsciScintilla::SCI_POSITIONFROMLINE, long(line + 1))
                                   : docEnd;
        QByteArray text = ed->bytes(int(pos), int(lineEnd));
        text.truncate(lineEnd - pos); // bytes() appends a terminating NUL
        state = pythontokens::lexLine(text, state, [this](int length, int style) { setStyling(length, style); });
        // One byte for LF, two for CRLF; without this step the styles of later lines would land
        // too early.
        if (nextStart > lineEnd)
            setStyling(int(nextStart - lineEnd), Identifier); // the line break
        // Read before the new state replaces it. A change matters to the range only on its last
        // line, since after any earlier line the next one is restyled anyway.
        const long old = ed->SendScintilla(QsciScintilla::SCI_GETLINESTATE, long(line));
        ed->SendScintilla(QsciScintilla::SCI_SETLINESTATE, long(line), long(state));
        // An opened or closed triple quote changes the lines below as well.
        if (old != long(state) && nextStart >= stopAt)
            stopAt = docEnd;
        pos = nextStart;
        ++line;
        // Text that ends in a line break has an empty last line, with nothing to style.
        if (nextStart >= docEnd)
            break;
    }
}
