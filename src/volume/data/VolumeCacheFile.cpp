/*
 * Writes a volume's fields to a binary file and reads them back. Both writing routes, straight
 * from the volume or from a snapshot, meet in WriteCacheFile, so the field order is set in one
 * place; HeaderOf gathers the small fields and the voxels travel separately as a pointer and a
 * count. Reading checks the version here, leaves the remaining fields to ReadVolumeCacheContents,
 * and hands them to Commit only once the whole set is accepted.
 */
#include "volume/data/VolumeCacheFile.h"

#include <GL/glew.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <limits>
#include <mutex>
#include <optional>

#include "foundation/codec/CompressedBuffer.h"
#include "foundation/logging/Log.h"
#include "foundation/paths/NativePath.h"
#include "foundation/files/FileReplacement.h"
#include "volume/data/VolumeCacheContents.h"

// Fields are stored as their in-memory bytes.
static_assert(std::endian::native == std::endian::little, "cache files are little-endian");

namespace {

constexpr std::int32_t CacheVersion = 1;

template <class T>
void Put(std::ostream& stream, const T& value) {
    // The width of T is the width in the file, so changing a field's type in VolumeCacheContents
    // moves every field stored after it.
    stream.write(reinterpret_cast<const char*>(&value), sizeof(T));
}

template <class Vector>
void PutVector(std::ostream& stream, const Vector& vector) {
    // Component by component, so no padding can get in: an ivec3 takes 12 bytes and a dvec3 takes
    // 24.
    for (int i = 0; i < Vector::length(); ++i) Put(stream, vector[i]);
}

// The triples are assigned whole in both directions, by Commit and HeaderOf, so the two types must
// stay the same.
static_assert(std::is_same_v<BasicVolumeTexture::StoredTriples, decltype(VolumeCacheContents::triples)>);

// Called with the volume's lock held and with contents already accepted in full.
void Commit(BasicVolumeTexture& volume, VolumeCacheContents&& c) {
    volume.name = std::move(c.name);
    volume.SetKeptHash(c.hash);
    volume.dimensions = c.dimensions;
    volume.spacing = c.spacing;
    volume.SetStoredTriples(c.triples);
    // The swap avoids copying the voxels; the volume's previous ones go into c and are freed with
    // it.
    volume.voxels.swap(c.voxels);
    volume.pixelType = c.pixelType;
    volume.pixelFormat = c.pixelFormat;
    volume.internalFormat = c.internalFormat;
    volume.levelCount = c.levelCount;
    volume.dataMinimum = c.minimum;
    volume.dataMaximum = c.maximum;
}

}  // namespace

namespace {

// The file's bytes: the fields of `header` (its voxels unused) with the
// voxels given apart, so that a volume's own voxels are written in place.
bool WriteCacheFile(const String& path, const VolumeCacheContents& header, const float* voxels, std::size_t count) {
    // The block takes its size in bytes: 1,000 floats make 4,000.
    const CompressedBuffer block(voxels, count * sizeof(float));
    const bool written = ReplaceFile(path, [&](const String& temporary) {
        std::ofstream stream(ToNativePath(temporary), std::ios::binary | std::ios::trunc);
        if (!stream) return false;
        // This order is the file format. Changing it, or adding a field, needs the same change in
        // the reader and a new CacheVersion.
        Put(stream, CacheVersion);
        header.name.WriteToStream(stream);
        header.hash.WriteToStream(stream);
        PutVector(stream, header.dimensions);
        PutVector(stream, header.spacing);
        for (const glm::dvec3& triple : header.triples) PutVector(stream, triple);
        if (!block.Write(stream)) return false;
        Put(stream, header.pixelType);
        Put(stream, header.pixelFormat);
        Put(stream, header.internalFormat);
        Put(stream, header.levelCount);
        Put(stream, header.minimum);
        Put(stream, header.maximum);
        // A failed write leaves the stream failed, so the fields above need no check each. Closing
        // flushes what is still buffered and can itself fail, which is why the state is tested
        // only afterwards.
        stream.close();
        return !stream.fail();
    });
    if (!written) Log("Volume cache not written: " + path);
    return written;
}

// Every field but the voxels; the volume's lock held.
VolumeCacheContents HeaderOf(const BasicVolumeTexture& v, const String& hash) {
    VolumeCacheContents header;
    header.name = v.name;
    header.hash = hash;
    header.dimensions = v.dimensions;
    header.spacing = v.spacing;
    header.triples = v.GetStoredTriples();
    header.pixelType = v.pixelType;
    header.pixelFormat = v.pixelFormat;
    header.internalFormat = v.internalFormat;
    header.levelCount = v.levelCount;
    header.minimum = v.dataMinimum;
    header.maximum = v.dataMaximum;
    return header;
}

}  // namespace

bool WriteVolumeSet(const String& path, const BasicVolumeTexture::Pointer& volume) {
    if (!volume || volume->voxels.empty()) return false;
    const String hash = volume->GetHash();
    std::lock_guard guard(volume->Lock());
    // The voxels are read in place through this pointer, so the lock has to last until the file is
    // written.
    return WriteCacheFile(path, HeaderOf(*volume, hash), volume->voxels.data(), volume->voxels.size());
}

std::optional<VolumeCacheContents> TakeVolumeCacheSnapshot(const BasicVolumeTexture::Pointer& volume) {
    if (!volume || volume->voxels.empty()) return std::nullopt;
    const String hash = volume->GetHash();
    std::lock_guard guard(volume->Lock());
    VolumeCacheContents snapshot = HeaderOf(*volume, hash);
    // A full copy: while the snapshot lives, the voxels take up their memory twice.
    snapshot.voxels.assign(volume->voxels.begin(), volume->voxels.end());
    return snapshot;
}

bool WriteVolumeCache(const String& path, const VolumeCacheContents& snapshot) {
    if (snapshot.voxels.empty()) return false;
    return WriteCacheFile(path, snapshot, snapshot.voxels.data(), snapshot.voxels.size());
}

bool ReadVolumeSet(const String& path, const BasicVolumeTexture::Pointer& volume) {
    if (!volume) return false;
    std::lock_guard guard(volume->Lock());
    // Opened at the end so that tellg gives the file's size; the seek then returns to the version.
    std::ifstream stream(ToNativePath(path), std::ios::binary | std::ios::ate);
    if (!stream) return false;
    // This is -1 when the position cannot be told. It is raised to 0 below, since the unsigned
    // conversion would otherwise turn it into an enormous size.
    const std::streamoff fileSize = stream.tellg();
    stream.seekg(0);
    std::int32_t version = 0;
    // A file of fewer than four bytes ends here.
    if (!stream.read(reinterpret_cast<char*>(&version), sizeof version)) {
        Log("Volume cache cannot be read: " + path + " (" + String(static_cast<long long>(fileSize)) +
            " bytes hold no version)");
        return false;
    }
    if (version != CacheVersion) {
        // Written by another version of the program: the volume is loaded
        // from its slices or DICOM files instead.
        Log("Volume cache cannot be read: " + path + " (version " + String(version) + ", this program reads version " +
            String(CacheVersion) + ")");
        return false;
    }
    // A file refused for any reason, memory for the volume it rightly claims
    // included, fails the read: the caller then loads the volume from its
    // slices or DICOM files instead.
    std::optional<VolumeCacheContents> contents =
        ReadVolumeCacheContents(stream, std::uint64_t(std::max<std::streamoff>(fileSize, 0)));
    if (!contents) {
        Log("Volume cache cannot be read: " + path);
        return false;
    }
    Commit(*volume, std::move(*contents));
    return true;
}
