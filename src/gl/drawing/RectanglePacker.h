#pragma once
// Places rectangles (the glyph images of a font) into square texture pages.
// Each page is a tree of free rectangles: a placed rectangle takes a node's
// corner plus a one-texel gap to the right and below, and the rest of the
// node splits into two free children. Items go largest area first; a page is
// filled until nothing more fits, then the next page opens.
#include <cstdint>
#include <vector>

struct RectanglePacker {
    struct Item {
        std::int32_t width = 0;
        std::int32_t height = 0;
        std::int32_t index = 0;  // position of the rectangle in the input
        std::uint8_t flag = 0;
        bool placed = false;
    };
    struct Node {
        std::int32_t x = 0;
        std::int32_t y = 0;
        std::int32_t width = 0;
        std::int32_t height = 0;
        std::int32_t item = -1;  // input index of the rectangle placed here
        std::int32_t firstChild = -1;
        std::int32_t secondChild = -1;
        std::uint8_t flag = 0;
    };

    std::int32_t pageSize = 0;
    std::int32_t placedCount = 0;
    std::vector<Item> items;
    std::vector<Node> nodes;  // the free-space trees of all pages
    std::vector<std::int32_t> pageRoots;
};

namespace GL {

// Packs the (width, height) pairs of `sizes` into pages of pageSize x
// pageSize. `pages` gets one vector per page, four ints per placed
// rectangle: input index, x, y, flag (0). A rectangle as wide or as high as
// a page can never fit: the run then ends with no pages at all.
void PackRectangles(RectanglePacker& packer, const std::vector<std::int32_t>& sizes,
                    std::vector<std::vector<std::int32_t>>& pages, std::int32_t pageSize);

}  // namespace GL
