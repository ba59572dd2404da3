#pragma once
// The process-wide state of the dose-volume statistics: the structure whose
// figures are shown and whose curve the plot probes, and the kind of
// histogram the plot draws. Handlers write them on the mouse input thread,
// the plot reads them while it draws.
#include <atomic>
#include <cstdint>

class Element;

// Null when no structure is selected.
extern std::atomic<Element*> StatisticsSelection;

namespace HistogramModes {
constexpr std::int32_t Differential = 1;
constexpr std::int32_t Cumulative = 2;
}  // namespace HistogramModes

// HistogramModes::Differential or HistogramModes::Cumulative; cumulative at
// start.
extern std::atomic<std::int32_t> HistogramMode;
