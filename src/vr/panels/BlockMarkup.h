#pragma once
// The markup of block label pages, read without OpenGL: a page becomes a
// list of items, one per block the label will show. Breaks are normalised
// first ("<br>" in its four spellings becomes a line feed, runs of tabs are
// shortened), the page is cut into lines at line feeds and each line is
// read by the first of these substrings it contains:
//   "<{"   a structure link   <{uid}> or <{uid, label}>
//   "<[{"  a web link         <[{address, label}]>
//   "<(["  a picture named inside the working directory  <([name])>
//   "<({"  a picture by path  <({path})>
//   "<HR>" a horizontal rule
// Any other line is text, wrapped to the available width. A tag's content
// starts two (structure link) or three characters after the line's first
// opening character and ends before its first closing character; words
// around a tag are not shown. Pages come from relay servers: a tag whose
// closing character is missing or lies before the content's start is
// shown as text.
//
// The reading is pure: names, pictures and sizes are the label's.
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "foundation/text/String.h"

enum class MarkupKind { Text, StructureLink, WebLink, PictureByName, PictureByPath, Rule };

struct MarkupItem {
    MarkupKind kind = MarkupKind::Text;
    // Text: one wrapped piece. Structure link with a comma and web link:
    // a tab and the label.
    String text;
    // Structure link: the uid at the start of the content (or of its part
    // before the first comma); 0 when none.
    std::int32_t uid = 0;
    // Structure link without a comma: the label is the structure's name.
    bool labelFromName = false;
    // Web link: the content before its first comma.
    String address;
    // Pictures: the content, a name or a path.
    String picture;
};

// What the reading needs of a font: its wrapping of one line to a width in
// font units. The pieces view into the line.
using MarkupWrap = std::function<std::vector<std::string_view>(std::string_view line, std::int32_t width)>;

// The tab and break replacements, in their order.
String NormaliseBlockBreaks(const String& text);

// The available width in font units of a panel `panelWidth` metres wide
// with `margin` metres of horizontal inset at this text scale.
float AvailableFontWidth(float panelWidth, float margin, float textScale);

// One line read alone; kind Text (with the whole line) for an untagged line
// or a tag that does not close after its content's start.
MarkupItem ReadBlockLine(const String& line);

// The whole page: normalised, cut into lines and read; text lines wrapped
// to `wrapWidth` font units by `wrap`.
std::vector<MarkupItem> ReadBlockMarkup(const String& text, std::int32_t wrapWidth, const MarkupWrap& wrap);
