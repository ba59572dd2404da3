#pragma once
// The hypertext markup of information pages, read one line at a time. A
// page is cut into lines at line feeds, and each line becomes one row; a
// plain substring search picks the row's kind, in this order:
//   "<{"  a structure link   <{uid}> or <{uid, label}>
//   "<[{" a web link         <[{address, label}]>
//   "<([" a picture named relative to the working directory  <([name])>
//   "<({" a picture by path  <({path})>
//   "<HR>" a horizontal rule; any other line is plain text.
// The inner text is cut by character classes, not by the delimiters as
// strings: it starts two characters (structure link) or three (the others)
// after the line's first opening character and ends before the line's
// first closing character, or runs to the end of the line when that lies
// before the start or there is none. Text around the markup is dropped.
//
// Pages come from relay servers, so every line is read without trusting
// it: no line can make the reading fail, and each gives one row. The
// reading is pure; looking up names and loading pictures is the text
// control's.
#include <cstdint>
#include <vector>

#include "foundation/text/String.h"

enum class PageRowKind { StructureLink, WebLink, PictureByName, PictureByPath, Rule, Text };

struct PageLine {
    PageRowKind kind = PageRowKind::Text;
    // Structure link: the uid read from the start of the inner text (or of
    // its part before the first comma); 0 when no integer of 32 bits is there.
    std::int32_t uid = 0;
    // Structure link without a comma: the label is the structure's name.
    bool labelFromName = false;
    // Structure link: the label as the markup gives it, from two characters
    // after the comma (empty when nothing is left). Web link: the row's text,
    // a tab and the label. Plain text: the whole line.
    String text;
    // Web link: the inner text up to its first comma.
    String address;
    // Pictures: the inner text, a name or a path.
    String picture;
};

// The lines of a page: an empty text gives none, a final line feed no empty
// last line; carriage returns stay in their lines.
std::vector<String> SplitPageLines(const String& page);

PageLine ReadPageLine(const String& line);

// The integer at the start of text: an optional minus sign and decimal
// digits, stopping at the first other character; 0 when no digit is there
// or the value does not fit 32 bits.
std::int32_t ReadLeadingInt32(const String& text);

// Whether a picture name from a server page stays inside its folder: not
// empty, relative (no leading separator, no drive or other colon), and no
// ".." among its parts, with "/" and "\" both counting as separators.
bool IsConfinedPictureName(const String& name);
