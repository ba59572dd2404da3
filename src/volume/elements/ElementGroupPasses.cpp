// The drawing passes of an element group: the cross sections of a slice
// view with the view cache, and the solids of the 3D view.
#include <GL/glew.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "gl/textures/FrameBufferObject.h"
#include "gl/window/GLState.h"
#include "volume/elements/Element.h"
#include "volume/elements/ElementDrawState.h"
#include "volume/elements/ElementGroup.h"

namespace {

// A member with the parent uid it is filed under.
struct Member {
    std::int32_t parentUid;
    Element* element;
};

// The members in map order, each list from first to last.
std::vector<Member> MembersInOrder(const ElementGroup::MemberMap& members) {
    std::vector<Member> list;
    for (const auto& [parent, elements] : members) {
        for (Element* element : elements) list.push_back({parent, element});
    }
    return list;
}

// The mesh lock and mesh arrays for the length of a pass; released also
// when a draw throws.
class LockedMeshes {
public:
    LockedMeshes() { Element::LockMeshes(); }
    ~LockedMeshes() { Element::UnlockMeshes(); }
    LockedMeshes(const LockedMeshes&) = delete;
    LockedMeshes& operator=(const LockedMeshes&) = delete;
};

bool SameView(const ElementGroup::ViewRecord& record, const ElementDrawState& state) {
    // Exact equality on purpose: any change of plane or matrix is a new view.
    return record.valid && record.planePosition == state.planePosition && record.planeNormal == state.planeNormal &&
           record.modelMatrix == state.modelMatrix;
}

}  // namespace

void ElementGroup::CreateElementFBO() { Element::CreateElementFBO(); }

void ElementGroup::DrawHighlighted(ElementGroup* group, const std::shared_ptr<FrameBufferObject>& view) {
    if (!group || !view) return;
    GL::AttribGuard attributes(GL_ALL_ATTRIB_BITS);
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glEnable(GL_BLEND);
    {
        LockedMeshes locked;
        if (Element* root = group->GetRootElement()) root->CallDraw(view);

        const std::int32_t key = std::int32_t(view->id);
        const ElementDrawState state = elementdrawing::GetDrawState();
        std::uint64_t clears = 0;
        ViewRecord record = group->CopyViewRecord(key, clears);
        if (SameView(record, state)) {
            for (const auto& [samples, element] : record.visible) element->CallDraw(view);
        } else {
            record.planePosition = state.planePosition;
            record.planeNormal = state.planeNormal;
            record.modelMatrix = state.modelMatrix;
            record.visible.clear();
            const bool wireframe = elementdrawing::IsWireframe();
            const std::int32_t wireframeParent = elementdrawing::WireframeParentUid();
            std::vector<Member> drawn;
            for (const Member& member : MembersInOrder(group->GetElements())) {
                Element& element = *member.element;
                if (element.shownLeft || element.shownRight || element.highlighted ||
                    (wireframe && member.parentUid == wireframeParent)) {
                    element.CallDraw(view);
                    drawn.push_back(member);
                }
            }
            // Read only once every draw is queued: a result waited for
            // between draws would stall the pipeline per element.
            std::vector<std::pair<std::int32_t, std::pair<std::uint32_t, Element*>>> visible;
            for (const Member& member : drawn) {
                const std::uint32_t samples = member.element->GetSamplesPassed();
                if (samples != 0) visible.push_back({member.parentUid, {samples, member.element}});
            }
            std::stable_sort(visible.begin(), visible.end(), [](const auto& a, const auto& b) {
                if (a.first != b.first) return a.first < b.first;
                return a.second.first > b.second.first;
            });
            for (const auto& entry : visible) record.visible.push_back(entry.second);
            record.valid = true;
            group->StoreViewRecordUnlessCleared(key, std::move(record), clears);
        }
        FrameBufferObject::BindDefault();
    }
}

void ElementGroup::UpdateElements(ElementGroup* group) {
    if (!group) return;
    LockedMeshes locked;
    if (Element* root = group->GetRootElement()) root->CallUpdate();
    for (const Member& member : MembersInOrder(group->GetElements())) member.element->CallUpdate();
}
