#include "import/nifti/VolumeFileReaders.h"

#include <itkImage.h>
#include <itkImageFileReader.h>
#include <itkMetaImageIO.h>
#include <itkNiftiImageIO.h>
#include <itkNrrdImageIO.h>
#include <metaImage.h>

#include <cmath>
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
using CapacityOf =
    std::function<VolumeDataCapacity(const std::string& nativePath, itk::ImageIOBase& io, std::uintmax_t needed)>;

std::uintmax_t ClaimedVoxelBytes(const itk::ImageIOBase& io) {
    std::vector<std::uintmax_t> dimensions;
    for (unsigned axis = 0; axis < io.GetNumberOfDimensions(); ++axis) dimensions.push_back(io.GetDimensions(axis));
    return VoxelBytes(dimensions.data(), unsigned(dimensions.size()), io.GetNumberOfComponents(),
                      io.GetComponentSize());
}

// Whether the file's data holds what its header claims; logs a refusal.
// A missing data file is left to the reader, which fails on it silently.
bool DataHoldsClaim(const String& path, const std::string& native, itk::ImageIOBase& io, const CapacityOf& capacityOf) {
    const std::uintmax_t reported = ClaimedVoxelBytes(io);
    const VolumeDataCapacity capacity = capacityOf(native, io, reported);
    const std::uintmax_t claimed = capacity.needed.value_or(reported);
    switch (capacity.kind) {
    case VolumeDataCapacity::Kind::Missing:
        return false;
    case VolumeDataCapacity::Kind::Unknown:
        Log("Refusing volume file: " + path + " (its data is split over several files)");
        return false;
    case VolumeDataCapacity::Kind::Damaged:
        Log("Refusing volume file: " + path + " (its compressed data is cut short or damaged after " +
            String(static_cast<unsigned long long>(capacity.bytes)) + " bytes)");
        return false;
    case VolumeDataCapacity::Kind::Bytes:
        break;
    }
    if (claimed <= capacity.bytes) return true;
    Log("Refusing volume file: " + path + " needs " + String(static_cast<unsigned long long>(claimed)) +
        " bytes, its data holds at most " + String(static_cast<unsigned long long>(capacity.bytes)));
    return false;
}

// The reader gives a volume taken from a file of more than three dimensions
// (a NIfTI time series) the identity direction, though the file's first
// three axes have theirs as in a 3D file: without this the volume is
// mirrored against a 3D file of the same data.
void KeepSpatialDirection(Image& image, const itk::ImageIOBase& io) {
    if (io.GetNumberOfDimensions() <= 3) return;
    Image::DirectionType direction;
    for (unsigned axis = 0; axis < 3; ++axis) {
        const std::vector<double> cosines = io.GetDirection(axis);
        for (unsigned row = 0; row < 3; ++row) direction[row][axis] = cosines[row];
    }
    // A time axis never mixes with space in these formats; should a file's
    // axes do so, its spatial block may be singular, and the reader's
    // identity stands.
    const auto& d = direction;
    const double determinant = d[0][0] * (d[1][1] * d[2][2] - d[1][2] * d[2][1]) -
                               d[0][1] * (d[1][0] * d[2][2] - d[1][2] * d[2][0]) +
                               d[0][2] * (d[1][0] * d[2][1] - d[1][1] * d[2][0]);
    if (!(std::abs(determinant) > 1e-6)) return;
    image.SetDirection(direction);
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
        KeepSpatialDirection(*image, *io);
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
                          [](const std::string& native, itk::ImageIOBase&, std::uintmax_t needed) {
                              return NiftiDataCapacity(native, needed);
                          });
}

NiftiFile::Pointer ReadMetaImage(const String& path) {
    // MetaIO overflows its buffers on what is not a short text header.
    return ReadVolumeFile(
        path, itk::MetaImageIO::New(),
        [](const std::string& native, itk::ImageIOBase& io, std::uintmax_t needed) {
            MetaImage* meta = static_cast<itk::MetaImageIO&>(io).GetMetaImagePointer();
            return MetaImageDataCapacity(native, meta->ElementDataFileName(), meta->HeaderSize(),
                                         meta->CompressedData(), needed);
        },
        &IsSafeMetaImageHeaderFile);
}

NiftiFile::Pointer ReadNrrdImage(const String& path) {
    return ReadVolumeFile(path, itk::NrrdImageIO::New(),
                          [](const std::string& native, itk::ImageIOBase&, std::uintmax_t needed) {
                              return NrrdDataCapacity(native, needed);
                          });
}
