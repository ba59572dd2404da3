#pragma once
// The structure tree of the information form ("InfoList"): the structures
// of the body area being shown as an expandable tree, then, below a rule,
// the runtime objects, one branch per element group that holds a structure.
// Each visible node is one HierarchyItemControl row; the control keeps only
// node pointers and expansion state, the structures' visibility and
// highlight live in the element registry.
//
// Threads: the rows are built on the main thread only. Rebuild may be asked
// for on any thread (the mouse input thread after an expand, the VR input
// thread, the loading thread): it posts the render task
// "HierarchyControl::Rebuild" with replacement, so a burst of requests
// builds the rows once, at the next drain, and two builds never interleave
// over the one layout; after a build the information form (TheInfoForm)
// is laid out again, so its scroller measures the new rows. The nodes'
// expanded flags are changed and read under the expansion lock
// (NodeFlags.h). LoadHierarchy runs on the thread that calls the
// information form; DoUpdateCustomHierarchy is a render task. The lock
// guards the runtime-object tree, which the update replaces and the build
// reads.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include <boost/signals2/connection.hpp>

#include "gui/widgets/Panel.h"

class HierarchyNode;
class VerticalLayout;

namespace tinyxml2 {
class XMLElement;
}

// The runtime-object tree: the nodes it owns and its root "Runtime
// Objects". Rows keep the tree alive while they point into it.
struct CustomHierarchy {
    std::vector<std::unique_ptr<HierarchyNode>> nodes;
    HierarchyNode* root = nullptr;
};

class HierarchyControl : public Panel {
public:
    // The task names, as the render task queue lists them.
    static constexpr const char* RebuildTaskName = "HierarchyControl::Rebuild";
    static constexpr const char* CustomUpdateTaskName = "HierarchyControl::DoUpdateCustomHierarchy";
    static constexpr const char* LoadCaption = "Hierarchy Loading...";
    // The root and the first node uids of the runtime-object tree.
    static constexpr std::int32_t CustomRootUid = 1;
    static constexpr std::int32_t FirstCustomNodeUid = 100;

    // At top 0, left 0; connects the rebuild to HierarchyChanged and the
    // runtime-object update to the element groups' changes.
    HierarchyControl(String name, int widthValue, int heightValue);
    ~HierarchyControl() override;

    void OnMouseEnter() override;
    void OnMouseLeave() override;
    // After a build, the rows' height, so the information form's scroller
    // scrolls over all of them; before one, the height given.
    int GetHeight() override;
    // Never lower than the rows, so a scroller sees all of them.
    void SetBounds(int topValue, int leftValue, int widthValue, int heightValue) override;
    // With save, appends "HierarchyItems" with one "Item" (HUID) per
    // expanded node of the current tree; without, marks exactly the listed
    // nodes expanded and asks for a rebuild (also when the document has no
    // "HierarchyItems"). False without an element. The kind is not used.
    virtual bool SerializeExpanded(bool save, std::int32_t kind, tinyxml2::XMLElement* element);

    // Shows the tree of body area n (see the definition for the steps).
    void LoadHierarchy(std::int32_t n);
    // Hides every structure of the current tree and collapses it to its root.
    void Reset();
    // Hides every structure of the current tree; the expansion stays.
    void HideStructures();
    // Asks for the rows to be made anew on the main thread (see above).
    void Rebuild();
    // The render task of the runtime-object tree: rebuilt from the element
    // groups, then a rebuild. Main thread.
    void DoUpdateCustomHierarchy();
    // Appends the rows of the node's subtree; the base itself gets none.
    // Main thread, from the build.
    void AddItems(HierarchyNode* base, HierarchyNode* node);

    // The root of the body area shown; null until a load found one.
    HierarchyNode* GetCurrentRoot() const { return currentRoot_; }
    // Shows a tree the caller keeps alive, without a load (the information
    // form's own trees, tests); the rows follow at the next rebuild.
    void SetCurrentRoot(HierarchyNode* root) { currentRoot_ = root; }
    // The runtime-object tree; empty until first built.
    std::shared_ptr<const CustomHierarchy> GetCustomHierarchy() const;
    // The body-area list of the last load that read it: entry 0 (0) first.
    std::vector<std::int32_t> GetBodyAreaList() const;
    // The rows of the last build, the layouts and spacers between them
    // left out, in order. Main thread.
    std::vector<std::shared_ptr<Control>> GetRows() const;
    // How many builds ran (a test sees that a burst built once).
    std::uint64_t GetBuildCount() const { return builds_; }

private:
    // The build itself, on the main thread.
    void BuildRows();
    // The message box with the load caption.
    static void ShowLoadMessage(const char* text);
    void ApplyTumorMode();
    // Appends the rows of a subtree that the owner keeps alive.
    void AddItemsOwned(HierarchyNode* base, HierarchyNode* node, const std::shared_ptr<const void>& owner);

    std::shared_ptr<VerticalLayout> itemLayout_;
    mutable std::mutex listLock_;
    std::vector<std::int32_t> bodyAreas_;  // under listLock_
    mutable std::mutex lock_;
    std::shared_ptr<CustomHierarchy> customRoot_;  // under lock_
    std::atomic<HierarchyNode*> currentRoot_{nullptr};
    std::vector<std::shared_ptr<Control>> rows_;  // main thread
    std::atomic<std::uint64_t> builds_{0};
    std::atomic<int> rowsHeight_{-1};  // -1 until the first build
    boost::signals2::scoped_connection changedConnection_;
    boost::signals2::scoped_connection groupConnection_;
};
