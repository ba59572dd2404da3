#pragma once
// The colour of a row's label that names a structure, in the structure tree
// and in the report alike: link blue under the mouse or while the structure
// is highlighted, the structure's own colour while it is shown on either
// side (grey for black, which would not show on the dark rows), white
// otherwise and without a structure.
#include "foundation/text/Color.h"

class Element;

inline constexpr Color StructureLinkBlue{128, 128, 255, 255};
inline constexpr Color ShownBlackGrey{128, 128, 128, 255};

Color StructureLabelColour(const Element* structure, bool mouseOver);
