#pragma once
// Slice numbers from quotients of outside values (a definition's extent and
// thickness, a tool's far-off point): a conversion of a double beyond the
// int32 range is undefined, so the number sticks to the ends of the range
// instead, and a quotient that is not a number (a zero thickness over a
// zero length) is slice 0.
#include <cmath>
#include <cstdint>
#include <limits>

// trunc(value), toward zero, within the int32 range.
inline std::int32_t TruncatedSliceNumber(double value) {
    if (std::isnan(value)) return 0;
    if (value <= double(std::numeric_limits<std::int32_t>::min())) return std::numeric_limits<std::int32_t>::min();
    if (value >= double(std::numeric_limits<std::int32_t>::max())) return std::numeric_limits<std::int32_t>::max();
    return std::int32_t(value);
}

// A sum or difference of slice numbers, taken in 64 bits and kept within
// the int32 range.
inline std::int32_t SliceNumberOf(std::int64_t value) { return TruncatedSliceNumber(double(value)); }
