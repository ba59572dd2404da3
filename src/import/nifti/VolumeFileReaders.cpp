#include "import/nifti/VolumeFileReaders.h"

#include <itkImage.h>
#include <itkImageFileReader.h>
#include <itkMetaImageIO.h>
#include <itkNiftiImageIO.h>
#include <itkNrrdImageIO.h>
#include <metaImage.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "foundation/logging/Log.h"
#include "foundation/paths/NativePath.h"
#include "import/nifti/MetaImageHeaderCheck.h"
#include "import/nifti/VolumeDataCapacity.h"

namespace {

using Image = NiftiFile::ImageType;
using Reader = itk::ImageFileReader<Image>;
using CapacityOf = std::function<VolumeDataCapacity(const std::string& nativePath, itk::ImageIOBase& io)>;

std::uintmax_t ClaimedVoxelBytes(const itk::ImageIOBase& io) {
    std::vector<std::uintmax_t> dimensions;
    for (unsigned axis = 0; axis < io.GetNumberOfDimensions(); ++axis) dimensions.push_back(io.GetDimensions(axis));
    return VoxelBytes(dimensions.data(), unsigned(dimensions.size()), io.GetNumberOfComponents(),
                      io.GetComponentSize());
}

// Whether the file's data can hold what its header claims; logs a refusal.
// A missing data file is left to the reader, which fails on it silently.
bool DataHoldsClaim(const String& path, const std::string& native, itk::ImageIOBase& io, const CapacityOf& capacityOf) {
    const VolumeDataCapacity capacity = capacityOf(native, io);
    if (capacity.kind == VolumeDataCapacity::Kind::Missing) return false;
    if (capacity.kind == VolumeDataCapacity::Kind::Unknown) {
        Log("Refusing volume file: " + path + " (its data is split over several files)");
        return false;
    }
    const std::uintmax_t claimed = ClaimedVoxelBytes(io);
    if (claimed <= capacity.bytes) return true;
    Log("Refusing volume file: " + path + " needs " + String(static_cast<unsigned long long>(claimed)) +
        " bytes, its data holds at most " + String(static_cast<unsigned long long>(capacity.bytes)));
    return false;
}

NiftiFile::Pointer ReadVolumeFile(const String& path, itk::ImageIOBase::Pointer io, const CapacityOf& capacityOf,
                                  bool (*isSafeHeader)(const std::string& nativePath) = nullptr) {
    try {
        const std::string native = ToNativePath(path);
        if (isSafeHeader && !isSafeHeader(native)) return nullptr;
        const Reader::Pointer reader = Reader::New();
        reader->SetImageIO(io);
        reader->SetFileName(native);
        // The header alone first: its sizes are checked before the reader
        // allocates for them.
        reader->UpdateOutputInformation();
        if (!DataHoldsClaim(path, native, *io, capacityOf)) return nullptr;
        reader->Update();
        const Image::Pointer image = reader->GetOutput();
        if (!image) return nullptr;
        image->DisconnectPipeline();
        auto file = std::make_shared<NiftiFile>();
        file->SetName(path);
        file->SetImage(image);
        return file;
    } catch (...) {
        // Missing files, foreign formats and damaged data are all "none".
        return nullptr;
    }
}

}  // namespace

NiftiFile::Pointer ReadNiftiImage(const String& path) {
    return ReadVolumeFile(path, itk::NiftiImageIO::New(),
                          [](const std::string& native, itk::ImageIOBase&) { return NiftiDataCapacity(native); });
}

NiftiFile::Pointer ReadMetaImage(const String& path) {
    // MetaIO overflows its buffers on what is not a short text header.
    return ReadVolumeFile(
        path, itk::MetaImageIO::New(),
        [](const std::string& native, itk::ImageIOBase& io) {
            MetaImage* meta = static_cast<itk::MetaImageIO&>(io).GetMetaImagePointer();
            return MetaImageDataCapacity(native, meta->ElementDataFileName(), meta->CompressedData());
        },
        &IsSafeMetaImageHeaderFile);
}

NiftiFile::Pointer ReadNrrdImage(const String& path) {
    return ReadVolumeFile(path, itk::NrrdImageIO::New(),
                          [](const std::string& native, itk::ImageIOBase&) { return NrrdDataCapacity(native); });
}
