#pragma once
// Tab stops, shared by measuring, drawing and wrapping: a text is cut at
// every tab into runs, and the run after a tab starts at the next stop (a
// multiple of the tab width counted from the start of the text) that leaves
// at least the minimum gap after the pen.
#include <cstdint>
#include <string_view>

inline std::int32_t NextTabStop(std::int32_t pen, std::int32_t tabWidth, std::int32_t minGap) {
    if (tabWidth <= 0) return pen + (minGap > 0 ? minGap : 0);
    std::int32_t stop = pen - pen % tabWidth + tabWidth;
    if (stop - pen < minGap) stop += tabWidth;
    return stop;
}

// Calls place(run, start, pen, last) for every run that ends at a tab (last
// false) and for a non-empty run after the last tab (last true), where start
// is the run's index in the text and pen its offset; rawWidth(run) gives a
// run's width. Returns the final pen: the text's width with tab stops.
template <typename RawWidth, typename Place>
std::int32_t LayOutTabStops(std::string_view text, std::int32_t tabWidth, std::int32_t minGap,
                            const RawWidth& rawWidth, const Place& place) {
    std::int32_t pen = 0;
    std::size_t start = 0;
    for (std::size_t tab = text.find('\t'); tab != std::string_view::npos; tab = text.find('\t', start)) {
        const std::string_view run = text.substr(start, tab - start);
        place(run, std::int32_t(start), pen, false);
        pen = NextTabStop(pen + rawWidth(run), tabWidth, minGap);
        start = tab + 1;
    }
    const std::string_view rest = text.substr(start);
    if (!rest.empty()) {
        place(rest, std::int32_t(start), pen, true);
        pen += rawWidth(rest);
    }
    return pen;
}
