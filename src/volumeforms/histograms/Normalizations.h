#pragma once
// The re-scalings the histogram form offers for its values, by name, in two
// tables of the same keys: one acts on a four-channel bin (each channel on
// its own), the other on one value. Keys in byte order: "Cube Root",
// "None", "Square Root".
//
// The rows never change, so the tables are made once, complete, and only
// read afterwards: any thread may look them up.
#include <functional>
#include <map>

#include "foundation/text/String.h"
#include "gl/drawing/Histogram.h"

using BinNormalization = std::function<HistogramBin(const HistogramBin&)>;
using ValueNormalization = std::function<float(float)>;

// The exponent of "Cube Root": the single-precision number just below a third.
inline constexpr float CubeRootExponent = 0.3333333f;

const std::map<String, BinNormalization>& BinNormalizations();
const std::map<String, ValueNormalization>& ValueNormalizations();

// The row of that key, or the "None" row when the tables have none (an
// empty key included).
const BinNormalization& FindBinNormalization(const String& key);
const ValueNormalization& FindValueNormalization(const String& key);
