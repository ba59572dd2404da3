#pragma once
// The texts a volume row shows of its volume: size, data range, kind and
// the alignment matrices of its tooltip.
#include <cstdint>

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include "foundation/text/String.h"

class BasicVolumeTexture;

// "Size:\t%x mm x %y mm x %z mm" with the extents ("%f", every ".0000"
// then shortened to ".0"), then "\t(%x, %y, %z)" with the voxel counts.
String VolumeSizeText(const glm::dvec3& extentMillimetres, const glm::ivec3& voxels);
// "Range:\t[" low " to " high "]", each "%f" with ".0000" shortened to ".0".
String VolumeRangeText(float low, float high);
// The range of the data values that 0 and 1 stand for in the volume, widened
// to what its voxels span where a one-component float volume's reach past
// 0 to 1 (GPU results keep their values as computed).
String VolumeRangeText(const BasicVolumeTexture& volume);
// The filter list's room for a name: the box's width less its arrow.
constexpr int FilterListArrowRoom = 24;
// A filter's name as its list shows it in a box of that width: whole when
// the default font fits it, else cut short with the font's ellipsis. Whole
// without a font.
String FilterListText(const String& name, int boxWidth);

// "Scan", "ROI", "DTI", "RT Dose", "Deformation Field" for kinds 0 to 4;
// empty for any other.
String VolumeKindWord(std::int32_t kind);
// "Type:\t" and the kind's word; empty for a kind without a word.
String VolumeTypeText(std::int32_t kind);
// The sixteen values in storage order (column after column), "%f" each, a
// tab after all but the last, a line break after every fourth but the last,
// in square brackets.
String MatrixToTabbedText(const glm::dmat4& m);
