#include "import/nifti/VolumeDataCapacity.h"

#include <NrrdIO.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <vector>

#include "import/nifti/MetaImageHeaderCheck.h"
#include "import/nifti/VolumeDataLayout.h"

namespace fs = std::filesystem;

namespace {

constexpr std::uintmax_t Largest = std::numeric_limits<std::uintmax_t>::max();
// An NRRD header longer than this is looked at no further for its end: its
// data is then bounded by the whole file.
constexpr std::size_t LongestNrrdHeader = 1024 * 1024;

std::uintmax_t Times(std::uintmax_t a, std::uintmax_t b) {
    std::uintmax_t product = 0;
    return __builtin_mul_overflow(a, b, &product) ? Largest : product;
}

std::uintmax_t Plus(std::uintmax_t a, std::uintmax_t b) {
    std::uintmax_t sum = 0;
    return __builtin_add_overflow(a, b, &sum) ? Largest : sum;
}

VolumeDataCapacity Capacity(VolumeDataCapacity::Kind kind, std::uintmax_t bytes) {
    VolumeDataCapacity capacity;
    capacity.kind = kind;
    capacity.bytes = bytes;
    return capacity;
}

std::uintmax_t Minus(std::uintmax_t a, std::uintmax_t b) { return a > b ? a - b : 0; }

// A data file named in a header: absolute, or relative to the header's folder.
std::string BesideHeader(const std::string& nativeHeaderPath, const std::string& name) {
    const fs::path named(name);
    if (named.is_absolute()) return name;
    return (fs::path(nativeHeaderPath).parent_path() / named).string();
}

// The first `count` bytes of a file, fewer when it is shorter.
std::vector<char> FileHead(const std::string& nativePath, std::size_t count) {
    std::ifstream file(nativePath, std::ios::binary);
    std::vector<char> head(count);
    file.read(head.data(), std::streamsize(count));
    head.resize(file ? count : std::size_t(file.gcount()));
    return head;
}

// The first bytes a gzip file inflates to (zlib reads a plain file as is).
std::vector<unsigned char> InflatedHead(const std::string& nativePath, unsigned count) {
    std::vector<unsigned char> head(count);
    const gzFile file = gzopen(nativePath.c_str(), "rb");
    if (!file) return {};
    const int got = gzread(file, head.data(), count);
    gzclose(file);
    head.resize(got > 0 ? std::size_t(got) : 0);
    return head;
}

// The library's header state and its error texts, released on every road.
struct NrrdHeader {
    Nrrd* nrrd = nrrdNew();
    NrrdIoState* io = nrrdIoStateNew();
    ~NrrdHeader() {
        nrrdIoStateNix(io);
        nrrdNuke(nrrd);
    }
    bool Load(const std::string& path) {
        nrrdIoStateSet(io, nrrdIoStateSkipData, AIR_TRUE);
        if (nrrdLoad(nrrd, path.c_str(), io) == 0) return true;
        // The library keeps its messages until they are taken.
        std::free(biffGetDone(NRRD));
        return false;
    }
};

}  // namespace

bool IsGzipFile(const std::string& nativePath) {
    const std::vector<char> magic = FileHead(nativePath, 2);
    return magic.size() == 2 && static_cast<unsigned char>(magic[0]) == 0x1f &&
           static_cast<unsigned char>(magic[1]) == 0x8b;
}

VolumeDataCapacity DataFileCapacity(const std::string& nativePath, const VolumeDataPlace& place,
                                    std::uintmax_t needed) {
    std::error_code error;
    const std::uintmax_t size = fs::file_size(nativePath, error);
    if (error) return Capacity(VolumeDataCapacity::Kind::Missing, 0);
    if (!place.compressed) return Capacity(VolumeDataCapacity::Kind::Bytes, Minus(size, place.start));

    std::ifstream file(nativePath, std::ios::binary);
    if (!file || !file.seekg(std::streamoff(std::min(place.start, size)))) return Capacity(VolumeDataCapacity::Kind::Missing, 0);
    const InflatedLength inflated = CountInflatedBytes(
        [&](unsigned char* buffer, std::size_t capacity) {
            file.read(reinterpret_cast<char*>(buffer), std::streamsize(capacity));
            return std::size_t(file.gcount());
        },
        Plus(place.skip, needed));
    if (!inflated.complete) return Capacity(VolumeDataCapacity::Kind::Damaged, Minus(inflated.bytes, place.skip));
    return Capacity(VolumeDataCapacity::Kind::Bytes, Minus(inflated.bytes, place.skip));
}

VolumeDataCapacity NiftiDataCapacity(const std::string& nativePath, std::uintmax_t needed) {
    std::string data = nativePath;
    for (const char* header : {".hdr", ".hdr.gz"})
        if (nativePath.ends_with(header)) {
            const std::string stem = nativePath.substr(0, nativePath.size() - std::string(header).size());
            data = fs::exists(stem + ".img") ? stem + ".img" : stem + ".img.gz";
        }
    // The header gives where the voxels begin in the data file; read by
    // zlib, a compressed header reads as the bytes it inflates to.
    const std::vector<unsigned char> head = InflatedHead(nativePath, 348);
    const NiftiDataLayout layout = ReadNiftiDataLayout(head.data(), head.size()).value_or(NiftiDataLayout{});
    if (layout.voxelBytes) needed = *layout.voxelBytes;
    VolumeDataPlace place;
    place.compressed = IsGzipFile(data);
    (place.compressed ? place.skip : place.start) = layout.offset;
    VolumeDataCapacity capacity = DataFileCapacity(data, place, needed);
    capacity.needed = needed;
    return capacity;
}

VolumeDataCapacity MetaImageDataCapacity(const std::string& nativeHeaderPath, const std::string& elementDataFile,
                                         long headerSize, bool compressed, std::uintmax_t needed) {
    // A positive "HeaderSize" is skipped before the data; -1 puts the data
    // at the end of its file, which its size from the start then bounds.
    VolumeDataPlace place{headerSize > 0 ? std::uintmax_t(headerSize) : 0, compressed, 0};
    if (elementDataFile == "LOCAL" || elementDataFile == "Local" || elementDataFile == "local") {
        place.start = Plus(place.start, SafeMetaImageHeaderFileLength(nativeHeaderPath).value_or(0));
        return DataFileCapacity(nativeHeaderPath, place, needed);
    }
    if (elementDataFile.rfind("LIST", 0) == 0 || elementDataFile.find('%') != std::string::npos)
        return Capacity(VolumeDataCapacity::Kind::Unknown, 0);
    return DataFileCapacity(BesideHeader(nativeHeaderPath, elementDataFile), place, needed);
}

VolumeDataCapacity NrrdDataCapacity(const std::string& nativePath, std::uintmax_t needed) {
    NrrdHeader header;
    // A header the library cannot read is no volume: ITK fails on it too.
    if (!header.Load(nativePath) || !header.io->encoding) return Capacity(VolumeDataCapacity::Kind::Missing, 0);
    if (header.io->dataFNFormat) return Capacity(VolumeDataCapacity::Kind::Unknown, 0);

    const std::string encoding = header.io->encoding->name;
    const bool compressed = header.io->encoding->isCompression;
    // Bytes skipped before the data: in the file for raw data, in what the
    // stream inflates to for compressed data. -1 (data at the end) skips none.
    const std::uintmax_t byteSkip = header.io->byteSkip > 0 ? std::uintmax_t(header.io->byteSkip) : 0;
    std::uintmax_t total = 0;
    const auto add = [&](const std::string& file, std::uintmax_t start) {
        VolumeDataPlace place{start, compressed, 0};
        (compressed ? place.skip : place.start) += byteSkip;
        const VolumeDataCapacity one = DataFileCapacity(file, place, needed);
        if (one.kind != VolumeDataCapacity::Kind::Bytes) return one.kind;
        total = Plus(total, one.bytes);
        return VolumeDataCapacity::Kind::Bytes;
    };
    const unsigned files = header.io->dataFNArr ? header.io->dataFNArr->len : 0;
    if (files == 0) {
        // Attached data follows the header's empty line in the same file.
        const std::vector<char> head = FileHead(nativePath, LongestNrrdHeader);
        const std::uintmax_t start = NrrdHeaderLength(head.data(), head.size()).value_or(0);
        if (const auto kind = add(nativePath, start); kind != VolumeDataCapacity::Kind::Bytes) return Capacity(kind, 0);
    }
    for (unsigned index = 0; index < files; ++index)
        if (const auto kind = add(BesideHeader(nativePath, header.io->dataFN[index]), 0);
            kind != VolumeDataCapacity::Kind::Bytes)
            return Capacity(kind, 0);

    // Text encodings: hex spends two characters on a byte; a number of the
    // ascii encoding takes at least one character, whatever its type.
    if (encoding == "hex") return Capacity(VolumeDataCapacity::Kind::Bytes, total / 2);
    if (encoding == "ascii") return Capacity(VolumeDataCapacity::Kind::Bytes, Times(total, nrrdElementSize(header.nrrd)));
    return Capacity(VolumeDataCapacity::Kind::Bytes, total);
}

std::uintmax_t VoxelBytes(const std::uintmax_t* dimensions, unsigned dimensionCount, std::uintmax_t components,
                          std::uintmax_t componentBytes) {
    std::uintmax_t bytes = Times(components, componentBytes);
    for (unsigned axis = 0; axis < dimensionCount; ++axis) bytes = Times(bytes, dimensions[axis]);
    return bytes;
}
