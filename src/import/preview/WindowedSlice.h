#pragma once
// One slice of a float volume as grey bytes, through a window: values from
// the window's minimum to its maximum map linearly onto 0 to 255 (the
// fraction of the way cut off to a whole byte), values below map to 0 and
// values at or above the maximum to 255. A window of no width so splits the
// values at its place, and a value that is not a number maps to 0: no value
// and no window divides by zero or turns a NaN into a byte.
#include <cstdint>
#include <vector>

namespace itk {
template <typename TPixel, unsigned int VImageDimension>
class Image;
}  // namespace itk

// The byte of one value.
std::uint8_t WindowedByte(float value, float minimum, float maximum);

// Slice `index` (0 the first along the third axis) of the volume, width x
// height bytes, the slice's first row first; the slice is extracted with
// its direction collapsed to identity. Empty, with the reason logged, when
// ITK fails or the index lies outside the volume. The volume is only read.
std::vector<std::uint8_t> WindowedSlice(const itk::Image<float, 3>& volume, std::int64_t index, float minimum,
                                        float maximum);
