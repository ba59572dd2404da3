/*
 * Forwards list work to the child list; an addition alone raises a signal.
 */
#include "import/nifti/NiftiDirectory.h"

NiftiDirectory::~NiftiDirectory() { ClearCollections(); }

void NiftiDirectory::AddCollection(const NiftiCollection::Pointer& collection) {
    collections.Append(collection);
    // Raised after the append, so a slot reading the list finds the collection.
    CollectionAdded(collection);
}

std::size_t NiftiDirectory::GetCollectionCount() const { return collections.Count(); }

std::vector<NiftiCollection::Pointer> NiftiDirectory::GetCollections() const { return collections.Copy(); }

void NiftiDirectory::ClearCollections() { collections.Clear(); }
