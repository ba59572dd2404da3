// The overlap test of one structure with a tool mesh, which the groups'
// overlap query runs for every member on its pool.
#include <vtkBoundingBox.h>

#include <atomic>

#include "volume/elements/Element.h"
#include "volume/elements/OverlapInfo.h"
#include "volume/elements/StructureReportTables.h"

namespace {

// The mark of a phrase whose report names the side of the body.
const char* const SidedMark = "%LeftRightUpDownSideways";

std::atomic<std::uint64_t> classifications{0};

std::int32_t SidesCode(const ComplexObject::OverlapSides& sides) {
    if (sides.negativeSide && sides.positiveSide) return 3;
    if (sides.negativeSide) return 1;
    if (sides.positiveSide) return 2;
    return 0;
}

}  // namespace

OverlapInfo Element::ClassifyOverlap(Element* element, const ComplexObject::Pointer& tool,
                                     const glm::dvec4& plane, bool* skippedByBox) {
    if (skippedByBox) *skippedByBox = false;
    if (!element || !tool) return {};
    std::optional<StructurePhrase> phrase = FindStructurePhrase(element->GetUid());
    if (!phrase) return {};
    const ComplexObject::Pointer mesh = GetWorkingObjectLocked(element);
    if (!mesh) return {};
    ++classifications;

    vtkBoundingBox toolBounds = tool->GetBounds();
    if (!toolBounds.Intersects(mesh->GetBounds())) {
        if (skippedByBox) *skippedByBox = true;
        return {};
    }
    OverlapInfo info;
    info.element = element;
    const bool sided = phrase->phrase.Find(SidedMark) != String::npos;
    info.phrase = std::move(phrase);
    if (sided)
        info.sides = SidesCode(mesh->ClassifyOverlap(tool, plane));
    else
        info.sides = mesh->Intersects(tool) ? 3 : 0;
    return info;
}

std::uint64_t Element::GetOverlapClassificationCount() { return classifications.load(); }
