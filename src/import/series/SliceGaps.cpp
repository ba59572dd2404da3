/*
 * Decides whether a run of slice positions has holes and, if so, gives each slice a plane index on
 * an even grid. The median step serves as grid spacing because a few wide gaps hardly shift it.
 * Each check that fails ends in no plan, so a returned plan has at least one empty plane and
 * strictly rising indices.
 */
#include "import/series/SliceGaps.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace {

constexpr double kUnevenStep = 1.5;
constexpr std::size_t kMostPlanesPerSlice = 8;

std::string Millimetres(double value) {
    char text[64];
    const auto [end, error] = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 1);
    // A number too long for the buffer, such as 1e100 written out in full, becomes a question
    // mark.
    if (error != std::errc()) return "?";
    std::string written(text, end);
    // A small negative such as -0.04 rounds to "-0.0", which loses its sign here.
    return written == "-0.0" ? "0.0" : written;
}

}  // namespace

std::optional<SliceGapPlan> PlanSliceGaps(const std::vector<double>& positions) {
    const std::size_t n = positions.size();
    if (n < 3) return std::nullopt;
    std::vector<double> steps;
    steps.reserve(n - 1);
    for (std::size_t i = 0; i + 1 < n; ++i) {
        const double step = positions[i + 1] - positions[i];
        if (!std::isfinite(step) || step < 0.0) return std::nullopt;
        steps.push_back(step);
    }
    std::vector<double> sorted = steps;
    // Only the middle element is put in place, with nothing larger before it, so for an even count
    // the largest of the front half is the other middle step.
    std::nth_element(sorted.begin(), sorted.begin() + std::ptrdiff_t(sorted.size() / 2), sorted.end());
    double median = sorted[sorted.size() / 2];
    if (sorted.size() % 2 == 0) {
        // The mean of the two middle steps.
        const double lower = *std::max_element(sorted.begin(), sorted.begin() + std::ptrdiff_t(sorted.size() / 2));
        median = (median + lower) / 2.0;
    }
    // Repeated positions can make the median 0, which the division below could not take.
    if (!(median > 0.0)) return std::nullopt;
    if (*std::max_element(steps.begin(), steps.end()) <= kUnevenStep * median) return std::nullopt;

    SliceGapPlan plan;
    plan.spacing = median;
    plan.plane.reserve(n);
    const double limit = double(kMostPlanesPerSlice * n);
    for (std::size_t i = 0; i < n; ++i) {
        // Measured from the first slice, so rounding does not add up. Positions 0, 5, 10, 25 have
        // median 5 and land on planes 0, 1, 2, 5: six planes, two missing, gap from 10 to 25.
        const double plane = std::round((positions[i] - positions[0]) / median);
        // Tested before the cast, since converting a double beyond the integer's range is
        // undefined.
        if (!(plane < limit)) return std::nullopt;
        const auto index = static_cast<std::size_t>(plane);
        if (i > 0 && index <= plan.plane.back()) return std::nullopt;
        plan.plane.push_back(index);
    }
    plan.planes = plan.plane.back() + 1;
    plan.missing = plan.planes - n;
    // A wide step need not skip a plane: 0, 1, 2, 2.6, 4.3 has a step of 1.7 yet fills planes 0 to
    // 4.
    if (plan.missing == 0) return std::nullopt;
    bool first = true;
    for (std::size_t i = 0; i + 1 < n; ++i) {
        if (plan.plane[i + 1] - plan.plane[i] == 1) continue;
        // Several gaps are reported as one range, so filled planes may lie inside it.
        if (first) plan.gapStart = positions[i];
        first = false;
        plan.gapEnd = positions[i + 1];
    }
    return plan;
}

std::string MissingSlicesMessage(const SliceGapPlan& plan) {
    return "The series has " + std::to_string(plan.missing) + " missing slices between " +
           Millimetres(plan.gapStart) + " mm and " + Millimetres(plan.gapEnd) + " mm; they are shown empty.";
}
