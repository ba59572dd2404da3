#pragma once
// How many bytes of voxels the data of a volume file can hold, found before
// any voxel is read: a header may claim any size, and ITK allocates what it
// claims before it learns that the data is short. Raw data holds its file's
// size; compressed data at most zlib's largest ratio times its size.
#include <cstdint>
#include <string>

// zlib never expands more than this: 1032 bytes out of one byte in.
inline constexpr std::uintmax_t LargestZlibRatio = 1032;

struct VolumeDataCapacity {
    enum class Kind {
        Bytes,    // `bytes` is the bound
        Missing,  // a data file is not there: the reader will fail anyway
        Unknown,  // data spread over several files named by a pattern or list
    };
    Kind kind = Kind::Bytes;
    std::uintmax_t bytes = 0;
};

// The bytes a file's data holds when stored raw or with gzip or zlib.
VolumeDataCapacity DataFileCapacity(const std::string& nativePath, bool compressed);
// Whether the file begins with gzip's magic bytes.
bool IsGzipFile(const std::string& nativePath);

// NIfTI: a single file (".nii", ".nii.gz") holds its own data; a header
// ".hdr" names its ".img" beside it. Compression is told by the data's bytes.
VolumeDataCapacity NiftiDataCapacity(const std::string& nativePath);
// MetaImage, from the header's "ElementDataFile" (as MetaIO read it) and
// whether the data is compressed: "LOCAL" is the header file itself, a
// relative name lies beside the header.
VolumeDataCapacity MetaImageDataCapacity(const std::string& nativeHeaderPath, const std::string& elementDataFile,
                                         bool compressed);
// NRRD: the header is read again by the library ITK reads it with, for its
// encoding and data files.
VolumeDataCapacity NrrdDataCapacity(const std::string& nativePath);

// The bytes of `count` voxels of `componentBytes` each, or the largest value
// when the product overflows.
std::uintmax_t VoxelBytes(const std::uintmax_t* dimensions, unsigned dimensionCount, std::uintmax_t components,
                          std::uintmax_t componentBytes);
