/*
 * Splits one line of Python into styled tokens that together cover all its bytes, in order.
 * lexLine() first finishes a string left open above, then picks a stage by the byte at its index
 * and moves on to the end that stage returns. Each stage called from the loop has to advance by at
 * least one byte, or the loop would not end. Only an open string is carried from line to line, as
 * the LineState that is returned and passed in again for the line below.
 */
#include "editor/PythonTokens.h"

#include "editor/PythonLexer.h"

#include <QSet>

namespace pythontokens {
namespace {

unsigned char byteAt(const QByteArray &s, int k)
{
    // Past the end the answer is 0, which belongs to none of the classes below, so lookahead and
    // digit loops stop there without a bounds check of their own. `k` must not be negative.
    return k < s.size() ? static_cast<unsigned char>(s.at(k)) : 0;
}

bool isIdentStart(unsigned char c)
{
    // Bytes from 0x80 up belong to multi-byte UTF-8 characters; accepting them all keeps such a
    // character within one word.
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

bool isBlank(unsigned char c)
{
    return c == ' ' || c == '\t' || c == '\f' || c == '\v';
}

bool isQuote(unsigned char c)
{
    return c == '\'' || c == '"';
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

int wordStyle(const QByteArray &word)
{
    // The order decides: "__import__" also has the shape of a system name, but the keyword list
    // claims it first.
    if (PythonLexer::isReserved(word))
        return PythonLexer::Reserved;
    if (PythonLexer::isKeyword(word))
        return PythonLexer::Keyword;
    if (PythonLexer::isSystemName(word))
        return PythonLexer::SystemName;
    return PythonLexer::Identifier;
}

// The digits of a decimal number, its fraction and exponent, from `k`.
int decimalEnd(const QByteArray &s, int k, int *style)
{
    while (isDigit(byteAt(s, k)))
        ++k;
    if (byteAt(s, k) == '.') {
        *style = PythonLexer::Float;
        ++k;
        while (isDigit(byteAt(s, k)))
            ++k;
    }
    const unsigned char e = byteAt(s, k);
    const unsigned char sign = byteAt(s, k + 1);
    // An 'e' counts only with a digit after it or after its sign. In "1.5e-3" the index goes from
    // the e at 3 to 5 and ends at 6; in "1e" it stays on the e, and number() makes the whole a
    // syntax error.
    if ((e == 'e' || e == 'E') && (isDigit(sign) || ((sign == '+' || sign == '-') && isDigit(byteAt(s, k + 2))))) {
        *style = PythonLexer::Float;
        k += 2;
        while (isDigit(byteAt(s, k)))
            ++k;
    }
    return k;
}

} // namespace

int stringEnd(const QByteArray &s, int from, char quote, bool triple)
{
    const int n = int(s.size());
    for (int k = from; k < n; ++k) {
        const unsigned char c = byteAt(s, k);
        if (c == '\\') {
            // In 'a\'b' this passes over the quote at 3, and the one at 5 gives 6. A backslash as
            // the last byte moves k beyond the end, so the result is -1.
            ++k;
            continue;
        }
        if (c == quote && (!triple || (byteAt(s, k + 1) == quote && byteAt(s, k + 2) == quote)))
            return k + (triple ? 3 : 1);
    }
    return -1;
}

Token resumeString(const QByteArray &s, LineState state)
{
    const int n = int(s.size());
    const bool triple = state == LineState::TripleSingle || state == LineState::TripleDouble;
    const char quote = (state == LineState::TripleSingle || state == LineState::Single) ? '\'' : '"';
    const int style = triple ? PythonLexer::DocString : PythonLexer::String;
    const int end = stringEnd(s, 0, quote, triple);
    if (end >= 0)
        return {end, style};
    // A single-quoted string goes on only after a backslash at the line's end.
    const bool open = triple || (n > 0 && byteAt(s, n - 1) == '\\');
    // Without that backslash, as on an empty line, the string is over: its text keeps the style
    // String and the next line starts as code.
    return {n, style, open ? state : LineState::Code};
}

Token string(const QByteArray &s, int quoteAt)
{
    const int n = int(s.size());
    const char quote = char(byteAt(s, quoteAt));
    // Two quotes without a third are an empty string: the search starts at the second and closes
    // there.
    const bool triple = byteAt(s, quoteAt + 1) == quote && byteAt(s, quoteAt + 2) == quote;
    const int style = triple ? PythonLexer::DocString : PythonLexer::String;
    const int end = stringEnd(s, quoteAt + (triple ? 3 : 1), quote, triple);
    if (end >= 0)
        return {end, style};
    if (triple)
        return {n, style, quote == '\'' ? LineState::TripleSingle : LineState::TripleDouble};
    if (n > 0 && byteAt(s, n - 1) == '\\') // continued on the next line
        return {n, style, quote == '\'' ? LineState::Single : LineState::Double};
    return {n, PythonLexer::SyntaxError}; // never closed
}

int blanksEnd(const QByteArray &s, int i)
{
    while (i < s.size() && isBlank(byteAt(s, i)))
        ++i;
    return i;
}

Token word(const QByteArray &s, int i)
{
    int k = i;
    while (k < s.size() && isIdentChar(byteAt(s, k)))
        ++k;
    const QByteArray text = s.mid(i, k - i);
    // Only here does a word get the style String, which is how lexLine() recognises a prefix.
    // ur"x" gives end 2, the quote's index; print"x" gives a reserved word, and the quote starts
    // the next token.
    if (isQuote(byteAt(s, k)) && isStringPrefix(text))
        return {k, PythonLexer::String};
    return {k, wordStyle(text)};
}

Token number(const QByteArray &s, int i)
{
    const unsigned char c = byteAt(s, i);
    const unsigned char base = byteAt(s, i + 1);
    int k = i;
    int style = PythonLexer::Number;
    if (c == '0' && (base == 'x' || base == 'X')) {
        k = i + 2;
        while (isHexDigit(byteAt(s, k)))
            ++k;
        style = PythonLexer::Hex;
    } else if (c == '0' && (base == 'o' || base == 'O')) {
        k = i + 2;
        while (byteAt(s, k) >= '0' && byteAt(s, k) <= '7')
            ++k;
        style = PythonLexer::Octal;
    } else {
        k = decimalEnd(s, i, &style);
        // A lone "0" is one byte long and stays Number; "0.5" is already Float.
        if (style == PythonLexer::Number && c == '0' && k - i > 1)
            style = PythonLexer::Octal; // Python 2: 0755
    }
    const unsigned char suffix = byteAt(s, k);
    if (suffix == 'l' || suffix == 'L' || suffix == 'j' || suffix == 'J')
        ++k;
    // Also catches digits the base does not have: "0o18" stops at the 8, and all four bytes become
    // a syntax error.
    if (isIdentChar(byteAt(s, k))) { // 12abc: not a number
        while (isIdentChar(byteAt(s, k)))
            ++k;
        style = PythonLexer::SyntaxError;
    }
    return {k, style};
}

Token symbol(const QByteArray &s, int i)
{
    // Tested first, because '!' is not in the list of isSymbol() and would be rejected below.
    if (byteAt(s, i) == '!' && byteAt(s, i + 1) == '=')
        return {i + 2, PythonLexer::Symbol};
    if (!isSymbol(byteAt(s, i)))
        return {i + 1, PythonLexer::SyntaxError};
    int k = i;
    while (k < s.size() && isSymbol(byteAt(s, k)))
        ++k;
    return {k, PythonLexer::Symbol};
}

LineState lexLine(const QByteArray &s, LineState state, const std::function<void(int length, int style)> &emitToken)
{
    const int n = int(s.size());
    int i = 0;
    auto take = [&](const Token &t) {
        emitToken(t.end - i, t.style);
        i = t.end;
    };
    if (state != LineState::Code) {
        const Token rest = resumeString(s, state);
        take(rest);
        if (rest.after != LineState::Code)
            return rest.after;
    }
    while (i < n) {
        const unsigned char c = byteAt(s, i);
        if (c == '#') {
            take({n, PythonLexer::Comment});
        } else if (isBlank(c)) {
            take({blanksEnd(s, i), PythonLexer::Identifier});
        } else if (isIdentStart(c) || isQuote(c)) {
            // Either way w.end is the opening quote's index. `i` still stands on the prefix, so
            // take() includes it in the string's token.
            const Token w = isQuote(c) ? Token{i, PythonLexer::String} : word(s, i);
            if (w.style != PythonLexer::String) {
                take(w);
                continue;
            }
            const Token str = string(s, w.end); // after its prefix, if any
            take(str);
            if (str.after != LineState::Code)
                return str.after;
        } else if (isDigit(c) || (c == '.' && isDigit(byteAt(s, i + 1)))) {
            // Comes before symbol(), whose list also holds '.': ".5" is a number, the dot in "a.b"
            // is not.
            take(number(s, i));
        } else {
            take(symbol(s, i));
        }
    }
    return LineState::Code;
}

} // namespace pythontokens
