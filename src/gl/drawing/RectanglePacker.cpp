/*
 * Turns a list of sizes into page positions in three steps: the sizes become items sorted by area,
 * Fill grows one tree per page until every item is placed, and Collect reads the trees out into
 * the caller's vectors. The working state sits in the packer, where placedCount tells the page
 * loop when to stop. Nodes refer to each other by index, with -1 for none, because the node vector
 * grows while the trees are being built.
 */
#include "gl/drawing/RectanglePacker.h"

#include <algorithm>
#include <cstddef>

namespace {

using Node = RectanglePacker::Node;
using Item = RectanglePacker::Item;

// Widened before multiplying: 50000 x 50000 is 2,500,000,000, more than a signed 32-bit integer
// holds.
std::int64_t Area(std::int32_t width, std::int32_t height) { return std::int64_t(width) * height; }

std::int32_t AddNode(RectanglePacker& packer, std::int32_t x, std::int32_t y, std::int32_t width,
                     std::int32_t height, std::uint8_t flag) {
    Node node;
    node.x = x;
    node.y = y;
    node.width = width;
    node.height = height;
    node.flag = flag;
    packer.nodes.push_back(node);
    return std::int32_t(packer.nodes.size() - 1);
}

// The first unplaced item, in sorted order, strictly smaller than the node in
// both directions: the strictness leaves room for the gap texel.
Item* FindFit(RectanglePacker& packer, const Node& node) {
    for (Item& item : packer.items)
        if (!item.placed && item.width < node.width && item.height < node.height) return &item;
    return nullptr;
}

struct Rect {
    std::int32_t x, y, width, height;
    std::int64_t Area() const { return ::Area(width, height); }
};

// Node k becomes the item's placement; the rest of it becomes two children,
// cut so that the larger free part is as large as possible.
void Split(RectanglePacker& packer, std::int32_t k, Item& item) {
    // A copy, since the AddNode calls below may move the vector's storage; for the same reason the
    // reference to the placed node is taken only after them.
    const Node node = packer.nodes[std::size_t(k)];
    const std::int32_t w = item.width, h = item.height;
    const Rect belowA{node.x, node.y + h + 1, w + 1, node.height - h - 1};
    const Rect rightA{node.x + w + 1, node.y, node.width - w - 1, node.height};
    const Rect rightB{node.x + w + 1, node.y, node.width - w - 1, h + 1};
    const Rect belowB{node.x, node.y + h + 1, node.width, node.height - h - 1};

    // For a 4 x 2 item in a 10 x 10 node, cut A leaves 5 x 7 and 5 x 10, cut B leaves 5 x 3 and 10
    // x 7: 70 beats 50, so B is taken. A tie also goes to B.
    const bool takeA = std::max(belowA.Area(), rightA.Area()) > std::max(rightB.Area(), belowB.Area());
    const Rect& listedFirst = takeA ? belowA : rightB;
    const Rect& listedSecond = takeA ? rightA : belowB;
    const bool firstIsLarger = listedFirst.Area() > listedSecond.Area();
    const Rect& larger = firstIsLarger ? listedFirst : listedSecond;
    const Rect& smaller = firstIsLarger ? listedSecond : listedFirst;

    const std::int32_t first = AddNode(packer, larger.x, larger.y, larger.width, larger.height, node.flag);
    const std::int32_t second = AddNode(packer, smaller.x, smaller.y, smaller.width, smaller.height, node.flag);

    Node& placed = packer.nodes[std::size_t(k)];
    placed.width = w;
    placed.height = h;
    placed.item = item.index;
    placed.flag = item.flag;
    placed.firstChild = first;
    placed.secondChild = second;
    item.placed = true;
}

// Places the first item that fits, then fills the larger free child by recursion and the smaller
// one by looping. A node that nothing fits stays a free leaf with item -1.
void Fill(RectanglePacker& packer, std::int32_t k) {
    while (k != -1) {
        Item* item = FindFit(packer, packer.nodes[std::size_t(k)]);
        if (!item) return;
        ++packer.placedCount;
        Split(packer, k, *item);
        Fill(packer, packer.nodes[std::size_t(k)].firstChild);
        k = packer.nodes[std::size_t(k)].secondChild;
    }
}

void Collect(const RectanglePacker& packer, std::int32_t k, std::vector<std::int32_t>& page) {
    while (k != -1) {
        const Node& node = packer.nodes[std::size_t(k)];
        // Split sets the item and both children together, so a node without an item has nothing
        // below it.
        if (node.item == -1) return;
        page.insert(page.end(), {node.item, node.x, node.y, std::int32_t(node.flag)});
        if (node.firstChild != -1) Collect(packer, node.firstChild, page);
        k = node.secondChild;
    }
}

}  // namespace

namespace GL {

void PackRectangles(RectanglePacker& packer, const std::vector<std::int32_t>& sizes,
                    std::vector<std::vector<std::int32_t>>& pages, std::int32_t pageSize) {
    packer = RectanglePacker{};
    packer.pageSize = pageSize;
    pages.clear();

    for (std::size_t i = 0; i + 1 < sizes.size(); i += 2) {
        const std::int32_t width = sizes[i], height = sizes[i + 1];
        // No root could hold such an item, and the page loop below would open pages without end.
        if (width >= pageSize || height >= pageSize) return;
        Item item;
        item.width = width;
        item.height = height;
        item.index = std::int32_t(i / 2);
        packer.items.push_back(item);
    }
    // Stable, so rectangles of equal area are tried in input order.
    std::stable_sort(packer.items.begin(), packer.items.end(), [](const Item& a, const Item& b) {
        return Area(a.width, a.height) > Area(b.width, b.height);
    });

    while (std::size_t(packer.placedCount) < packer.items.size()) {
        const std::int32_t root = AddNode(packer, 0, 0, pageSize, pageSize, 0);
        packer.pageRoots.push_back(root);
        Fill(packer, root);
    }

    pages.resize(packer.pageRoots.size());
    for (std::size_t p = 0; p < packer.pageRoots.size(); ++p) Collect(packer, packer.pageRoots[p], pages[p]);
}

}  // namespace GL
