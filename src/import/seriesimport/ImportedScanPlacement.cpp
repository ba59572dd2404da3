#include "import/seriesimport/ImportedScanPlacement.h"

#include <vtkBoundingBox.h>

#include <glm/common.hpp>
#include <glm/geometric.hpp>
#include <glm/matrix.hpp>

#include <algorithm>
#include <optional>

#include "anatomy/scene/BodyArea.h"
#include "anatomy/scene/DataSynk.h"
#include "anatomy/scene/ScanAlignment.h"
#include "foundation/logging/Log.h"
#include "foundation/text/VectorText.h"
#include "volume/data/BasicVolumeTexture.h"
#include "volume/set/VolumeTexture.h"

namespace {

struct Box {
    glm::dvec3 minimum{0.0};
    glm::dvec3 maximum{0.0};

    glm::dvec3 Centre() const { return (minimum + maximum) * 0.5; }
};

// The box around the eight corners of the world frame in scene coordinates.
Box FrameInScene(const glm::dmat4& worldToScene, const glm::dvec3& extent) {
    Box box;
    bool first = true;
    for (int corner = 0; corner < 8; ++corner) {
        const glm::dvec3 half = extent * 0.5;
        const glm::dvec4 world((corner & 1) ? half.x : -half.x, (corner & 2) ? half.y : -half.y,
                               (corner & 4) ? half.z : -half.z, 1.0);
        const glm::dvec3 scene(worldToScene * world);
        box.minimum = first ? scene : glm::min(box.minimum, scene);
        box.maximum = first ? scene : glm::max(box.maximum, scene);
        first = false;
    }
    return box;
}

// Boxes that only touch, or overlap by less than a hundredth of a
// millimetre, do not meet: no slice of the frame would show the scan.
bool Meet(const Box& a, const Box& b) {
    constexpr double overlap = 0.01;
    for (int axis = 0; axis < 3; ++axis)
        if (std::min(a.maximum[axis], b.maximum[axis]) - std::max(a.minimum[axis], b.minimum[axis]) < overlap)
            return false;
    return true;
}

// Whether the plane through the point with that normal cuts the box.
bool PlaneCuts(const Box& box, const glm::dvec3& point, const glm::dvec3& normal) {
    const double level = glm::dot(normal, point);
    double lowest = 0.0, highest = 0.0;
    for (int corner = 0; corner < 8; ++corner) {
        const glm::dvec3 p((corner & 1) ? box.maximum.x : box.minimum.x, (corner & 2) ? box.maximum.y : box.minimum.y,
                           (corner & 4) ? box.maximum.z : box.minimum.z);
        const double d = glm::dot(normal, p);
        lowest = corner == 0 ? d : std::min(lowest, d);
        highest = corner == 0 ? d : std::max(highest, d);
    }
    return level >= lowest && level <= highest;
}

}  // namespace

ScanPlacement PlaceImportedScan(const glm::dmat4& worldToScene, const glm::dvec3& extent,
                                const glm::dvec3& scanMinimum, const glm::dvec3& scanMaximum,
                                const glm::dvec4& click, const glm::dvec4& normal, PlacementRule rule,
                                const glm::dvec4& storedCentre) {
    const Box frame = FrameInScene(worldToScene, extent);
    Box scan{scanMinimum, scanMaximum};
    ScanPlacement placement;
    const glm::dvec3 target = rule == PlacementRule::AtStoredCentre
                                  ? glm::dvec3(worldToScene * glm::dvec4(glm::dvec3(storedCentre), 1.0))
                                  : frame.Centre();
    const glm::dvec3 shift = target - scan.Centre();
    // Less than a hundredth of a millimetre off is there already.
    const bool there = glm::length(shift) < 0.01;
    bool move = false;
    switch (rule) {
        case PlacementRule::IntoTheFrame:
            move = !Meet(frame, scan);
            break;
        case PlacementRule::Centre:
        case PlacementRule::AtStoredCentre:
            move = !there;
            break;
    }
    if (move) {
        placement.moved = true;
        placement.shift = shift;
        scan.minimum += placement.shift;
        scan.maximum += placement.shift;
    }
    const glm::dvec3 clickInScene(worldToScene * glm::dvec4(glm::dvec3(click), 1.0));
    const glm::dvec3 normalInScene(worldToScene * glm::dvec4(glm::dvec3(normal), 0.0));
    placement.clickMoved = placement.moved || !PlaneCuts(scan, clickInScene, normalInScene);
    if (placement.clickMoved) {
        placement.click = glm::inverse(worldToScene) * glm::dvec4(scan.Centre(), 1.0);
        placement.click.w = 1.0;
    } else {
        placement.click = click;
    }
    return placement;
}

void AddImportedVolume(const std::shared_ptr<BasicVolumeTexture>& volume, ImportMode mode) {
    if (!volume) return;
    const std::shared_ptr<DataSynk> synk = TheDataSynk.Get();
    const std::shared_ptr<VolumeTexture> volumes = synk ? synk->GetVolumeTexture() : nullptr;
    if (!volumes) return;
    if (mode == ImportMode::Replace) ModalImportPrompt::ReplaceSceneVolumes();
    // The upload sets the same size later; the box is needed now.
    if (volume->dimensions.x > 0 && volume->dimensions.y > 0 && volume->dimensions.z > 0)
        volume->SetPhysicalSize(glm::dvec3(volume->dimensions) * volume->spacing);
    volumes->AddVolume(volume);
    const std::shared_ptr<BodyArea> area = synk->GetBodyArea();
    const std::optional<ScanAlignment> stored = ReadScanAlignment(*volume);
    KeepScanAlignment(volume);
    if (!area) return;

    // A scan the user aligned before takes its turn and scale again and is
    // moved to where its centre was in the body area's frame; the set's own
    // document, when the set was aligned before, places the set first, as
    // its load will once the scan is in. Otherwise the set's first volume
    // fixes the set's frame (its file's origin lands at the frame's centre
    // whatever its coordinates, so it always meets the frame and is seen
    // from a corner) and is centred, and a scan joining others keeps its
    // place beside them unless it misses the frame.
    PlacementRule rule = volumes->GetFirst().lock() == volume ? PlacementRule::Centre : PlacementRule::IntoTheFrame;
    if (stored) {
        ApplySetPlacement(*synk);
        const LocalPlacement local = volume->GetLocalPlacement();
        volume->SetLocalTransform(stored->rotation, local.translation, stored->scale, volume->GetOrigin());
        volume->RebuildTransform();
        rule = PlacementRule::AtStoredCentre;
        Log("Placed " + volume->name + " where it was aligned before");
    }

    const glm::dmat4 worldToScene = WorldToSetScene(*synk);
    const vtkBoundingBox bounds = volume->ComputeBounds();
    const double* minimum = bounds.GetMinPoint();
    const double* maximum = bounds.GetMaxPoint();
    const ScanPlacement placement = PlaceImportedScan(
        worldToScene, area->GetGrid().extent, glm::dvec3(minimum[0], minimum[1], minimum[2]),
        glm::dvec3(maximum[0], maximum[1], maximum[2]), BodyArea::GetClickPosition(), synk->GetSliceNormal(), rule,
        stored ? stored->centre : glm::dvec4(0.0, 0.0, 0.0, 1.0));
    if (placement.moved) {
        const LocalPlacement local = volume->GetLocalPlacement();
        volume->SetLocalTransform(local.rotation, local.translation + glm::dvec4(placement.shift, 0.0), local.scale,
                                  volume->GetOrigin());
        volume->RebuildTransform();
        volume->ComputeBounds();
        if (!stored)
            Log("Placed " + volume->name + " at the body area's centre, moved by " +
                FormatDVec3(placement.shift, "(%x, %y, %z)") + " mm");
    }
    if (placement.clickMoved) area->SetClickPosition(placement.click);
}
