/*
 * Runs the overlap query for the areas of interest and publishes its result as a report. A change
 * of the areas reaches AreaCreatedCallback through a signal, which posts RunAreaOverlapTask to the
 * OpenGL worker; the body area then hands its list to OnOverlapsFound. That stores the list and
 * the report under overlapLock_, and the getters return copies taken under the same lock.
 */
#include <utility>

#include "anatomy/scene/BodyArea.h"
#include "anatomy/scene/DataSynk.h"
#include "foundation/threads/TaskQueue.h"
#include "gui/widgets/ProgressIndicator.h"
#include "vr/scene/OverlapReport.h"
#include "vr/scene/VRDocument.h"

void VRDocument::OnOverlapsFound(std::vector<OverlapInfo>& overlaps) {
    OverlapReport report = BuildOverlapReport(overlaps);
    std::function<void(const String&)> show;
    {
        // The viewer is copied under the lock and called after it is released, so it may call the
        // getters here without a deadlock.
        std::lock_guard hold(overlapLock_);
        lastOverlaps_ = overlaps;
        ++overlapLists_;
        reportOverlaps_ = std::move(report.reportOverlaps);
        overlapGroups_ = std::move(report.groups);
        lastReport_ = report.text;
        show = showReport_;
    }
    // The text window shows the page: the one place the report leaves
    // this document.
    if (show) show(report.text);
}

void VRDocument::ConnectAreaSignal() {
    const std::weak_ptr<VRDocument> weak = GetInstance();
    // Assigning to the scoped connection drops an earlier one, so connecting again does not double
    // the callbacks.
    areaSignal_ = BodyArea::AreasOfInterestChanged().connect([weak] {
        if (const std::shared_ptr<VRDocument> document = weak.lock()) document->AreaCreatedCallback();
    });
}

void VRDocument::AreaCreatedCallback() {
    if (!CurrentBodyArea()) return;
    const std::weak_ptr<VRDocument> weak = GetInstance();
    PostGLTask("VRDocument::AreaCreatedCallback", [weak] {
        if (const std::shared_ptr<VRDocument> document = weak.lock()) document->RunAreaOverlapTask();
    });
}

bool VRDocument::RunAreaOverlapTask() {
    // exchange returns the old value: the first caller gets false and goes on, an overlapping one
    // gets true and leaves.
    if (overlapTaskRunning_.exchange(true)) return false;
    ProgressIndicator progress;
    // Looked up again, as the area may have gone since the task was posted; the result is still
    // true then.
    if (const std::shared_ptr<BodyArea> area = CurrentBodyArea()) {
        const std::weak_ptr<VRDocument> weak = GetInstance();
        area->CheckAreaOfInterestIntersections(progress, [weak](std::vector<OverlapInfo>& found) {
            if (const std::shared_ptr<VRDocument> document = weak.lock()) document->OnOverlapsFound(found);
        });
    }
    overlapTaskRunning_ = false;
    return true;
}

std::vector<OverlapInfo> VRDocument::ReportOverlaps() const {
    std::lock_guard hold(overlapLock_);
    return reportOverlaps_;
}

std::map<std::int32_t, std::vector<OverlapInfo>> VRDocument::OverlapGroups() const {
    std::lock_guard hold(overlapLock_);
    return overlapGroups_;
}

String VRDocument::LastReport() const {
    std::lock_guard hold(overlapLock_);
    return lastReport_;
}

void VRDocument::SetReportViewer(std::function<void(const String&)> show) {
    std::lock_guard hold(overlapLock_);
    showReport_ = std::move(show);
}
