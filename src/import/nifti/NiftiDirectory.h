#pragma once
// The collections of the NIfTI tab, one per scanned folder, in the order they
// were added. Like a collection, the list is copied under its lock and an
// addition is announced on the adding thread once the lock is released.
#include <boost/signals2/signal.hpp>
#include <cstddef>
#include <memory>
#include <vector>

#include "import/nifti/NiftiCollection.h"
#include "import/tree/DicomChildList.h"

class NiftiDirectory : public std::enable_shared_from_this<NiftiDirectory> {
public:
    using Pointer = std::shared_ptr<NiftiDirectory>;

    NiftiDirectory() = default;
    ~NiftiDirectory();
    NiftiDirectory(const NiftiDirectory&) = delete;
    NiftiDirectory& operator=(const NiftiDirectory&) = delete;

    void AddCollection(const NiftiCollection::Pointer& collection);
    std::size_t GetCollectionCount() const;
    std::vector<NiftiCollection::Pointer> GetCollections() const;
    // Empties the list; no signal.
    void ClearCollections();

    boost::signals2::signal<void(NiftiCollection::Pointer)> CollectionAdded;

private:
    DicomChildList<NiftiCollection> collections;
};
