#pragma once
// The volumes found below one scanned folder, in the order they were added.
// The list is copied under the lock and walked without it; an addition is
// announced on the adding thread after the lock is released, so slots may
// read the collection.
#include <boost/signals2/signal.hpp>
#include <cstddef>
#include <memory>
#include <mutex>
#include <vector>

#include "foundation/text/String.h"
#include "import/nifti/NiftiFile.h"
#include "import/tree/DicomChildList.h"

class NiftiCollection : public std::enable_shared_from_this<NiftiCollection> {
public:
    using Pointer = std::shared_ptr<NiftiCollection>;

    NiftiCollection() = default;
    ~NiftiCollection();
    NiftiCollection(const NiftiCollection&) = delete;
    NiftiCollection& operator=(const NiftiCollection&) = delete;

    // The scanned folder, as the user chose it.
    void SetName(const String& name);
    String GetName() const;

    void AddFile(const NiftiFile::Pointer& file);
    std::size_t GetFileCount() const;
    std::vector<NiftiFile::Pointer> GetFiles() const;
    // Empties the list; no signal.
    void ClearFiles();

    boost::signals2::signal<void(NiftiFile::Pointer)> FileAdded;

private:
    mutable std::recursive_mutex nameLock;
    String name;
    DicomChildList<NiftiFile> files;
};
