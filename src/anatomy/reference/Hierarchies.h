#pragma once
// "Hierarchies.ykd": the anatomy hierarchy, read once per run into a tree
// of HierarchyNode whose root is then published. The load needs the element
// table loaded first: every node is linked to its element, which is created
// empty when the catalogue lacks it.
#include <mutex>

#include <Poco/BinaryReader.h>

#include "anatomy/reference/HierarchyNode.h"

// A hierarchy's state: the lock that serialises loads, the loaded-node
// table (owner of the nodes) and the published root behind its own lock.
struct HierarchyState {
    std::mutex loadLock;
    HierarchyNodeTable nodes;
    std::mutex rootLock;
    HierarchyNode* root = nullptr;
};

// Builds and publishes the tree unless a root is published already (then
// nothing is logged). Callable from any thread: a call during a load waits
// for it. A missing file, one without entries, and one that does not read
// soundly publish no root, so a later call tries again.
void LoadHierarchies();
// The same for a state of the caller's own.
void LoadHierarchies(HierarchyState& state);

// The published root; null while there is no hierarchy.
HierarchyNode* GetHierarchyRoot();
HierarchyNode* GetHierarchyRoot(HierarchyState& state);

// Clears the table and reads the entries: a key, then the node's uid, parent
// uid, element uid, order and name. Elements are not linked here.
void ReadHierarchyNodes(Poco::BinaryReader& reader, HierarchyNodeTable& table);
void ReadHierarchyNode(Poco::BinaryReader& reader, std::int32_t& key, HierarchyNode& node);
