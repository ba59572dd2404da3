/*
 * Keeps a named list of volumes and signals each addition; the name has its own lock, apart from
 * the list.
 */
#include "import/nifti/NiftiCollection.h"

NiftiCollection::~NiftiCollection() { ClearFiles(); }

void NiftiCollection::SetName(const String& newName) {
    std::lock_guard guard(nameLock);
    name = newName;
}

String NiftiCollection::GetName() const {
    std::lock_guard guard(nameLock);
    return name;
}

void NiftiCollection::AddFile(const NiftiFile::Pointer& file) {
    // Appended before the signal, so slots already find the file in the list.
    files.Append(file);
    FileAdded(file);
}

std::size_t NiftiCollection::GetFileCount() const { return files.Count(); }

std::vector<NiftiFile::Pointer> NiftiCollection::GetFiles() const { return files.Copy(); }

void NiftiCollection::ClearFiles() { files.Clear(); }
