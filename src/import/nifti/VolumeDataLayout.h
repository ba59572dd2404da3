#pragma once
// Where the voxels of a volume file begin and how many bytes of them its
// data really holds, read from the file's own bytes before ITK reads it. A
// file cut short by a few bytes is otherwise read as if whole: the NIfTI
// library and MetaIO fill what is missing with zeros or leave it
// uninitialised, and ITK's NRRD reader fails only after it has leaked its
// header state. Plain C++ and zlib: no ITK here.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>

// Where the voxels of a NIfTI-1 (or Analyze) header lie in its data file and
// how many bytes they take as stored (ITK reports scaled data as floats, not
// as what the file holds).
struct NiftiDataLayout {
    // "vox_offset" in the byte order "sizeof_hdr" shows. A negative offset
    // puts the data at the end of the file, which the file's size then
    // bounds from its start: 0.
    std::uintmax_t offset = 0;
    // The sizes "dim" gives times the bytes of "datatype"; none for a type
    // the header does not name.
    std::optional<std::uintmax_t> voxelBytes;
};
// None when the bytes are no such header.
std::optional<NiftiDataLayout> ReadNiftiDataLayout(const unsigned char* header, std::size_t size);

// The bytes an NRRD header takes with the empty line that ends it (lines end
// with "\n", "\r\n" or "\r"), or none when it does not end within `size`.
std::optional<std::size_t> NrrdHeaderLength(const char* text, std::size_t size);

// Reads up to `capacity` bytes into `buffer`, answering how many it read:
// 0 at the end of the input.
using ByteSource = std::function<std::size_t(unsigned char* buffer, std::size_t capacity)>;

// What inflating a zlib or gzip stream gave.
struct InflatedLength {
    bool complete = false;   // every stream ended with its check intact, or `enough` was passed
    std::uintmax_t bytes = 0;  // bytes out, up to the point where inflating stopped
};

// Inflates the zlib or gzip stream that `source` gives, counting what comes
// out without keeping it. Concatenated gzip members are read as one, as zlib's
// own reading does; anything after the last member is ignored. Stops early,
// complete, once more than `enough` bytes came out: nobody reads beyond them.
// A stream that ends before its end marker and check is not complete.
InflatedLength CountInflatedBytes(const ByteSource& source, std::uintmax_t enough);
