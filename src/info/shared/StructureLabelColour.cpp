/*
 * Picks a label colour by the first test that holds: a hovered row is blue even without a
 * structure, and only an exactly black shown structure turns grey.
 */
#include "info/shared/StructureLabelColour.h"

#include "volume/elements/Element.h"

Color StructureLabelColour(const Element* structure, bool mouseOver) {
    if (mouseOver) return StructureLinkBlue;
    if (!structure) return Color(255, 255, 255, 255);
    if (structure->highlighted) return StructureLinkBlue;
    if (structure->shownLeft || structure->shownRight) {
        const Color colour = structure->GetColor();
        return (colour.r == 0 && colour.g == 0 && colour.b == 0) ? ShownBlackGrey : colour;
    }
    return Color(255, 255, 255, 255);
}
