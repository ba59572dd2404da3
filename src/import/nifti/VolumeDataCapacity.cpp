#include "import/nifti/VolumeDataCapacity.h"

#include <NrrdIO.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>

namespace fs = std::filesystem;

namespace {

constexpr std::uintmax_t Largest = std::numeric_limits<std::uintmax_t>::max();

std::uintmax_t Times(std::uintmax_t a, std::uintmax_t b) {
    std::uintmax_t product = 0;
    return __builtin_mul_overflow(a, b, &product) ? Largest : product;
}

std::uintmax_t Plus(std::uintmax_t a, std::uintmax_t b) {
    std::uintmax_t sum = 0;
    return __builtin_add_overflow(a, b, &sum) ? Largest : sum;
}

// A data file named in a header: absolute, or relative to the header's folder.
std::string BesideHeader(const std::string& nativeHeaderPath, const std::string& name) {
    const fs::path named(name);
    if (named.is_absolute()) return name;
    return (fs::path(nativeHeaderPath).parent_path() / named).string();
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
    std::ifstream file(nativePath, std::ios::binary);
    unsigned char magic[2] = {0, 0};
    file.read(reinterpret_cast<char*>(magic), 2);
    return file.gcount() == 2 && magic[0] == 0x1f && magic[1] == 0x8b;
}

VolumeDataCapacity DataFileCapacity(const std::string& nativePath, bool compressed) {
    std::error_code error;
    const std::uintmax_t size = fs::file_size(nativePath, error);
    if (error) return {VolumeDataCapacity::Kind::Missing, 0};
    return {VolumeDataCapacity::Kind::Bytes, compressed ? Times(size, LargestZlibRatio) : size};
}

VolumeDataCapacity NiftiDataCapacity(const std::string& nativePath) {
    std::string data = nativePath;
    for (const char* header : {".hdr", ".hdr.gz"})
        if (nativePath.ends_with(header)) {
            const std::string stem = nativePath.substr(0, nativePath.size() - std::string(header).size());
            data = fs::exists(stem + ".img") ? stem + ".img" : stem + ".img.gz";
        }
    return DataFileCapacity(data, IsGzipFile(data));
}

VolumeDataCapacity MetaImageDataCapacity(const std::string& nativeHeaderPath, const std::string& elementDataFile,
                                         bool compressed) {
    if (elementDataFile == "LOCAL" || elementDataFile == "Local" || elementDataFile == "local")
        return DataFileCapacity(nativeHeaderPath, compressed);
    if (elementDataFile.rfind("LIST", 0) == 0 || elementDataFile.find('%') != std::string::npos)
        return {VolumeDataCapacity::Kind::Unknown, 0};
    return DataFileCapacity(BesideHeader(nativeHeaderPath, elementDataFile), compressed);
}

VolumeDataCapacity NrrdDataCapacity(const std::string& nativePath) {
    NrrdHeader header;
    // A header the library cannot read is no volume: ITK fails on it too.
    if (!header.Load(nativePath) || !header.io->encoding) return {VolumeDataCapacity::Kind::Missing, 0};
    if (header.io->dataFNFormat) return {VolumeDataCapacity::Kind::Unknown, 0};

    const std::string encoding = header.io->encoding->name;
    std::uintmax_t total = 0;
    const auto add = [&](const std::string& file) {
        const VolumeDataCapacity one = DataFileCapacity(file, false);
        if (one.kind != VolumeDataCapacity::Kind::Bytes) return false;
        total = Plus(total, one.bytes);
        return true;
    };
    const unsigned files = header.io->dataFNArr ? header.io->dataFNArr->len : 0;
    if (files == 0) {
        // Attached data follows the header in the same file.
        if (!add(nativePath)) return {VolumeDataCapacity::Kind::Missing, 0};
    }
    for (unsigned index = 0; index < files; ++index)
        if (!add(BesideHeader(nativePath, header.io->dataFN[index]))) return {VolumeDataCapacity::Kind::Missing, 0};

    if (header.io->encoding->isCompression) return {VolumeDataCapacity::Kind::Bytes, Times(total, LargestZlibRatio)};
    // Text encodings: hex spends two characters on a byte; a number of the
    // ascii encoding takes at least one character, whatever its type.
    if (encoding == "hex") return {VolumeDataCapacity::Kind::Bytes, total / 2};
    if (encoding == "ascii") return {VolumeDataCapacity::Kind::Bytes, Times(total, nrrdElementSize(header.nrrd))};
    return {VolumeDataCapacity::Kind::Bytes, total};
}

std::uintmax_t VoxelBytes(const std::uintmax_t* dimensions, unsigned dimensionCount, std::uintmax_t components,
                          std::uintmax_t componentBytes) {
    std::uintmax_t bytes = Times(components, componentBytes);
    for (unsigned axis = 0; axis < dimensionCount; ++axis) bytes = Times(bytes, dimensions[axis]);
    return bytes;
}
