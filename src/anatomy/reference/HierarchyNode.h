#pragma once
// One node of the anatomy hierarchy: a named entry standing for an element,
// with its children sorted by order. Nodes refer to each other by plain
// pointers; the loaded nodes are owned by the hierarchy's node table and
// never freed while the process runs. The forms that show the tree change
// its flags on their own threads without a lock, as they did before.
#include <climits>
#include <cstdint>
#include <map>
#include <memory>
#include <unordered_set>
#include <vector>

#include "foundation/text/Color.h"
#include "foundation/text/String.h"

class Element;
class HierarchyNode;

// Loaded nodes by the key of their entry, equal keys in file order.
using HierarchyNodeTable = std::multimap<std::int32_t, std::unique_ptr<HierarchyNode>>;

class HierarchyNode {
public:
    // The children array grows in steps of this many entries.
    static constexpr std::size_t ChildStep = 15;
    // A node this deep is not attached: every operation on the tree recurses
    // once per level, and a file is not trusted with the stack.
    static constexpr std::uint16_t MaxDepth = 1000;

    HierarchyNode() = default;
    HierarchyNode(std::int32_t uid, std::int32_t parentUid, std::int32_t elementUid, std::int32_t order,
                  const String& name);
    HierarchyNode(const HierarchyNode&) = delete;
    HierarchyNode& operator=(const HierarchyNode&) = delete;

    // Hangs the child below the node of this subtree whose uid is the
    // child's parent uid: this node first, then its children from the last
    // to the first. False when no node takes it, and for a child that hangs
    // in a tree already (a file naming a node twice would make a cycle) or
    // would sit deeper than MaxDepth.
    bool AttachChild(HierarchyNode* child);
    // The node of this subtree with the uid: this node, else the children
    // from the last to the first, first hit wins; null when none has it.
    HierarchyNode* Find(std::int32_t uid);
    // Marks the ancestors of matches as expanded (see the definition).
    bool MatchesFilter(std::int32_t code);
    void ExpandToDepth(int depth);
    void CollapseAll();
    void CollectExpanded(std::unordered_set<std::int32_t>& uids) const;
    void RestoreExpanded(const std::unordered_set<std::int32_t>& uids);
    // Element::SetVisible on this node's element with the values, and on
    // every descendant's element with emit false.
    void SetVisibleRecursive(bool setLeft, bool setRight, bool left, bool right, bool emit);
    void SetColorRecursive(const Color& color);
    // Element::Highlight without text and without signal on this node's
    // element and every descendant's.
    void HighlightRecursive();
    // The element of this node and of every descendant, first to last,
    // skipping nodes without one.
    std::vector<Element*> Elements();
    // Attaches every node of the table filed under this node's uid, in
    // table order, then does the same for each child. Nodes whose key names
    // no attached node stay outside the tree.
    void AttachLoadedChildren(const HierarchyNodeTable& table);
    // Sorts the children by order ascending, empty entries last, and then
    // each child's children. Ties keep no particular order.
    void SortChildren();

    std::int32_t uid = 0;
    std::int32_t parentUid = 0;
    // The element the node stands for; 0 means the node's own uid.
    std::int32_t elementUid = 0;
    std::int32_t order = 0;
    String name;
    std::uint8_t expanded = 0;
    std::uint16_t depth = 0;
    std::uint8_t hasChildren = 0;
    HierarchyNode* parent = nullptr;
    std::vector<HierarchyNode*> children;
    Element* element = nullptr;

private:
    // Calls visit with the element of this node and then of every
    // descendant, children first to last, skipping nodes without one.
    template <class Visit>
    void ForEachElement(Visit visit);
};
