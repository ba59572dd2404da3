// The body area's tool objects: areas of interest drawn as outlines, the
// drill region and the proximity target, each a custom element whose mesh
// is replaced on every set and dropped on every clear.
#include <glm/vec3.hpp>

#include "anatomy/scene/BodyArea.h"
#include "foundation/logging/Log.h"
#include "gl/view/LiveDrawSettings.h"
#include "volume/elements/Element.h"

namespace {

const Color DrillRegionColor{76, 127, 126, 255};
// SetDrillTool passes this colour when both ends coincide and the region becomes a sphere;
// DrillRegionColor is what the element gets when it is first made.
const Color DrillSphereColor{0, 0, 255, 255};
const Color ProximityTargetColor{255, 255, 0, 255};
// The proximity crosshair's half length and radius, and the drill sphere's
// slices and stacks.
constexpr float CrosshairHalfLength = 5.0f;
constexpr float CrosshairRadius = 0.25f;
constexpr unsigned SphereSlices = 36;
constexpr unsigned SphereStacks = 36;
// The width of the area outline's points.
constexpr float OutlineWidth = 2.0f;

bool Usable(const ComplexObject::Pointer& mesh) { return mesh && mesh->HasMesh(); }

// Gives the element its new mesh as a tool and shows it on both sides.
void AttachShown(Element* element, const ComplexObject::Pointer& mesh) {
    Element::AttachObject(element, mesh, Element::KindTool);
    Element::SetVisible(element, {.left = true, .right = true, .emit = true});
}

// Null means the tool was never made. The slot keeps pointing at the element, and
// SetProximityTarget goes on using it after this call, so taking it out of the group must not
// destroy it.
void DetachAndRemove(Element* element, ElementGroup& group) {
    if (!element) return;
    Element::DetachObject(element);
    ElementGroup::RemoveElement(&group, element);
}

}  // namespace

// The lock covers the read of the pointer alone, not what the caller then does with the element.
Element* BodyArea::ToolElement(Element* BodyArea::*slot) const {
    std::lock_guard hold(toolSlotLock_);
    return this->*slot;
}

// Makes the tool on first use; later calls return the stored element and ignore name, colour and
// group. The test and the store share one hold of the lock, so two threads cannot each make the
// tool. After a failed creation the slot stays null and the next call tries again.
Element* BodyArea::ToolElementOrMake(Element* BodyArea::*slot, const char* name, Color color, ElementGroup& group) {
    Element* element = nullptr;
    {
        std::lock_guard hold(toolSlotLock_);
        if (this->*slot) return this->*slot;
        element = Element::CreateCustom(String(name));
        if (!element) return nullptr;
        element->SetColor(color);
        this->*slot = element;
    }
    // Only the call that made the element gets here, with the slot lock already released.
    ElementGroup::AddElement(&group, element, true);
    return element;
}

Element* BodyArea::GetDrillRegion() const { return ToolElement(&BodyArea::drillRegion_); }
Element* BodyArea::GetProximityTarget() const { return ToolElement(&BodyArea::proximityTarget_); }
Element* BodyArea::GetDeformMarker() const { return ToolElement(&BodyArea::deformMarker_); }

// --- Areas of interest ---

void BodyArea::AddAreaOfInterestPoint(const glm::vec3& p) { drawingB_.AddPoint(p, drawingB_.GetColor(), OutlineWidth); }

DrawMode BodyArea::GetAreaOfInterestDrawing() const {
    std::lock_guard hold(drawingLockB_);
    return drawingB_;
}

void BodyArea::SetAreaOfInterestColor(Color color) {
    drawingB_.SetColor(color);
    CurrentSettings.Update([&](CurrentDrawSettings& settings) { settings.AreaOfInterestColor = color; });
}

void BodyArea::FinishAreaOfInterest(const glm::dvec4& normal) {
    LogBegin("FinalizeDrawnElement");
    SetAreaOfInterestStroke(false);
    const Grid grid = GetGrid();
    Element* area = areasOfInterest_.Add(drawingB_.GetLastStroke(), glm::dvec3(normal),
                                         glm::dvec3(grid.voxelSizeX, grid.voxelSizeY, grid.sliceThickness));
    // Without an element the drawing is still cleared and the change still announced, so a stroke
    // that made no area does not linger.
    if (area) ElementGroup::AddElement(&customObjects_, area, true);
    {
        std::lock_guard hold(drawingLockB_);
        drawingB_.Clear();
    }
    AreasOfInterestChanged()();
    LogEnd("FinalizeDrawnElement");
}

void BodyArea::ClearAreasOfInterest() {
    // The list supplies the elements to take out of the group, so this loop has to run before the
    // list is cleared.
    for (Element* area : areasOfInterest_.GetElements()) ElementGroup::RemoveElement(&customObjects_, area);
    areasOfInterest_.Clear();
    AreasOfInterestChanged()();
}

// --- Drill region ---

void BodyArea::SetDrillSphere(const glm::dvec4& centre, float radius, Color color) {
    Element* drill = ToolElementOrMake(&BodyArea::drillRegion_, "Drill Tool Region", DrillRegionColor, customObjects_);
    // Listeners are told on this path too: each way through the two drill setters raises the event
    // once.
    if (!drill) {
        DrillToolChanged()();
        return;
    }
    // The old mesh goes first, so an unusable new one leaves the region empty instead of showing
    // the previous drill.
    Element::DetachObject(drill);
    const ComplexObject::Pointer mesh =
        ComplexObject::MakeSphere(glm::dvec3(WorldToTemplate(centre)), radius, SphereSlices, SphereStacks);
    if (Usable(mesh)) {
        Element::AttachObject(drill, mesh, Element::KindTool);
        drill->SetColor(color);
        Element::SetVisible(drill, {.left = true, .right = true, .emit = true});
        ElementGroup::AddElement(&customObjects_, drill, true);
    }
    DrillToolChanged()();
}

void BodyArea::SetDrillTool(const glm::dvec4& origin, const glm::dvec4& destination, float radius) {
    Element* drill = ToolElementOrMake(&BodyArea::drillRegion_, "Drill Tool Region", DrillRegionColor, customObjects_);
    // Only exactly equal points take the sphere path. SetDrillSphere raises DrillToolChanged
    // itself, hence the early return.
    if (origin == destination) {
        SetDrillSphere(origin, radius, DrillSphereColor);
        return;
    }
    if (drill) {
        Element::DetachObject(drill);
        // Both ends are mapped to template space because RenderOpaqueScene draws this group
        // through the template matrix and those outside it; the radius goes in as given.
        const ComplexObject::Pointer mesh = ComplexObject::MakeCapsule(
            glm::dvec3(WorldToTemplate(destination)), glm::dvec3(WorldToTemplate(origin)), radius);
        if (Usable(mesh)) {
            AttachShown(drill, mesh);
            ElementGroup::AddElement(&customObjects_, drill, true);
        }
    }
    DrillToolChanged()();
}

void BodyArea::ClearDrillTool() {
    DetachAndRemove(GetDrillRegion(), customObjects_);
    DrillToolChanged()();
}

// --- Proximity target and deform marker ---

void BodyArea::SetProximityTarget(const glm::dvec4& point) {
    Element* target =
        ToolElementOrMake(&BodyArea::proximityTarget_, "Proximity Tool Target", ProximityTargetColor, bodyAreaTools_);
    // Drops the old crosshair even when the new mesh turns out unusable, and then no target is
    // shown.
    ClearProximityTarget();
    const ComplexObject::Pointer mesh =
        ComplexObject::MakeCrosshair(glm::dvec3(WorldToTemplate(point)), CrosshairHalfLength, CrosshairRadius);
    if (target && Usable(mesh)) {
        AttachShown(target, mesh);
        // The clear above took the element out of the group, so one made earlier has to be added
        // again.
        ElementGroup::AddElement(&bodyAreaTools_, target, true);
    }
}

void BodyArea::ClearProximityTarget() { DetachAndRemove(GetProximityTarget(), bodyAreaTools_); }

void BodyArea::SetSceneLabel(String text) {
    // The label shares the lock of the tool slots.
    std::lock_guard hold(toolSlotLock_);
    sceneLabel_ = std::move(text);
}

String BodyArea::GetSceneLabel() const {
    std::lock_guard hold(toolSlotLock_);
    return sceneLabel_;
}

void BodyArea::ClearDeformLocation() { DetachAndRemove(GetDeformMarker(), bodyAreaTools_); }
