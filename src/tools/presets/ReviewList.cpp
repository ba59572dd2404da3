#include "tools/presets/ReviewList.h"

bool IsReviewListPath(const String& path) { return path.ToUpper().Find(".QA") != String::npos; }

std::vector<String> ReviewListLines(const String& text) {
    std::vector<String> lines = text.Split('\n');
    // A file written with Windows line ends keeps a carriage return on every
    // line, which would end up in the last piece and so in the title; one
    // passed through a second conversion keeps two (CR CR LF).
    for (String& line : lines)
        while (!line.empty() && line.back() == '\r') line.pop_back();
    return lines;
}

std::optional<ReviewLine> ParseReviewLine(const String& line) {
    const std::vector<String> pieces = line.Split(' ');
    if (pieces.size() != 3) return std::nullopt;
    return ReviewLine{pieces[0].ToInt(), pieces[1].ToInt(), pieces[2].ToInt(), pieces[1], pieces[2]};
}
