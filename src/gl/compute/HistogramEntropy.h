#pragma once
// The entropy of a histogram list (GLSLHistogram's layout: entries of four
// floats, red, green, blue, alpha), per channel, in bits.
#include <array>
#include <vector>

// H = -sum p * log2(p) over the entries whose value p in that channel is
// above 0. The values are taken as they are (nothing normalises them
// first); an empty list gives 0 in every channel.
std::array<float, 4> HistogramEntropy(const std::vector<float>& histogram);
