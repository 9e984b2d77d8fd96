#pragma once

#include "editor/LineState.h"

#include <QByteArray>

#include <functional>

// The highlighter's tokeniser, one stage per kind of token. Works on one
// line of the UTF-8 bytes Scintilla stores; each stage starts at index `i`
// of `line` and says where its token ends and how it is styled (a
// PythonLexer::Style).
namespace pythontokens {

struct Token {
    int end;
    int style;
    LineState after = LineState::Code; // strings: the string still open at the line's end
};

// Tokenises the line, starting inside the string `state` left open by the
// line before; `emitToken` receives each token's length and style, and the
// line's end state comes back.
LineState lexLine(const QByteArray &line, LineState state, const std::function<void(int length, int style)> &emitToken);

// The rest of a string the line before left open, from the line's start.
Token resumeString(const QByteArray &line, LineState state);
// A string whose opening quote is at `quote` (after a prefix such as r or
// u, if any). Never closed on its line: a triple-quoted string or one whose
// line ends in a backslash stays open, any other is a syntax error.
Token string(const QByteArray &line, int quote);
// After an opening quote: the index after the closing one, -1 if the line
// ends first. A backslash escapes the byte after it.
int stringEnd(const QByteArray &line, int from, char quote, bool triple);

// Spaces, tabs, form and vertical feeds.
int blanksEnd(const QByteArray &line, int i);
// An identifier or keyword; where a string prefix (r, u, b, ur, br in any
// case) stands before a quote, the end is that quote and the style String.
Token word(const QByteArray &line, int i);
// A number: decimal, hex (0x), octal (0o, and 0755 as in Python 2), float
// with fraction or exponent, an l/L/j/J suffix; digits run into letters are
// a syntax error (12abc).
Token number(const QByteArray &line, int i);
// Operators and brackets (one token for a run of them, "!=" alone); any
// other byte ($, ?, a lone !, control characters) is a syntax error.
Token symbol(const QByteArray &line, int i);

} // namespace pythontokens
