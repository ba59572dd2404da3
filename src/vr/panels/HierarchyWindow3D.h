#pragma once
// The window of the 3D hierarchy tree: the tree beside its scroll bar, the
// scroll fraction they share, and which hierarchy root belongs to which body
// area (read from "Hierarchies.dat" when the window is made).
//
// The fraction is an atomic: the tree's handler and the bar write it on
// the VR input thread, a body-area start on its own thread, and the
// drawing reads it.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "vr/panels/Form3D.h"

class Hierarchy3D;
class Scroller3D;
struct HierarchyState;

class HierarchyWindow3D : public Form3D {
public:
    // Reads the hierarchy ids. The tree is built on `forest` when given,
    // else on the process's hierarchy.
    HierarchyWindow3D(Control3D* parent, const glm::mat4& local, HierarchyState* forest = nullptr);

    // Makes and attaches the tree and the scroll bar, sized from the
    // window's height, then lays the tree out. Call once, after sizing.
    void Build();
    // Lists the hierarchy of body area n from the top; a number with no
    // hierarchy id leaves the tree empty. Any thread.
    void ShowBodyArea(std::int32_t n);

    // Entry 0 is 0; entry n is the hierarchy root id of body area n.
    const std::vector<std::int32_t>& GetHierarchyIds() const { return ids_; }
    float GetScrollFraction() const { return scrollFraction_.load(); }
    // Empty until Build.
    std::shared_ptr<Hierarchy3D> GetHierarchy() const;
    std::shared_ptr<Scroller3D> GetScroller() const;

    // {0} followed by the numbers of the hierarchy list file (none when
    // the file is missing).
    static std::vector<std::int32_t> ReadHierarchyIds();

private:
    const std::vector<std::int32_t> ids_;
    HierarchyState* const forest_;
    std::atomic<float> scrollFraction_{0.0f};

    mutable std::mutex partsLock_;
    std::shared_ptr<Hierarchy3D> tree_;
    std::shared_ptr<Scroller3D> scroller_;
};
