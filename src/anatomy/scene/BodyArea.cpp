/*
 * Constructs a body area, sets it up from a numbered definition, and holds the small locked
 * accessors and process-wide signals. Set-up fills the grid, restores default settings and
 * lighting, replaces the scan slices with the alignment reset, and last fits zoom and distance to
 * the extent. Each shared value has its own lock, and getters return copies.
 */
#include "anatomy/scene/BodyArea.h"

#include <GL/glew.h>

#include <cmath>

#include "anatomy/reference/BodyAreaDefinitions.h"
#include "anatomy/scene/LabelFont.h"
#include "anatomy/scene/SliceNumber.h"
#include "foundation/logging/Log.h"
#include "foundation/time/Clock.h"
#include "gl/view/LiveDrawSettings.h"
#include "gl/window/ThreadContract.h"
#include "gl/window/WindowState.h"
#include "volume/lighting/LightingSettings.h"

namespace {

// Group kinds: the structures are not listed with the element manager, the
// tool groups are.
constexpr bool StructureGroupListed = false;
constexpr bool ToolGroupListed = true;

}  // namespace

BodyArea::Pointer BodyArea::Make() { return std::make_shared<BodyArea>(MakeToken{}); }

BodyArea::BodyArea(MakeToken)
    : anatomicalStructures_("Anatomical Structures", StructureGroupListed, AnatomyRootUid),
      bodyAreaTools_("Body Area Tools", ToolGroupListed, ElementGroup::ToolRootUid),
      customObjects_("Custom Objects", ToolGroupListed, ElementGroup::ToolRootUid) {
    // Both checks come first because the framebuffer binding and the label font below need the
    // render context current on this thread.
    CHECK_MAIN_THREAD();
    CHECK_CURRENT_CONTEXT();
    TouchInteractionTime();
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    MakeLabelFont();
}

// The sets keep a plain pointer to the extent, and the auxiliary set
// outlives the body area.
BodyArea::~BodyArea() { ReleaseViewAnchors(); }

void BodyArea::TouchInteractionTime() { interactionTime_.store(MonotonicMilliseconds()); }

BodyArea::Grid BodyArea::GetGrid() const {
    std::lock_guard hold(gridLock_);
    return grid_;
}

void BodyArea::SetupFromDefinition(std::int32_t number) {
    const std::optional<BodyAreaDefinition> definition = FindBodyAreaDefinition(number);
    if (!definition) return;
    const glm::dvec3 extent(definition->extent[0], definition->extent[1], definition->extent[2]);
    {
        // The grid lock is a leaf, so this scope ends before the settings, slice and transform
        // work begins.
        std::lock_guard hold(gridLock_);
        grid_.sliceThickness = definition->sliceThickness;
        grid_.firstSlice = definition->firstSlice;
        grid_.lastSlice = definition->lastSlice;
        // Widening to 64 bits keeps the subtraction from overflowing. Both ends count: slices -5
        // to 10 give 16.
        grid_.sliceCount = SliceNumberOf(std::int64_t(definition->lastSlice) - definition->firstSlice + 1);
        grid_.extent = extent;
        // The fraction is dropped: an extent of 100 with slices 3 thick gives a depth of 33.
        grid_.depth = TruncatedSliceNumber(extent.z / definition->sliceThickness);
        grid_.voxelSizeX = extent.x / GridWidth;
        grid_.voxelSizeY = extent.y / GridHeight;
    }
    // Defaults are restored before the zoom and the 3D distance are written below; the other way
    // round, the reset could undo both.
    CurrentSettings.Update([](CurrentDrawSettings& settings) { settings.SetDefaults(); });
    LightingSettings::SetDefaults();
    {
        // Held across the reset so that no thread sees the new slices with the old alignment
        // through this lock. ResetAlignment takes the transform lock inside it, which is the
        // permitted order.
        std::lock_guard hold(sliceLock_);
        scanSlices_ = definition->scanSlices;
        ResetAlignment();
    }
    const double length = glm::length(extent);
    ApplyWindowZoom(length);
    CurrentSettings.Update([&](CurrentDrawSettings& settings) { settings.Translate3D.z = double(float(length)); });
}

void BodyArea::ApplyWindowZoom(double extentLength) {
    // The extent's diagonal fills three quarters of the window height: a height of 1000 and a
    // length of 1500 give a zoom of 0.5.
    const float zoom = float(0.75 * double(GL::WindowHeight) / extentLength);
    CurrentSettings.Update([&](CurrentDrawSettings& settings) { settings.Zoom2D.z = zoom; });
}

BodyArea::MaskMarker BodyArea::GetMaskMarker() const {
    std::lock_guard hold(maskMarkerLock_);
    return maskMarker_;
}

void BodyArea::SetMaskMarker(const MaskMarker& marker) {
    std::lock_guard hold(maskMarkerLock_);
    maskMarker_ = marker;
}

void BodyArea::SetLinkedObject(const std::shared_ptr<BasicVolumeTexture>& volume) {
    std::lock_guard hold(linkedObjectLock_);
    // Only a weak pointer is stored, so the link does not keep the volume alive.
    linkedObject_ = volume;
}

std::shared_ptr<BasicVolumeTexture> BodyArea::GetLinkedObject() {
    std::lock_guard hold(linkedObjectLock_);
    return linkedObject_.lock();
}

// The static local is built on first use and shared by all body areas, so connections outlast any
// one of them.
BodyArea::Signal& BodyArea::TransformChanged() {
    static Signal signal;
    return signal;
}

BodyArea::Signal& BodyArea::AreasOfInterestChanged() {
    static Signal signal;
    return signal;
}

BodyArea::Signal& BodyArea::DrillToolChanged() {
    static Signal signal;
    return signal;
}
