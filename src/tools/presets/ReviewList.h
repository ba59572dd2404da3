#pragma once
// Review lists: text files, dropped on the window, whose lines each name a
// structure to look at on one slice of one body area. A line is three
// pieces separated by single blanks: body-area number, structure uid and
// slice number, each read as a leading decimal integer (0 when a piece does
// not start with one). The uid and slice are also kept as written, for the
// preset's title. Pure text work, so the parser can be fuzzed on its own.
#include <cstdint>
#include <optional>
#include <vector>

#include "foundation/text/String.h"

struct ReviewLine {
    std::int32_t bodyArea = 0;
    std::int32_t uid = 0;
    std::int32_t slice = 0;
    String uidText;
    String sliceText;
};

// Whether a dropped path names a review list: its upper-case copy holds ".QA".
bool IsReviewListPath(const String& path);
// The text split at line feeds, each line without its trailing carriage
// returns (however many); a final line feed adds no line, an empty text
// gives none.
std::vector<String> ReviewListLines(const String& text);
// The line's three pieces, or nothing when splitting at blanks does not give
// exactly three (a double blank makes an empty piece; a blank at the end adds
// none).
std::optional<ReviewLine> ParseReviewLine(const String& line);
