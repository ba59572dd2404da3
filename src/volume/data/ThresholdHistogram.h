#pragma once
// The histogram the automatic lower threshold is picked from: what ITK's
// ImageToHistogramFilter gives for a float image with automatic minimum and
// maximum (its bins, bin bounds and counts), counted straight from the
// values. The filter looks up every value through a generic binary search
// over measurement vectors; here almost every value finds its bin by one
// division, checked against the filter's own bin bounds, and only values
// the check cannot place go through the filter's lookup. Counting runs on
// all cores.
#include <itkHistogram.h>

#include <cstddef>

using ThresholdHistogramType = itk::Statistics::Histogram<double>;

// Null for no values or when any value is not finite: the filter's minimum
// and maximum then depend on how it splits the image, which is left to the
// filter itself.
ThresholdHistogramType::Pointer CountThresholdHistogram(const float* values, std::size_t count, unsigned bins);
