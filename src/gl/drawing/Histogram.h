#pragma once
// Histograms of up to four channels: each bin holds four floats, red, green,
// blue and alpha (or the scalar channel first). The histogram forms plot
// them and the equalisation filter builds its table from the normalised
// cumulative form.
#include <array>
#include <vector>

using HistogramBin = std::array<float, 4>;
using Histogram = std::vector<HistogramBin>;

// A histogram list as GLSLHistogram gives it (four floats per bin, one bin
// after the other) and back; a trailing partial bin is dropped.
Histogram HistogramFromList(const std::vector<float>& list);
std::vector<float> HistogramToList(const Histogram& histogram);

// Running sums per channel, each divided by its channel's total; a channel
// whose total is 0 is divided by 1 (it stays all 0).
Histogram CumulativeHistogram4(const Histogram& histogram);

// Rescales each channel of a cumulative histogram so that its first occupied
// bin maps to 0 and the bins that reach 1 map to 1. A channel that goes from
// 0 straight to 1 (a uniform image) has nothing to stretch and is returned
// unchanged, where the rescaling would divide by zero.
Histogram NormalizeCumulativeHistogram4(const Histogram& cumulative);
