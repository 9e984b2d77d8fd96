#pragma once

// What the highlighter stores as a line's state in the editor: the string
// still open at the end of that line, so the next line starts inside it.
// The completion, call tips, F1 and the marks read the same numbers back.
enum class LineState : int { Code = 0, TripleSingle = 1, TripleDouble = 2, Single = 3, Double = 4 };

// A state as the editor hands it back; a number no highlighter wrote counts
// as plain code.
inline LineState lineStateFrom(long stored)
{
    return stored > long(LineState::Code) && stored <= long(LineState::Double) ? LineState(stored) : LineState::Code;
}
