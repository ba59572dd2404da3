/*
 * Defines the form's two shared atomics: nothing selected, cumulative mode at start.
 */
#include "volumeforms/statistics/StatisticsState.h"

std::atomic<Element*> StatisticsSelection{nullptr};
std::atomic<std::int32_t> HistogramMode{HistogramModes::Cumulative};
