#pragma once
// Slices placed where their files say they are. A series with slices
// missing (5 of 24 gone, say) spread evenly over its length would put every
// slice up to a gap's width from its true place; instead, when one step
// between neighbouring slices is over 1.5 times the median step, the slices
// go onto planes the median step apart, each on the plane nearest its own
// position, and the planes no file fills stay empty.
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

struct SliceGapPlan {
    // The distance between neighbouring planes, the median step.
    double spacing = 0.0;
    // All the planes, filled or not.
    std::size_t planes = 0;
    // The plane of each slice, in slice order.
    std::vector<std::size_t> plane;
    std::size_t missing = 0;
    // Positions along the slice normal of the slices before the first gap
    // and after the last one, in millimetres.
    double gapStart = 0.0;
    double gapEnd = 0.0;
};

// The plan for slices at these positions along the normal, in increasing
// order; none when the steps are even (no step over 1.5 times the median),
// when there are fewer than three slices, or when the positions cannot go
// onto planes of the median step: two slices on one plane, or more planes
// than eight per slice (positions that far apart are no series with a few
// slices missing, and a hostile file must not choose an allocation).
std::optional<SliceGapPlan> PlanSliceGaps(const std::vector<double>& positions);

// "The series has N missing slices between A mm and B mm; they are shown
// empty.", the positions with one decimal in the C locale.
std::string MissingSlicesMessage(const SliceGapPlan& plan);
