/*
 * Fills and walks the process-wide element registry and derives the mesh list from it. Records
 * enter while the caller holds the registry lock. RebuildMeshList walks a copied vector of raw
 * pointers, so that lock is already released when elements are inspected, and the mesh list has
 * its own lock.
 */
#include "volume/elements/ElementTable.h"

#include "volume/elements/Element.h"
#include "volume/elements/ElementProcessState.h"

namespace elementtable {

std::unique_lock<std::mutex> LockRegistry() { return std::unique_lock(ElementState().registryLock); }

void EnterLocked(std::int32_t key, std::unique_ptr<Element> record) {
    if (!record) return;
    // Indexing creates the slot for an unknown key, so the null test must come first: otherwise
    // ElementsLocked would hand out a null pointer.
    std::unique_ptr<Element>& slot = ElementState().registry[key];
    if (slot) {
        slot->TakeTableFields(*record);
    } else {
        slot = std::move(record);
    }
}

std::vector<Element*> ElementsLocked() {
    std::vector<Element*> elements;
    elements.reserve(ElementState().registry.size());
    for (const auto& [uid, element] : ElementState().registry) elements.push_back(element.get());
    return elements;
}

std::vector<Element*> Elements() {
    auto guard = LockRegistry();
    return ElementsLocked();
}

void RebuildMeshList() {
    std::vector<Element*> withMesh;
    for (Element* element : Elements()) {
        if (element->GetObject()) withMesh.push_back(element);
    }
    ElementProcessState& state = ElementState();
    std::lock_guard guard(state.meshListLock);
    state.meshList = std::move(withMesh);
}

void ClearMeshList() {
    ElementProcessState& state = ElementState();
    std::lock_guard guard(state.meshListLock);
    state.meshList.clear();
}

}  // namespace elementtable

// Fields not listed here, such as shownLeft and shownRight, keep the live element's values.
void Element::TakeTableFields(const Element& record) {
    parentUid = record.parentUid;
    tag = record.tag;
    SetColor(record.GetColor());
    tableColor = record.tableColor.load();
    searchable = record.searchable;
    name = record.name;
    searchTerm = record.searchTerm;
    synonyms = record.synonyms;
}
