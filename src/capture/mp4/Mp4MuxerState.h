#pragma once
// The writer's handle and its buffers; private to the files of the MP4
// writer.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <type_traits>

#include "capture/mp4/Mp4Muxer.h"

namespace Mp4Muxer {

// A growable byte buffer: data, used size, capacity.
struct ByteBuffer {
    std::uint8_t* data = nullptr;
    std::size_t used = 0;
    std::size_t capacity = 0;
};

// Allocates `capacity` bytes for an empty buffer; false when out of memory.
bool Reserve(ByteBuffer& buffer, std::size_t capacity);

// Appends `count` bytes, growing the capacity to (capacity + max(capacity / 2,
// count) + 1024) rounded down to a multiple of 1024 when they do not fit.
// False when the growth fails; the old contents stay.
bool Append(ByteBuffer& buffer, const void* bytes, std::size_t count);

void Release(ByteBuffer& buffer);

void* Allocate(std::size_t bytes);

// One sample of a track, in host order.
struct SampleEntry {
    std::uint32_t size;
    std::uint32_t offset;    // file position of the sample's first byte
    std::uint32_t duration;  // track units
    std::uint32_t sync;      // 1 when the sample starts with an IDR picture
};
static_assert(sizeof(SampleEntry) == 16);

struct TrackRecord {
    Mp4TrackInfo info;
    ByteBuffer samples;  // SampleEntry after SampleEntry
    ByteBuffer sequenceParameterSets;  // 16-bit big-endian length, then the bytes; per set
    ByteBuffer pictureParameterSets;
};

// Records live in a byte buffer that realloc moves and memcpy fills.
static_assert(std::is_trivially_copyable_v<TrackRecord>);

// Room for two tracks in the track buffer's first allocation.
static_assert(sizeof(TrackRecord) * 2 <= 208);

struct Handle {
    ByteBuffer tracks;  // TrackRecord after TrackRecord
    std::FILE* file = nullptr;
    std::FILE* index = nullptr;  // the recovery index, when one is kept
    std::uint32_t written = 0;  // bytes of the file that hold what they should
    std::uint32_t mediaHeaderPosition = 0;
};

// Every file this writer makes starts with this box, followed by the `mdat`
// header (a copy of the box's first 8 bytes until `Close`).
inline constexpr std::uint8_t FileTypeBox[32] = {0,   0,   0,   32,  'f', 't', 'y', 'p', 'i', 's', 'o',
                                                 'm', 0,   0,   2,   0,   'i', 's', 'o', 'm', 'i', 's',
                                                 'o', '2', 'a', 'v', 'c', '1', 'm', 'p', '4', '1'};

// Freed with std::free, never destroyed.
static_assert(std::is_trivially_destructible_v<Handle>);

inline std::size_t TrackCount(const Handle& muxer) { return muxer.tracks.used / sizeof(TrackRecord); }

inline TrackRecord* Tracks(Handle& muxer) { return reinterpret_cast<TrackRecord*>(muxer.tracks.data); }

inline std::size_t SampleCount(const TrackRecord& track) { return track.samples.used / sizeof(SampleEntry); }

inline const SampleEntry* Samples(const TrackRecord& track) {
    return reinterpret_cast<const SampleEntry*>(track.samples.data);
}

// A handle over `file` with no track yet; null when out of memory. Writes
// nothing.
Handle* NewHandle(std::FILE* file);

// The bytes `moov` takes at most: 256, and per track 512 + 1.5 x its sample
// entries' bytes + its parameter-set lists.
std::size_t MovieBoxCapacity(Handle& muxer);

// Builds `moov` into `out`, which holds MovieBoxCapacity bytes; returns the
// box's size.
std::size_t BuildMovieBox(Handle& muxer, std::uint8_t* out);

}  // namespace Mp4Muxer
