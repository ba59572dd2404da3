/*
 * Keeps region elements and their cached overlap answers in two parallel lists, changed and copied
 * under one mutex. Add builds the mesh first and registers the element only once the mesh proves
 * usable; SetResults later fills the answers by uid, and the getters hand out copies.
 */
#include "anatomy/scene/AreaOfInterestList.h"

#include <glm/geometric.hpp>

#include "anatomy/scene/RegionFromPoints.h"
#include "gl/view/LiveDrawSettings.h"
#include "volume/elements/Element.h"

Element* AreaOfInterestList::Add(const std::vector<glm::dvec3>& points, const glm::dvec3& normal,
                                 const glm::dvec3& voxelSize) {
    const ComplexObject::Pointer region = RegionFromPoints(points, glm::length(voxelSize) * normal);
    // The mesh is built and checked before the lock is taken, so readers do not wait for it and a
    // rejected outline creates no element.
    if (!region || region->GetVolume() == 0.0) return nullptr;
    const Color color = CurrentSettings.Read([](const CurrentDrawSettings& s) { return s.AreaOfInterestColor; });
    std::lock_guard hold(lock_);
    Element* element = Element::CreateCustom("QUV Region of Interest");
    if (!element) return nullptr;
    Element::AttachObject(element, region, Element::KindTool);
    elements_.push_back(element);
    // The empty answer list goes in under the same hold as the element, keeping both lists equal
    // in length and index.
    results_.emplace_back();
    element->SetColor(color);
    Element::SetVisible(element, {.left = true, .right = true, .emit = true});
    return element;
}

void AreaOfInterestList::Clear() {
    std::lock_guard hold(lock_);
    for (Element* element : elements_) Element::DetachObject(element);
    elements_.clear();
    results_.clear();
}

std::vector<Element*> AreaOfInterestList::GetElements() const {
    std::lock_guard hold(lock_);
    return elements_;
}

std::vector<std::vector<OverlapInfo>> AreaOfInterestList::GetResults() const {
    std::lock_guard hold(lock_);
    return results_;
}

void AreaOfInterestList::SetResults(std::int32_t uid, const std::vector<OverlapInfo>& results) {
    std::lock_guard hold(lock_);
    // The loop does not stop at the first match, and the double bound keeps the index inside both
    // lists.
    for (std::size_t i = 0; i < elements_.size() && i < results_.size(); ++i)
        if (elements_[i]->GetUid() == uid) results_[i] = results;
}
