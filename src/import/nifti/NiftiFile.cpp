/*
 * Keeps a name and an image reference under one lock; separate getter calls may still straddle a
 * change.
 */
#include "import/nifti/NiftiFile.h"

#include <itkImage.h>

#include <utility>

struct NiftiFile::ImageReference {
    ImagePointer image;
};

// Allocated once and never replaced, so the other methods dereference it unchecked.
NiftiFile::NiftiFile() : image(std::make_unique<ImageReference>()) {}

NiftiFile::~NiftiFile() { Clear(); }

void NiftiFile::SetName(const String& newName) {
    std::lock_guard guard(lock);
    name = newName;
}

String NiftiFile::GetName() const {
    std::lock_guard guard(lock);
    return name;
}

void NiftiFile::SetImage(const ImagePointer& newImage) {
    // The old volume, which may be large, is released after the lock.
    ImagePointer old;
    // Declared after `old`, so it is destroyed first and unlocks before the old reference drops.
    std::lock_guard guard(lock);
    old = std::exchange(image->image, newImage);
}

NiftiFile::ImagePointer NiftiFile::GetImage() const {
    std::lock_guard guard(lock);
    return image->image;
}

void NiftiFile::Clear() {
    ImagePointer old;
    std::lock_guard guard(lock);
    name.clear();
    old = std::exchange(image->image, nullptr);
}
