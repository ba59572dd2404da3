/*
 * Reads the hierarchy file into a local node table, links each node to its element, joins the
 * nodes into one tree and publishes its root. The shared state changes only in the publish step,
 * after the file has closed soundly. The load lock is held throughout, the root lock only for
 * reading or writing the pointer, so readers of the root do not wait for the file.
 */
#include "anatomy/reference/Hierarchies.h"

#include <utility>

#include "anatomy/reference/ReferenceDataFile.h"
#include "anatomy/reference/ReferenceKeyMaterial.h"
#include "anatomy/reference/ReferenceRecords.h"
#include "volume/elements/Element.h"

namespace {

HierarchyState& TheState() {
    static HierarchyState* const state = new HierarchyState();
    return *state;
}

// Each node stands for its element, or for the element of its own uid when
// it names none; the catalogue's colour becomes the element's table colour.
void LinkElements(HierarchyNodeTable& table) {
    // Every table entry is linked, also one that stays outside the tree. With uid 12, an
    // elementUid of 0 gives element 12 and an elementUid of 7 gives element 7.
    for (auto& [key, node] : table) {
        node->element = Element::FindOrCreate(node->elementUid != 0 ? node->elementUid : node->uid);
        if (node->element) node->element->SetTableColor(node->element->GetColor());
    }
}

// Builds the tree from the table's first entry; null for an empty table.
HierarchyNode* BuildTree(const HierarchyNodeTable& table) {
    if (table.empty()) return nullptr;
    // The table is sorted by key, so the root is the entry with the lowest key, the first read
    // among equals.
    HierarchyNode* root = table.begin()->second.get();
    root->AttachLoadedChildren(table);
    root->SortChildren();
    return root;
}

}  // namespace

void ReadHierarchyNode(Poco::BinaryReader& reader, std::int32_t& key, HierarchyNode& node) {
    ReadInt32(reader, key);
    ReadInt32(reader, node.uid);
    ReadInt32(reader, node.parentUid);
    ReadInt32(reader, node.elementUid);
    ReadInt32(reader, node.order);
    ReadReferenceText(reader, node.name);
}

void ReadHierarchyNodes(Poco::BinaryReader& reader, HierarchyNodeTable& table) {
    table.clear();
    ReadSection(reader, [&] {
        std::int32_t key = 0;
        auto node = std::make_unique<HierarchyNode>();
        ReadHierarchyNode(reader, key, *node);
        table.emplace(key, std::move(node));
    });
}

HierarchyNode* GetHierarchyRoot(HierarchyState& state) {
    std::lock_guard<std::mutex> hold(state.rootLock);
    return state.root;
}

HierarchyNode* GetHierarchyRoot() { return GetHierarchyRoot(TheState()); }

void LoadHierarchies(HierarchyState& state) {
    std::lock_guard<std::mutex> hold(state.loadLock);
    // Tested under the load lock, so a call that waited for another load finds its root and
    // returns.
    if (GetHierarchyRoot(state)) return;
    HierarchyNodeTable read;
    LoadReferenceFile(
        HierarchiesPath(), {HierarchiesPassPhrase(), HierarchiesSalt()},
        [&](Poco::BinaryReader& reader) { ReadHierarchyNodes(reader, read); },
        [&] {
            LinkElements(read);
            HierarchyNode* root = BuildTree(read);
            // The swap moves only the owning pointers; the nodes stay where they are, so root
            // remains valid.
            state.nodes.swap(read);
            std::lock_guard<std::mutex> holdRoot(state.rootLock);
            state.root = root;
        });
}

void LoadHierarchies() { LoadHierarchies(TheState()); }
