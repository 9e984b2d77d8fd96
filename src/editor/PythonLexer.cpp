#include "editor/PythonLexer.h"

#include "editor/LineState.h"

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

bool isIdentStart(unsigned char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c >= 0x80;
}

bool isIdentChar(unsigned char c)
{
    return isIdentStart(c) || (c >= '0' && c <= '9');
}

bool isDigit(unsigned char c)
{
    return c >= '0' && c <= '9';
}

bool isHexDigit(unsigned char c)
{
    return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

bool isSymbol(unsigned char c)
{
    static const QByteArray symbols("+-*/%&|^~<>=()[]{},:.;@`\\");
    return symbols.contains(char(c));
}

bool isStringPrefix(const QByteArray &word)
{
    static const QSet<QByteArray> prefixes = {"r", "u", "b", "ur", "br", "R", "U", "B", "UR", "Ur", "uR",
                                              "BR", "Br", "bR"};
    return prefixes.contains(word);
}

// Tokenises one line. `emit` receives (length, style); returns the line's end state.
template <typename Emit>
LineState lexLine(const QByteArray &s, LineState state, Emit emitToken)
{
    const int n = s.size();
    int i = 0;
    auto at = [&](int k) -> unsigned char { return k < n ? static_cast<unsigned char>(s.at(k)) : 0; };

    // Continue a string left open by the line before.
    auto finishString = [&](int from, char quote, bool triple, int style) -> int {
        int k = from;
        while (k < n) {
            const unsigned char c = at(k);
            if (c == '\\') {
                k += 2;
                continue;
            }
            if (c == quote) {
                if (!triple) {
                    return k + 1;
                }
                if (at(k + 1) == quote && at(k + 2) == quote)
                    return k + 3;
            }
            ++k;
        }
        Q_UNUSED(style);
        return -1;
    };

    if (state != LineState::Code) {
        const bool triple = state == LineState::TripleSingle || state == LineState::TripleDouble;
        const char quote = (state == LineState::TripleSingle || state == LineState::Single) ? '\'' : '"';
        const int style = triple ? PythonLexer::DocString : PythonLexer::String;
        const int end = finishString(0, quote, triple, style);
        if (end < 0) {
            emitToken(n, style);
            if (!triple && !(n > 0 && at(n - 1) == '\\'))
                return LineState::Code;
            return state;
        }
        emitToken(end, style);
        i = end;
        state = LineState::Code;
    }

    while (i < n) {
        const unsigned char c = at(i);
        if (c == '#') {
            emitToken(n - i, PythonLexer::Comment);
            return LineState::Code;
        }
        if (c == ' ' || c == '\t' || c == '\f' || c == '\v') {
            int k = i;
            while (k < n && (at(k) == ' ' || at(k) == '\t' || at(k) == '\f' || at(k) == '\v'))
                ++k;
            emitToken(k - i, PythonLexer::Identifier);
            i = k;
            continue;
        }
        int stringStart = -1;
        if (c == '\'' || c == '"') {
            stringStart = i;
        } else if (isIdentStart(c)) {
            int k = i;
            while (k < n && isIdentChar(at(k)))
                ++k;
            const QByteArray word = s.mid(i, k - i);
            if ((at(k) == '\'' || at(k) == '"') && isStringPrefix(word)) {
                stringStart = k;
            } else {
                int style = PythonLexer::Identifier;
                if (PythonLexer::isReserved(word))
                    style = PythonLexer::Reserved;
                else if (PythonLexer::isKeyword(word))
                    style = PythonLexer::Keyword;
                else if (PythonLexer::isSystemName(word))
                    style = PythonLexer::SystemName;
                emitToken(k - i, style);
                i = k;
                continue;
            }
        }
        if (stringStart >= 0) {
            const char quote = char(at(stringStart));
            const bool triple = at(stringStart + 1) == quote && at(stringStart + 2) == quote;
            const int style = triple ? PythonLexer::DocString : PythonLexer::String;
            const int end = finishString(stringStart + (triple ? 3 : 1), quote, triple, style);
            if (end < 0) {
                if (triple) {
                    emitToken(n - i, style);
                    return quote == '\'' ? LineState::TripleSingle : LineState::TripleDouble;
                }
                if (n > 0 && at(n - 1) == '\\') { // continued on the next line
                    emitToken(n - i, style);
                    return quote == '\'' ? LineState::Single : LineState::Double;
                }
                emitToken(n - i, PythonLexer::SyntaxError); // never closed
                return LineState::Code;
            }
            emitToken(end - i, style);
            i = end;
            continue;
        }
        if (isDigit(c) || (c == '.' && isDigit(at(i + 1)))) {
            int k = i;
            int style = PythonLexer::Number;
            if (c == '0' && (at(i + 1) == 'x' || at(i + 1) == 'X')) {
                k = i + 2;
                while (isHexDigit(at(k)))
                    ++k;
                style = PythonLexer::Hex;
            } else if (c == '0' && (at(i + 1) == 'o' || at(i + 1) == 'O')) {
                k = i + 2;
                while (at(k) >= '0' && at(k) <= '7')
                    ++k;
                style = PythonLexer::Octal;
            } else {
                while (isDigit(at(k)))
                    ++k;
                if (at(k) == '.') {
                    style = PythonLexer::Float;
                    ++k;
                    while (isDigit(at(k)))
                        ++k;
                }
                if ((at(k) == 'e' || at(k) == 'E')
                    && (isDigit(at(k + 1))
                        || ((at(k + 1) == '+' || at(k + 1) == '-') && isDigit(at(k + 2))))) {
                    style = PythonLexer::Float;
                    k += 2;
                    while (isDigit(at(k)))
                        ++k;
                }
                if (style == PythonLexer::Number && c == '0' && k - i > 1)
                    style = PythonLexer::Octal; // Python 2: 0755
            }
            if (at(k) == 'l' || at(k) == 'L' || at(k) == 'j' || at(k) == 'J')
                ++k;
            if (isIdentChar(at(k))) { // 12abc: not a number
                while (isIdentChar(at(k)))
                    ++k;
                style = PythonLexer::SyntaxError;
            }
            emitToken(k - i, style);
            i = k;
            continue;
        }
        if (c == '!' && at(i + 1) == '=') {
            emitToken(2, PythonLexer::Symbol);
            i += 2;
            continue;
        }
        if (isSymbol(c)) {
            int k = i;
            while (k < n && isSymbol(at(k)) && at(k) != '#')
                ++k;
            emitToken(k - i, PythonLexer::Symbol);
            i = k;
            continue;
        }
        // Anything else ($, ?, a lone !, control characters) is no Python.
        emitToken(1, PythonLexer::SyntaxError);
        ++i;
    }
    return LineState::Code;
}

} // namespace

PythonLexer::PythonLexer(QObject *parent) : QsciLexerCustom(parent)
{
    m_font = QFont(QStringLiteral("Courier New"), 10);
    m_font.setStyleHint(QFont::TypeWriter);
}

void PythonLexer::setBaseFont(const QFont &font)
{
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
        state = lexLine(text, state, [this](int length, int style) { setStyling(length, style); });
        if (nextStart > lineEnd)
            setStyling(int(nextStart - lineEnd), Identifier); // the line break
        const long old = ed->SendScintilla(QsciScintilla::SCI_GETLINESTATE, long(line));
        ed->SendScintilla(QsciScintilla::SCI_SETLINESTATE, long(line), long(state));
        // An opened or closed triple quote changes the lines below as well.
        if (old != long(state) && nextStart >= stopAt)
            stopAt = docEnd;
        pos = nextStart;
        ++line;
        if (nextStart >= docEnd)
            break;
    }
}
