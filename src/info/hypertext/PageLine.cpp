/*
 * Cuts a page into lines and turns each line into one row description, from plain text up to links
 * and pictures. The kind is chosen by substring search, then the inner text is cut out by position
 * and, for links, split at its first comma. Malformed markup ends in empty strings or a uid of 0,
 * never in an error. The check on picture names stands apart: reading a line does not apply it, so
 * the caller must.
 */
#include "info/hypertext/PageLine.h"

#include <limits>

#include "foundation/text/FindFirstOf.h"

namespace {

// The inner text of a bracketed form (see the header). Every position is
// checked before it is used: "<{", "<[{" or "<{123," at the end of a line
// leave nothing to cut.
String InnerText(const String& line, const String& opening, const String& closing, std::size_t skip) {
    // The first character of the class counts, not the whole delimiter: in "a < b <{12}>" the cut
    // starts after the lone "<", and the uid reads as 0.
    const std::size_t open = FindFirstOf(line, opening);
    if (open == String::npos || open + skip >= line.size()) return String();
    const std::size_t start = open + skip;
    const std::size_t end = FindFirstOf(line, closing);
    // In "> <{12}>" the first closing character lies before the start, so the rest "12}>" is
    // taken; the uid still reads as 12.
    if (end == String::npos || end < start) return line.Substring(start);
    return line.Substring(start, end - start);
}

// What follows two characters after position `comma`: the blank after the
// comma is skipped without being looked at.
String AfterComma(const String& inner, std::size_t comma) {
    // From "12, Aorta" this gives "Aorta", but from "12,Aorta" only "orta".
    return comma + 2 < inner.size() ? inner.Substring(comma + 2) : String();
}

PageLine StructureLink(const String& line) {
    PageLine row;
    row.kind = PageRowKind::StructureLink;
    const String inner = InnerText(line, "<{", "}>", 2);
    // Only the first comma splits, so "12, Vein, left" keeps the label "Vein, left".
    const std::size_t comma = inner.FindChar(',');
    if (comma == String::npos) {
        row.uid = ReadLeadingInt32(inner);
        row.labelFromName = true;
    } else {
        row.uid = ReadLeadingInt32(inner.Substring(0, comma));
        row.text = AfterComma(inner, comma);
    }
    return row;
}

PageLine WebLink(const String& line) {
    PageLine row;
    row.kind = PageRowKind::WebLink;
    const String inner = InnerText(line, "<[{", "}]>", 3);
    const std::size_t comma = inner.FindChar(',');
    if (comma == String::npos) {
        // Without a label the address itself is shown.
        row.address = inner;
        row.text = "\t" + inner;
    } else {
        row.address = inner.Substring(0, comma);
        row.text = "\t" + AfterComma(inner, comma);
    }
    return row;
}

PageLine Picture(const String& line, PageRowKind kind, const String& opening, const String& closing) {
    PageLine row;
    row.kind = kind;
    row.picture = InnerText(line, opening, closing, 3);
    return row;
}

}  // namespace

std::vector<String> SplitPageLines(const String& page) {
    std::vector<String> lines;
    std::size_t start = 0;
    while (start < page.size()) {
        const std::size_t feed = page.find('\n', start);
        if (feed == String::npos) {
            lines.push_back(page.Substring(start));
            break;
        }
        // A blank line between two feeds is kept as an empty string and so becomes an empty text
        // row.
        lines.push_back(page.Substring(start, feed - start));
        start = feed + 1;
    }
    return lines;
}

PageLine ReadPageLine(const String& line) {
    // The first match decides the whole line: one holding both a structure link and "<HR>" gives
    // just the link.
    if (line.FindText("<{") != String::npos) return StructureLink(line);
    if (line.FindText("<[{") != String::npos) return WebLink(line);
    if (line.FindText("<([") != String::npos) return Picture(line, PageRowKind::PictureByName, "<([", "])>");
    if (line.FindText("<({") != String::npos) return Picture(line, PageRowKind::PictureByPath, "<({", "})>");
    PageLine row;
    if (line.FindText("<HR>") != String::npos) {
        row.kind = PageRowKind::Rule;
        return row;
    }
    row.text = line;
    return row;
}

std::int32_t ReadLeadingInt32(const String& text) {
    std::size_t i = 0;
    const bool negative = !text.empty() && text[0] == '-';
    if (negative) i = 1;
    if (i >= text.size() || text[i] < '0' || text[i] > '9') return 0;
    // Accumulated as a negative number, so that the 32-bit minimum fits.
    std::int64_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 - (text[i] - '0');
        // Checked after every digit, so the 64-bit value cannot overflow however long the number
        // is.
        if (value < std::int64_t(std::numeric_limits<std::int32_t>::min())) return 0;
    }
    if (!negative) {
        // "2147483648" passes the check in the loop, as its negative is the 32-bit minimum, and is
        // turned down here.
        if (-value > std::int64_t(std::numeric_limits<std::int32_t>::max())) return 0;
        return std::int32_t(-value);
    }
    return std::int32_t(value);
}

bool IsConfinedPictureName(const String& name) {
    if (name.empty() || name[0] == '/' || name[0] == '\\') return false;
    if (name.FindChar(':') != String::npos) return false;
    std::size_t start = 0;
    while (start <= name.size()) {
        std::size_t end = FindFirstOf(name, "/\\", start);
        if (end == String::npos) end = name.size();
        // Whole parts are compared: "a/../b" is refused, while "a..b" passes.
        if (name.Substring(start, end - start) == "..") return false;
        start = end + 1;
    }
    return true;
}
