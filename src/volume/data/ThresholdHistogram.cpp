#include "volume/data/ThresholdHistogram.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <mutex>
#include <vector>

#include "volume/data/VoxelVector.h"

namespace {

struct ValueRange {
    float minimum = std::numeric_limits<float>::max();
    float maximum = std::numeric_limits<float>::lowest();
    bool finite = true;
};

ValueRange FindRange(const float* values, std::size_t count) {
    ValueRange range;
    std::mutex merge;
    ForVoxelSlices(count, [&](std::size_t begin, std::size_t end) {
        ValueRange local;
        for (std::size_t i = begin; i < end; ++i) {
            const float value = values[i];
            local.finite = local.finite && std::isfinite(value);
            local.minimum = std::min(local.minimum, value);
            local.maximum = std::max(local.maximum, value);
        }
        std::lock_guard guard(merge);
        range.finite = range.finite && local.finite;
        range.minimum = std::min(range.minimum, local.minimum);
        range.maximum = std::max(range.maximum, local.maximum);
    });
    return range;
}

}  // namespace

ThresholdHistogramType::Pointer CountThresholdHistogram(const float* values, std::size_t count, unsigned bins) {
    if (count == 0 || bins == 0) return nullptr;
    const ValueRange range = FindRange(values, count);
    if (!range.finite) return nullptr;

    // The filter's bounds: the values' range in doubles, the top raised by a
    // hundredth of a bin so that the largest value falls inside the last bin.
    ThresholdHistogramType::MeasurementVectorType lower(1), upper(1);
    lower[0] = range.minimum;
    upper[0] = range.maximum;
    const double margin = ((upper[0] - lower[0]) / double(bins)) / 100.0;
    bool clip = true;
    if (std::numeric_limits<double>::max() - upper[0] > margin)
        upper[0] = upper[0] + margin;
    else
        clip = false;
    auto histogram = ThresholdHistogramType::New();
    histogram->SetClipBinsAtEnds(clip);
    histogram->SetMeasurementVectorSize(1);
    ThresholdHistogramType::SizeType size(1);
    size[0] = bins;
    histogram->Initialize(size, lower, upper);

    std::vector<double> binMinimum(bins), binMaximum(bins);
    for (unsigned j = 0; j < bins; ++j) {
        binMinimum[j] = histogram->GetBinMin(0, j);
        binMaximum[j] = histogram->GetBinMax(0, j);
    }
    const double top = binMaximum[bins - 1];
    // Bins of no width (a single value) leave every value to the lookup.
    const double perBin = double(bins) / (upper[0] - lower[0]);
    const double guessScale = std::isfinite(perBin) ? perBin : 0.0;

    // A value inside bin j's bounds, its minimum included, and below the
    // top is where the filter's search ends too: bin bounds rise with j,
    // each bin ends where the next begins, and a value equal to a bin's
    // minimum is that bin's. Values on a bin's minimum are common (the
    // background at the range's minimum, scans of whole levels), so they
    // take this path. Anything else (a guess one bin off, bins of no width)
    // is looked up as the filter looks it up.
    std::vector<std::uint64_t> counts(bins, 0);
    std::mutex merge;
    ForVoxelSlices(count, [&](std::size_t begin, std::size_t end) {
        std::vector<std::uint64_t> local(bins, 0);
        ThresholdHistogramType::MeasurementVectorType measurement(1);
        ThresholdHistogramType::IndexType index(1);
        for (std::size_t i = begin; i < end; ++i) {
            const double value = values[i];
            const double guess = (value - lower[0]) * guessScale;
            const auto j = std::size_t(std::clamp(guess, 0.0, double(bins - 1)));
            if (binMinimum[j] <= value && value < binMaximum[j] && value < top) {
                ++local[j];
                continue;
            }
            measurement[0] = value;
            if (histogram->GetIndex(measurement, index) && index[0] >= 0 && index[0] < itk::IndexValueType(bins))
                ++local[std::size_t(index[0])];
        }
        std::lock_guard guard(merge);
        for (unsigned j = 0; j < bins; ++j) counts[j] += local[j];
    });
    for (unsigned j = 0; j < bins; ++j)
        if (counts[j] > 0) histogram->IncreaseFrequency(j, ThresholdHistogramType::AbsoluteFrequencyType(counts[j]));
    return histogram;
}
