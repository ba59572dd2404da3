#include "tools/billboards/BillboardGestures.h"

#include "volume/elements/Element.h"

namespace {

constexpr double Pi = 3.14159265358979323846;
// The drag that changes a scale by one template unit per pixel.
constexpr double ResizeDragUnits = 300.0;
// The drag that moves the picture by one template unit.
constexpr double MoveDragUnits = 6.0;
// A new or reset picture's width in template units.
constexpr double PlacedWidth = 250.0;

}  // namespace

BillboardPlacement ReadPlacement(const Element* element) {
    BillboardPlacement p;
    if (element) element->GetBillboardAlignment(p.orientation, p.offset, p.scale, p.tilt, p.rotation);
    return p;
}

void ApplyPlacement(Element* element, const BillboardPlacement& p) {
    if (element) Element::SetBillboardAlignment(element, p.orientation, p.offset, p.scale, p.tilt, p.rotation);
}

double Sign(double x) { return double((0.0 < x) - (x < 0.0)); }

void DragHandle(BillboardPlacement& p, BillboardHandle handle, double dx, double dy, bool flipped) {
    switch (handle) {
        case BillboardHandle::RotateRight:
            // pi/180 of a degree per unit, as the stored rotation has always
            // been turned: a 100-unit drag is about 1.75 degrees.
            p.rotation += (dx + dy) * (flipped ? -1.0 : 1.0) * (-Pi / 180.0);
            break;
        case BillboardHandle::ResizeLeft:
            p.scale.x += Sign(p.scale.x) * dx / -ResizeDragUnits;
            break;
        case BillboardHandle::ResizeRight:
            p.scale.x += Sign(p.scale.x) * dx / ResizeDragUnits;
            break;
        case BillboardHandle::ResizeTop:
            p.scale.y += Sign(p.scale.y) * dy / -ResizeDragUnits;
            break;
        case BillboardHandle::ResizeBottom:
            p.scale.y += Sign(p.scale.y) * dy / ResizeDragUnits;
            break;
    }
}

void ResetHandle(BillboardPlacement& p, BillboardHandle handle) {
    switch (handle) {
        case BillboardHandle::RotateRight:
            p.rotation = 0.0;
            break;
        case BillboardHandle::ResizeLeft:
        case BillboardHandle::ResizeRight:
            p.scale.x = Sign(p.scale.x);
            break;
        case BillboardHandle::ResizeTop:
        case BillboardHandle::ResizeBottom:
            p.scale.y = Sign(p.scale.y);
            break;
    }
}

glm::dvec3 DragOffset(const glm::dvec4& xAxis, const glm::dvec4& yAxis, double dx, double dy, double zoom) {
    return glm::dvec3(xAxis) * dx / zoom / MoveDragUnits + glm::dvec3(yAxis) * dy / zoom / MoveDragUnits;
}

glm::dvec3 StepAlongNormal(const glm::dvec4& normal, bool towards) {
    return glm::dvec3(normal) * (towards ? 1.0 : -1.0);
}

bool PlacementScaleForWidth(double width, glm::dvec2& scale) {
    if (!(width > 0.0)) return false;
    scale = glm::dvec2(PlacedWidth / width);
    return true;
}
