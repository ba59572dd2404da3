#include "gui/framebuffer/WindowAreaSplit.h"

#include <algorithm>

namespace {

bool Covers(const GL::ViewportRect& area, int x, int y) {
    return x >= area.x && x < area.x + area.width && y >= area.y && y < area.y + area.height;
}

// A rectangle continues the one above it in the same list when both span
// the same columns and meet: merged, the passes drawn over them stay few.
void AddMerged(std::vector<GL::ViewportRect>& list, const GL::ViewportRect& rect) {
    for (GL::ViewportRect& earlier : list)
        if (earlier.x == rect.x && earlier.width == rect.width && earlier.y + earlier.height == rect.y) {
            earlier.height += rect.height;
            return;
        }
    list.push_back(rect);
}

}  // namespace

WindowAreaSplit SplitWindowByAreas(int width, int height, const std::vector<GL::ViewportRect>& areas) {
    WindowAreaSplit split;
    if (width <= 0 || height <= 0) return split;
    // Every edge of an area inside the window cuts the window into a grid
    // whose cells are each wholly inside or wholly outside every area.
    std::vector<int> xs = {0, width}, ys = {0, height};
    std::vector<GL::ViewportRect> clipped;
    for (const GL::ViewportRect& area : areas) {
        const int x0 = std::clamp(area.x, 0, width), x1 = std::clamp(area.x + area.width, 0, width);
        const int y0 = std::clamp(area.y, 0, height), y1 = std::clamp(area.y + area.height, 0, height);
        if (x1 <= x0 || y1 <= y0) continue;
        clipped.push_back({x0, y0, x1 - x0, y1 - y0});
        xs.insert(xs.end(), {x0, x1});
        ys.insert(ys.end(), {y0, y1});
    }
    for (std::vector<int>* edges : {&xs, &ys}) {
        std::sort(edges->begin(), edges->end());
        edges->erase(std::unique(edges->begin(), edges->end()), edges->end());
    }
    for (std::size_t row = 0; row + 1 < ys.size(); ++row) {
        const int y0 = ys[row], y1 = ys[row + 1];
        // Cells side by side on the same side of the areas make one run.
        std::size_t runStart = 0;
        bool runInside = false;
        for (std::size_t column = 0; column + 1 < xs.size(); ++column) {
            const bool inside = std::any_of(clipped.begin(), clipped.end(),
                                            [&](const GL::ViewportRect& a) { return Covers(a, xs[column], y0); });
            if (column == 0) {
                runInside = inside;
            } else if (inside != runInside) {
                AddMerged(runInside ? split.inside : split.outside,
                          {xs[runStart], y0, xs[column] - xs[runStart], y1 - y0});
                runStart = column;
                runInside = inside;
            }
        }
        AddMerged(runInside ? split.inside : split.outside,
                  {xs[runStart], y0, xs.back() - xs[runStart], y1 - y0});
    }
    return split;
}
