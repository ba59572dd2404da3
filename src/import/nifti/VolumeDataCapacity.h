#pragma once
// How many bytes of voxels the data of a volume file holds, found before any
// voxel is read: a header may claim any size, and ITK allocates what it
// claims before it learns that the data is short; cut short by a few bytes,
// a file is read with zeros, garbage or a leak in place of what is missing.
// Raw data holds its file's bytes from where the voxels begin; compressed
// data what its stream inflates to, found by inflating it once (up to the
// bytes the header needs) with its check.
#include <cstdint>
#include <optional>
#include <string>

struct VolumeDataCapacity {
    enum class Kind {
        Bytes,    // `bytes` is what the data holds
        Missing,  // a data file is not there: the reader will fail anyway
        Unknown,  // data spread over several files named by a pattern or list
        Damaged,  // compressed data that ends before its stream does, or fails its check
    };
    Kind kind = Kind::Bytes;
    std::uintmax_t bytes = 0;
    // The bytes the data must hold where the file's own header tells them
    // better than ITK's report of it (NIfTI's scaled data, reported as floats).
    std::optional<std::uintmax_t> needed;
};

// Where a data file's voxels lie: from byte `start` of the file, raw; or
// compressed (zlib or gzip) from `start`, after the first `skip` bytes the
// stream inflates to.
struct VolumeDataPlace {
    std::uintmax_t start = 0;
    bool compressed = false;
    std::uintmax_t skip = 0;
};

// The bytes a data file holds at `place`. `needed` is what the header
// claims: compressed data is inflated no further than that.
VolumeDataCapacity DataFileCapacity(const std::string& nativePath, const VolumeDataPlace& place,
                                    std::uintmax_t needed);
// Whether the file begins with gzip's magic bytes.
bool IsGzipFile(const std::string& nativePath);

// NIfTI: a single file (".nii", ".nii.gz") holds its own data after its
// header's "vox_offset"; a header ".hdr" names its ".img" beside it.
// Compression is told by the data's bytes. What the data must hold comes
// from the header's sizes and stored type.
VolumeDataCapacity NiftiDataCapacity(const std::string& nativePath, std::uintmax_t needed);
// MetaImage, from the header's "ElementDataFile" (as MetaIO read it), its
// "HeaderSize" and whether the data is compressed: "LOCAL" is the header
// file itself after the header, a relative name lies beside the header.
VolumeDataCapacity MetaImageDataCapacity(const std::string& nativeHeaderPath, const std::string& elementDataFile,
                                         long headerSize, bool compressed, std::uintmax_t needed);
// NRRD: the header is read again by the library ITK reads it with, for its
// encoding and data files; attached data follows the header's empty line.
VolumeDataCapacity NrrdDataCapacity(const std::string& nativePath, std::uintmax_t needed);

// The bytes of `count` voxels of `componentBytes` each, or the largest value
// when the product overflows.
std::uintmax_t VoxelBytes(const std::uintmax_t* dimensions, unsigned dimensionCount, std::uintmax_t components,
                          std::uintmax_t componentBytes);
