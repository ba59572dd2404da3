/*
 * Builds and walks the anatomy tree by recursion from whichever node is called. Loading attaches
 * nodes from the top down, which gives each its parent and depth, and then sorts the children; the
 * other operations run over the finished tree. Searches and flag walks take the children from last
 * to first, element walks from first to last.
 */
#include "anatomy/reference/HierarchyNode.h"

#include <algorithm>

#include "volume/elements/Element.h"

HierarchyNode::HierarchyNode(std::int32_t uid, std::int32_t parentUid, std::int32_t elementUid, std::int32_t order,
                             const String& name)
    : uid(uid), parentUid(parentUid), elementUid(elementUid), order(order), name(name) {}

bool HierarchyNode::AttachChild(HierarchyNode* child) {
    if (!child || child == this || child->parent) return false;
    if (uid == child->parentUid) {
        if (depth >= MaxDepth) return false;
        // A root has no parent and so passes the first test; this walk keeps it from being hung
        // below its own descendant.
        for (const HierarchyNode* above = parent; above; above = above->parent)
            if (above == child) return false;
        // Only the child's own depth is set, not that of nodes already below it, so parents must
        // be attached before their children.
        child->depth = static_cast<std::uint16_t>(depth + 1);
        child->parent = this;
        // Rounds up to a multiple of 15: with 0 to 14 children there is room for 15, and the 16th
        // child makes room for 30.
        const std::size_t wanted = (children.size() / ChildStep + 1) * ChildStep;
        if (children.capacity() < wanted) children.reserve(wanted);
        children.push_back(child);
        hasChildren = 1;
        return true;
    }
    for (auto it = children.rbegin(); it != children.rend(); ++it)
        if (*it && (*it)->AttachChild(child)) return true;
    return false;
}

HierarchyNode* HierarchyNode::Find(std::int32_t wanted) {
    if (uid == wanted) return this;
    for (auto it = children.rbegin(); it != children.rend(); ++it)
        if (*it)
            if (HierarchyNode* found = (*it)->Find(wanted)) return found;
    return nullptr;
}

// A positive code looks for that elementUid, a negative one for an element shown on either side,
// and 0 matches every node. Starting from cleared flags, if only a grandchild has elementUid 7,
// code 7 sets expanded on its parent and on this node, while the grandchild's own flag stays as it
// was. INT_MIN acts as a negative code that first clears the flag of each node it visits.
bool HierarchyNode::MatchesFilter(std::int32_t code) {
    if (code > 0 && code == elementUid) return true;
    if (code == INT_MIN) expanded = 0;
    // A flag left set by an earlier call ends the visit after the last child.
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        if (*it && (*it)->MatchesFilter(code)) expanded = 1;
        if (expanded) return true;
    }
    if (code < 0) return expanded || (element && (element->shownLeft || element->shownRight));
    if (code == 0) return true;
    return expanded != 0;
}

// With wanted 1, nodes at depth 0 and 1 are expanded; deeper ones keep their flags.
void HierarchyNode::ExpandToDepth(int wanted) {
    if (wanted < depth) return;
    expanded = 1;
    for (auto it = children.rbegin(); it != children.rend(); ++it)
        if (*it) (*it)->ExpandToDepth(wanted);
}

void HierarchyNode::CollapseAll() {
    expanded = 0;
    for (auto it = children.rbegin(); it != children.rend(); ++it)
        if (*it) (*it)->CollapseAll();
}

void HierarchyNode::CollectExpanded(std::unordered_set<std::int32_t>& uids) const {
    if (expanded) uids.insert(uid);
    for (auto it = children.rbegin(); it != children.rend(); ++it)
        if (*it) (*it)->CollectExpanded(uids);
}

void HierarchyNode::RestoreExpanded(const std::unordered_set<std::int32_t>& uids) {
    // A node missing from the set is collapsed, and nodes with the same uid get the same answer.
    expanded = uids.count(uid) != 0 ? 1 : 0;
    for (auto it = children.rbegin(); it != children.rend(); ++it)
        if (*it) (*it)->RestoreExpanded(uids);
}

void HierarchyNode::AttachLoadedChildren(const HierarchyNodeTable& table) {
    const auto [first, last] = table.equal_range(uid);
    // The key only picks the candidates; AttachChild places each by its parentUid, which may name
    // a node further down.
    for (auto it = first; it != last; ++it) AttachChild(it->second.get());
    // By index: a child attached below a grandchild is visited there.
    for (std::size_t i = 0; i < children.size(); ++i)
        if (children[i]) children[i]->AttachLoadedChildren(table);
}

template <class Visit>
void HierarchyNode::ForEachElement(Visit visit) {
    if (element) visit(element);
    for (HierarchyNode* child : children)
        if (child) child->ForEachElement(visit);
}

void HierarchyNode::SetVisibleRecursive(bool setLeft, bool setRight, bool left, bool right, bool emit) {
    Element::VisibilityChange change;
    if (setLeft) change.left = left;
    if (setRight) change.right = right;
    change.emit = emit;
    if (element) Element::SetVisible(element, change);
    // The caller's emit counts for this node's element only, so the walk starts at the children
    // and leaves that element out.
    change.emit = false;
    for (HierarchyNode* child : children)
        if (child) child->ForEachElement([&change](Element* e) { Element::SetVisible(e, change); });
}

void HierarchyNode::SetColorRecursive(const Color& color) {
    ForEachElement([&color](Element* e) { e->SetColor(color); });
}

void HierarchyNode::HighlightRecursive() {
    ForEachElement([](Element* e) { Element::Highlight(e, false, false); });
}

// An element that two nodes stand for is listed twice.
std::vector<Element*> HierarchyNode::Elements() {
    std::vector<Element*> elements;
    ForEachElement([&elements](Element* e) { elements.push_back(e); });
    return elements;
}

void HierarchyNode::SortChildren() {
    std::sort(children.begin(), children.end(), [](const HierarchyNode* a, const HierarchyNode* b) {
        if (!a || !b) return a && !b;  // empty entries after every node
        return a->order < b->order;
    });
    for (HierarchyNode* child : children)
        if (child) child->SortChildren();
}
