// The body area's structure queries: which structures a tool region, the
// areas of interest or the drill region touch, and which lie near a point.
// Each answer replaces the element selection and reaches its caller once.
#include <glm/geometric.hpp>
#include <glm/mat4x4.hpp>

#include <algorithm>
#include <utility>

#include "anatomy/scene/BodyArea.h"
#include "anatomy/scene/DataSynk.h"
#include "foundation/logging/Log.h"
#include "gui/widgets/ProgressIndicator.h"
#include "volume/elements/Element.h"
#include "volume/elements/ElementDrawState.h"
#include "volume/set/VolumeTexture.h"

namespace {

// Room made for a query's answers before it runs.
constexpr std::size_t AnswerRoom = 8192;

// The answered structures, each once, in answer order, become the selection.
void SelectAnswered(const std::vector<OverlapInfo>& results) {
    std::vector<Element*> distinct;
    for (const OverlapInfo& info : results)
        if (info.element && std::find(distinct.begin(), distinct.end(), info.element) == distinct.end())
            distinct.push_back(info.element);
    Element::ClearSelection();
    Element::AddToSelection(distinct);
}

// Selects, then hands the caller a copy; the callback goes with the call.
void Answer(const std::vector<OverlapInfo>& results, BodyArea::OverlapCallback callback) {
    SelectAnswered(results);
    std::vector<OverlapInfo> copy = results;
    if (callback) callback(copy);
}

// The carriage of a tool from the group that holds it into template space.
glm::dmat4 ToolMatrix(const VolumeTexture& set, const std::vector<BasicVolumeTexture::Pointer>& volumes,
                      std::int32_t uid, const glm::dmat4& templateMatrix, bool inSetGroup) {
    const glm::dmat4 templateInverse = glm::inverse(templateMatrix);
    if (inSetGroup) return set.GetInverseModelMatrix() * templateInverse;
    for (const BasicVolumeTexture::Pointer& volume : volumes)
        if (volume && volume->GetElementGroup().Contains(uid))
            return templateInverse * set.GetInverseModelMatrix() * volume->GetInverseModelMatrix();
    return glm::dmat4(1.0);
}

}  // namespace

// Side 1, where the plane's value is <= 0, is the larger x: the patient's
// left, which the report calls "left".
glm::dvec4 BodyArea::GetMidlinePlane() const {
    const double h = double(float(GetGrid().extent.x / 2));
    return TransformPlane(glm::dvec4(-1.0, 0.0, 0.0, h), GetTemplateMatrix());
}

void BodyArea::CalculateCustomToolIntersections(ProgressIndicator& progress, OverlapCallback callback, Element* tool) {
    const std::shared_ptr<VolumeTexture> set = GetScanVolumes();
    if (!tool || !set) return;
    std::vector<OverlapInfo> results;
    results.reserve(AnswerRoom);
    ComplexObject::Pointer mesh = Element::GetWorkingObjectLocked(tool);
    const std::int32_t uid = tool->GetUid();
    if (mesh && !anatomicalStructures_.Contains(uid)) {
        const bool inSetGroup = set->GetElementGroup().Contains(uid) != nullptr;
        mesh = mesh->Transformed(ToolMatrix(*set, set->GetVolumes(), uid, GetTemplateMatrix(), inSetGroup));
    }
    ElementGroup::ComputeOverlaps(&anatomicalStructures_, progress, mesh, GetMidlinePlane(), results);
    Answer(results, std::move(callback));
}

void BodyArea::CheckAreaOfInterestIntersections(ProgressIndicator& progress, OverlapCallback callback) {
    const std::vector<Element*> areas = areasOfInterest_.GetElements();
    std::vector<std::vector<OverlapInfo>> lists = areasOfInterest_.GetResults();
    if (areas.size() != lists.size()) {
        Log("For some reason, the AOI wasn't right");
        return;
    }
    const glm::dvec4 plane = GetMidlinePlane();
    for (std::size_t i = 0; i < areas.size(); ++i) {
        progress.Reset();
        if (!lists[i].empty()) continue;
        lists[i].reserve(2 * anatomicalStructures_.GetElementCount());
        ElementGroup::ComputeOverlaps(&anatomicalStructures_, progress, Element::GetObjectLocked(areas[i]), plane,
                                      lists[i]);
        areasOfInterest_.SetResults(areas[i]->GetUid(), lists[i]);
    }
    std::vector<OverlapInfo> all;
    all.reserve(AnswerRoom);
    for (const std::vector<OverlapInfo>& list : lists) all.insert(all.end(), list.begin(), list.end());
    Answer(all, std::move(callback));
}

void BodyArea::CalculateDrillIntersections(ProgressIndicator& progress, OverlapCallback callback) {
    std::vector<OverlapInfo> results;
    results.reserve(AnswerRoom);
    if (const ComplexObject::Pointer mesh = Element::GetObjectLocked(GetDrillRegion()))
        ElementGroup::ComputeOverlaps(&anatomicalStructures_, progress, mesh, GetMidlinePlane(), results);
    Answer(results, std::move(callback));
}

void BodyArea::FindElementsNear(const glm::dvec4& p, NearStructures& out, bool visibleOnly) {
    const glm::dvec4 t = WorldToTemplate(p);
    // The structures and the scans' own meshes (marching cubes results), each
    // group searched in its frame as the picks and the views place it.
    const PickGroups searched = GetPickGroups();
    for (const PickGroup& candidate : searched.groups) {
        glm::dvec4 g = candidate.templateToGroup * t;
        g.w = 1.0;
        const glm::dmat4 groupToTemplate = glm::inverse(candidate.templateToGroup);
        ElementGroup::NearestPoints nearest;
        ElementGroup::FindNear(candidate.group, g, nearest, visibleOnly);
        for (const auto& [uid, k] : nearest) {
            // The search gives a point inside a closed mesh back as itself;
            // the round trip through the matrices must not make that a near
            // miss.
            const double distance =
                k == glm::dvec3(g) ? 0.0
                                   : glm::distance(glm::dvec3(p), TemplateToWorld3(glm::dvec3(groupToTemplate * glm::dvec4(k, 1.0))));
            out.emplace(distance, uid);
        }
    }
}

void BodyArea::FindNearbyStructures(const glm::dvec4& point, double maxDistance, OverlapCallback callback) {
    std::shared_ptr<BodyArea> searched;
    if (const std::shared_ptr<DataSynk> synk = TheDataSynk.Get()) searched = synk->GetBodyArea();
    if (!searched) searched = shared_from_this();
    NearStructures near;
    searched->FindElementsNear(TemplateToWorld(point), near, false);
    std::vector<OverlapInfo> results;
    results.reserve(near.size());
    for (auto it = near.begin(); it != near.end() && it->first <= maxDistance; ++it)
        results.push_back({3, Element::Find(it->second), FindStructurePhrase(it->second)});
    Answer(results, std::move(callback));
}
