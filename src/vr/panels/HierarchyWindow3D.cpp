/*
 * Sets a tree and a scroll bar side by side and lets them scroll together through one fraction,
 * which both reach by callbacks. Build has to run before ShowBodyArea, which returns without
 * effect while there is no tree. The root ids are read once, at construction.
 */
#include "vr/panels/HierarchyWindow3D.h"

#include <algorithm>
#include <string>

#include <glm/gtc/matrix_transform.hpp>

#include "foundation/files/File.h"
#include "gui/fonts/FontLibrary.h"
#include "info/hierarchy/HierarchyList.h"
#include "vr/panels/Hierarchy3D.h"
#include "vr/panels/Scroller3D.h"

namespace {

glm::mat4 Translation(float x, float y) { return glm::translate(glm::mat4(1.0f), glm::vec3(x, y, 0.001f)); }

}  // namespace

std::vector<std::int32_t> HierarchyWindow3D::ReadHierarchyIds() {
    const std::vector<std::uint8_t> bytes = ReadFileBytes(HierarchyListPath());
    // The leading 0 lets the area number serve as the index: a file listing 7 and 9 gives {0, 7,
    // 9}, and area 2 gets root 9.
    std::vector<std::int32_t> ids{0};
    for (const std::int32_t id : ReadHierarchyList(String(std::string(bytes.begin(), bytes.end())))) ids.push_back(id);
    return ids;
}

HierarchyWindow3D::HierarchyWindow3D(Control3D* parent, const glm::mat4& local, HierarchyState* forest)
    : Form3D(parent, local), ids_(ReadHierarchyIds()), forest_(forest) {}

void HierarchyWindow3D::Build() {
    const float h = Size.y;
    auto tree = Control3D::Make<Hierarchy3D>(this, Translation(-0.025f, 0.0f), forest_);
    tree->Size = glm::vec2(1.35f, h - 0.1f);
    tree->Color = glm::vec4(0.1f, 0.1f, 0.1f, 1.0f);
    tree->TextFont = FontLibrary::Instance()->GetFont("Verdana", 32, 4);
    // The callbacks hold a bare pointer to the window and must not run once it is gone.
    tree->SetScrollCallbacks([this] { return scrollFraction_.load(); },
                             [this](float fraction) { scrollFraction_ = std::clamp(fraction, 0.0f, 1.0f); });
    AddChild(tree);

    // The two panels meet without a gap: the tree, 1.35 wide around -0.025, ends at 0.65, and the
    // bar, 0.05 wide around 0.675, runs from there to 0.7.
    auto scroller = Control3D::Make<Scroller3D>(this, Translation(0.675f, 0.0f));
    scroller->Size = glm::vec2(0.05f, h - 0.1f);
    scroller->SetCallbacks([this] { return scrollFraction_.load(); },
                           [this](float fraction, float) { scrollFraction_ = fraction; });
    AddChild(scroller);
    {
        std::lock_guard<std::mutex> guard(partsLock_);
        tree_ = tree;
        scroller_ = std::move(scroller);
    }
    tree->Rebuild();
}

void HierarchyWindow3D::ShowBodyArea(std::int32_t n) {
    const std::shared_ptr<Hierarchy3D> tree = GetHierarchy();
    if (!tree) return;
    // An id no node has selects no root, so the tree lists nothing.
    const bool known = n >= 0 && std::size_t(n) < ids_.size();
    tree->SetHierarchy(known ? ids_[std::size_t(n)] : -1);
    // Reset before the rebuild, so that the new rows do not appear at the old list's scroll
    // position.
    scrollFraction_ = 0.0f;
    tree->Rebuild();
}

std::shared_ptr<Hierarchy3D> HierarchyWindow3D::GetHierarchy() const {
    std::lock_guard<std::mutex> guard(partsLock_);
    return tree_;
}

std::shared_ptr<Scroller3D> HierarchyWindow3D::GetScroller() const {
    std::lock_guard<std::mutex> guard(partsLock_);
    return scroller_;
}
