/*
 * Draws a box's outline by joining pairs of its corners with cylinders.
 */
#include "volume/elements/BoxTubes.h"

#include "gl/meshes/ComplexObject.h"
#include "volume/elements/Element.h"

// Each corner appears in three pairs. The pairs rely on CornerList's order, in which 0 and 7 are
// opposite corners.
const int BoxEdges[12][2] = {{0, 1}, {0, 2}, {0, 3}, {1, 4}, {1, 5}, {2, 4},
                             {2, 6}, {3, 5}, {3, 6}, {4, 7}, {5, 7}, {6, 7}};

void AttachBoxTubes(Element* element, const CornerList& corners) {
    if (!element) return;
    // Detaching first keeps repeated calls from piling up tubes.
    Element::DetachObject(element);
    for (const auto& edge : BoxEdges) {
        const glm::dvec3 start(corners[edge[0]]);
        const glm::dvec3 end(corners[edge[1]]);
        Element::AttachObject(element, ComplexObject::MakeCylinder(start, end, BoxTubeRadius), Element::KindTool);
    }
}
