#pragma once
// The areas of interest of one body area: the region elements in the order
// they were made and, at the same index, the overlap answers cached for
// each (empty until the first area query fills it). The tools read the
// list from their own tasks while the mouse handlers add to it, so both
// lists change and are read only under the lock.
#include <glm/vec3.hpp>

#include <cstdint>
#include <mutex>
#include <vector>

#include "volume/elements/OverlapInfo.h"

class Element;

class AreaOfInterestList {
public:
    // The region over the outline (template space), extruded along the
    // normal by |voxel size| (RegionFromPoints with q = |voxel size| *
    // normal), becomes a new custom element "QUV Region of Interest" with
    // the mesh (kind tool) in the draw setting AreaOfInterestColor, shown
    // with the signal, appended with an empty answer list. Null, and nothing
    // added, when there is no region or its volume is 0.
    Element* Add(const std::vector<glm::dvec3>& points, const glm::dvec3& normal, const glm::dvec3& voxelSize);
    // Detaches every area's mesh and empties both lists. The elements stay
    // in the registry.
    void Clear();
    // Copies, each taken under the lock.
    std::vector<Element*> GetElements() const;
    std::vector<std::vector<OverlapInfo>> GetResults() const;
    // The answers of every area whose element has this uid.
    void SetResults(std::int32_t uid, const std::vector<OverlapInfo>& results);

private:
    mutable std::mutex lock_;
    std::vector<Element*> elements_;
    std::vector<std::vector<OverlapInfo>> results_;
};
