#pragma once
// One volume read whole from a NIfTI, MetaImage or NRRD file: the name it is
// listed under and its float image. Name and image are exchanged under the
// file's lock; the image's voxels are not locked and are only read once the
// reader has filled them.
#include <memory>
#include <mutex>

#include "foundation/text/String.h"

namespace itk {
template <typename TPixel, unsigned int VImageDimension>
class Image;
template <typename TObjectType>
class SmartPointer;
}  // namespace itk

class NiftiFile : public std::enable_shared_from_this<NiftiFile> {
public:
    using Pointer = std::shared_ptr<NiftiFile>;
    using ImageType = itk::Image<float, 3>;
    using ImagePointer = itk::SmartPointer<ImageType>;

    NiftiFile();
    ~NiftiFile();
    NiftiFile(const NiftiFile&) = delete;
    NiftiFile& operator=(const NiftiFile&) = delete;

    void SetName(const String& name);
    String GetName() const;

    // Takes a reference to `image` and releases the old one; an empty
    // pointer clears the image.
    void SetImage(const ImagePointer& image);
    // A new reference to the image; empty once cleared.
    ImagePointer GetImage() const;

    // Empties the name and releases the image.
    void Clear();

private:
    // The image reference lives in the .cpp file, so this header stays free
    // of ITK's templates.
    struct ImageReference;

    mutable std::recursive_mutex lock;
    String name;
    std::unique_ptr<ImageReference> image;
};
