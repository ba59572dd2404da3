/*
 * Reads a histogram at any dose by searching a sorted map and interpolating between neighbouring
 * keys.
 */
#include "volumeforms/statistics/DoseVolumeHistogram.h"

#include <iterator>

double DoseVolumeHistogram::ValueAt(const std::map<double, double>& map, double dose, double belowFirst) {
    const auto above = map.lower_bound(dose);
    if (above == map.end()) return 0.0;
    if (above->first == dose) return above->second;
    if (above == map.begin()) return belowFirst;
    const auto below = std::prev(above);
    // With keys 10 and 20 and dose 12.5, t is 0.25: three quarters of the lower value plus a
    // quarter of the upper.
    const double t = (dose - below->first) / (above->first - below->first);
    return (1.0 - t) * below->second + t * above->second;
}

double DoseVolumeHistogram::DifferentialAt(double dose) const { return ValueAt(differential, dose); }

double DoseVolumeHistogram::CumulativeAt(double dose) const { return ValueAt(cumulative, dose, 1.0); }
