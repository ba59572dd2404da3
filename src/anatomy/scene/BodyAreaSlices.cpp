// The process-wide click and hover positions and slice navigation.
#include <vtkBoundingBox.h>

#include <cmath>

#include "anatomy/scene/BodyArea.h"
#include "anatomy/scene/SceneMouseEvent.h"
#include "anatomy/scene/SliceNumber.h"
#include "gl/view/LiveDrawSettings.h"
#include "volume/elements/Element.h"

namespace {

// One world position for every body area and view. The mouse input thread
// writes it while the frame reads it, so it is read and written whole under
// its lock.
class ScenePosition {
public:
    void Set(const glm::dvec4& p) {
        std::lock_guard hold(lock_);
        position_ = glm::dvec4(p.x, p.y, p.z, 1.0);
    }
    // The origin when a coordinate is not a number.
    glm::dvec4 Get() const {
        std::lock_guard hold(lock_);
        if (std::isnan(position_.x) || std::isnan(position_.y) || std::isnan(position_.z))
            return glm::dvec4(0.0, 0.0, 0.0, 1.0);
        return position_;
    }

private:
    mutable std::mutex lock_;
    glm::dvec4 position_{0.0, 0.0, 0.0, 1.0};
};

ScenePosition& ClickPosition() {
    static ScenePosition position;
    return position;
}

ScenePosition& HoverPosition() {
    static ScenePosition position;
    return position;
}

// A quotient this close to a whole number of slices is that slice: the sum
// E.z/2 + z rounds, and a slice's own z must not come back as the slice
// below it.
constexpr double SliceTolerance = 1e-9;

}  // namespace

void BodyArea::SetClickPosition(const glm::dvec4& p) {
    ClickPosition().Set(p);
    const bool recenter =
        CurrentSettings.Read([](const CurrentDrawSettings& settings) { return settings.RecenterMode; });
    if (!recenter) return;
    const MouseEventArgs last = GetLastSceneMouseEvent();
    if (last.leftButton || last.rightButton) return;
    // Read and written under one hold of the transform lock, so the frame
    // never builds a matrix from half a translation and no other change of
    // the view comes between the read and the write.
    std::lock_guard hold(transformLock_);
    view_.translation = WorldToTemplate(glm::dvec4(0.0, 0.0, 0.0, 1.0)) - GetClickPosition();
}

glm::dvec4 BodyArea::GetClickPosition() { return ClickPosition().Get(); }

void BodyArea::ResetClickPosition() { SetClickPosition(glm::dvec4(0.0, 0.0, 0.0, 1.0)); }

void BodyArea::StepClickPosition(const glm::dvec4& d) {
    const Grid grid = GetGrid();
    SetClickPosition(GetClickPosition() +
                     glm::dvec4(d.x * grid.voxelSizeX, d.y * grid.voxelSizeY, d.z * grid.sliceThickness, d.w));
}

void BodyArea::SetClickPositionFromTemplate(const glm::dvec4& p) { SetClickPosition(GetFullMatrix() * p); }

void BodyArea::SetHoverPosition(const glm::dvec4& p) { HoverPosition().Set(p); }

glm::dvec4 BodyArea::GetHoverPosition() { return HoverPosition().Get(); }

std::int32_t BodyArea::ZToSlice(double z) const {
    const Grid grid = GetGrid();
    double slices = (grid.extent.z / 2 + z) / grid.sliceThickness;
    const double whole = std::round(slices);
    if (std::abs(slices - whole) < SliceTolerance) slices = whole;
    return TruncatedSliceNumber(slices);
}

double BodyArea::SliceToZ(std::int32_t slice) const {
    const Grid grid = GetGrid();
    return slice * grid.sliceThickness - grid.extent.z / 2;
}

std::int32_t BodyArea::GetCurrentSlice() const { return ZToSlice(GetClickPosition().z); }

std::int32_t BodyArea::GetCurrentSliceIndex() const {
    return SliceNumberOf(std::int64_t(GetCurrentSlice()) + GetGrid().firstSlice);
}

std::int32_t BodyArea::GetFirstScanSlice() const {
    std::lock_guard hold(sliceLock_);
    return scanSlices_.empty() ? 0 : *scanSlices_.begin();
}

std::int32_t BodyArea::GetLastScanSlice() const {
    std::lock_guard hold(sliceLock_);
    return scanSlices_.empty() ? 0 : *scanSlices_.rbegin();
}

bool BodyArea::IsSliceEmpty(std::int32_t index) const {
    std::lock_guard hold(sliceLock_);
    return scanSlices_.count(index) == 0;
}

std::set<std::int32_t> BodyArea::GetScanSlices() const {
    std::lock_guard hold(sliceLock_);
    return scanSlices_;
}

void BodyArea::SetClickZ(double z) {
    glm::dvec4 click = GetClickPosition();
    click.z = z;
    SetClickPosition(click);
}

void BodyArea::NextScanSlice() {
    std::lock_guard hold(sliceLock_);
    const std::int32_t current = GetCurrentSliceIndex();
    const auto above = scanSlices_.upper_bound(current);
    if (!scanSlices_.empty()) {
        const std::int32_t next = above != scanSlices_.end() ? *above : *scanSlices_.rbegin();
        if (current < next)
            SetClickZ(SliceToZ(SliceNumberOf(std::int64_t(next) - GetGrid().firstSlice)));
        else
            StepClickPosition(glm::dvec4(0.0, 0.0, 1.0, 0.0));
    } else {
        StepClickPosition(glm::dvec4(0.0, 0.0, 1.0, 0.0));
    }
    const bool clamp =
        CurrentSettings.Read([](const CurrentDrawSettings& settings) { return settings.ClampScrollToggle; });
    if (clamp && GetCurrentSliceIndex() > GetLastScanSlice()) PreviousScanSlice();
}

void BodyArea::PreviousScanSlice() {
    std::lock_guard hold(sliceLock_);
    const std::int32_t current = GetCurrentSliceIndex();
    const auto notBelow = scanSlices_.lower_bound(current);
    if (!scanSlices_.empty()) {
        const std::int32_t previous = notBelow != scanSlices_.begin() ? *std::prev(notBelow) : *scanSlices_.begin();
        if (current > previous)
            SetClickZ(SliceToZ(SliceNumberOf(std::int64_t(previous) - GetGrid().firstSlice)));
        else
            StepClickPosition(glm::dvec4(-0.0, -0.0, -1.0, -0.0));
    } else {
        StepClickPosition(glm::dvec4(-0.0, -0.0, -1.0, -0.0));
    }
    const bool clamp =
        CurrentSettings.Read([](const CurrentDrawSettings& settings) { return settings.ClampScrollToggle; });
    if (clamp && GetCurrentSliceIndex() < GetFirstScanSlice()) NextScanSlice();
}

void BodyArea::GoToElement(std::int32_t uid) {
    const Element* element = Element::Find(uid);
    if (!element) return;
    const vtkBoundingBox bounds = element->GetBounds();
    // An element without a mesh has no box: its "centre" would be a point
    // of no meaning, so the click stays where it is.
    if (!bounds.IsValid()) return;
    double centre[3];
    bounds.GetCenter(centre);
    SetClickPosition(TemplateToWorld(glm::dvec4(centre[0], centre[1], centre[2], 1.0)));
    if (IsSliceEmpty(GetCurrentSliceIndex())) {
        PreviousScanSlice();
        NextScanSlice();
    }
}
