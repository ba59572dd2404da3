#pragma once
// The MP4 writer of recordings: H.264 packets go into one ISO media file in
// a single pass. `ftyp` and a placeholder for the `mdat` header come first,
// every sample is appended as it arrives, and `Close` patches the `mdat`
// header and appends `moov`, built in memory and written in one call.
//
// The sample description holds the stored parameter sets, start codes
// included, as lists of 16-bit big-endian lengths and bytes; it is not a
// standard decoder configuration record, and the recorder's post-processing
// reads the file exactly as laid out here. Samples are stored as given, so
// every recording carries its SPS and PPS in its first sample.
//
// All sizes and offsets in the file are 32-bit: a sample that would take
// the file past 0xFFFFFFFF bytes is refused (`Mp4Muxer::TooLarge`) and the
// file stays valid up to the sample before.
//
// One handle is used by one thread at a time.
#include <cstddef>
#include <cstdint>
#include <cstdio>

enum Mp4MediaKind : std::int32_t { Mp4Audio = 0, Mp4Video = 1, Mp4Private = 2 };

// Filled by the caller; copied by `Mp4Muxer::AddTrack`.
struct Mp4TrackInfo {
    std::int32_t objectTypeIndication = 0;  // kept with the track; the video layout writes nothing of it
    char language[4] = {};                  // three letters and a terminator (zeros: none)
    std::int32_t mediaKind = Mp4Video;      // an Mp4MediaKind; every track is written in the video layout
    std::uint32_t timeScale = 0;            // track units per second
    std::uint32_t defaultDuration = 0;      // used for a sample given duration 0
    std::int32_t width = 0;                 // pixels, low 16 bits used
    std::int32_t height = 0;
};

namespace Mp4Muxer {

struct Handle;

// Status results.
inline constexpr int Ok = 0;
inline constexpr int BadArgument = -1;
inline constexpr int NoMemory = -2;
inline constexpr int WriteFailed = -3;
inline constexpr int TooLarge = -4;

// Owns `file` from the call on, whatever the result: a stream opened "wb"
// on which nothing was done yet. The stream is made unbuffered, so that a
// failed write is seen by the sample it belongs to. Null for a null stream,
// no memory, or a failed first write (the stream is then closed).
Handle* Open(std::FILE* file);

// Keeps a recovery index (Mp4RecoveryIndex.h) in `index`, a stream opened
// "wb", owned from the call on: every track, parameter set and sample
// written from now on is listed there once its bytes are in the file, so
// that `Recover` can finish the file if `Close` never comes. Before the
// first track only (BadArgument). WriteFailed when the index's first write
// failed; the file is written on without an index then, as it is after any
// later failed index write.
int AttachIndex(Handle* muxer, std::FILE* index);

// Finishes a file this writer began and never closed, from its recovery
// index: the samples the index lists whose bytes are all in the file are
// kept, the file is cut after the last of them and gets its `moov` as
// `Close` writes it. `file` is opened "r+b" and owned from the call on.
// Ok with `recovered` set to the samples kept; BadArgument when the file
// does not begin as this writer's files do; WriteFailed; NoMemory.
struct RecoveryIndex;
int Recover(std::FILE* file, const RecoveryIndex& index, std::size_t& recovered);

// The new track's index (0, 1, ...), or BadArgument, or NoMemory.
int AddTrack(Handle* muxer, const Mp4TrackInfo& track);

// Store the fixed sequence and picture parameter sets with the track. A set
// already stored is not added again. Ok, BadArgument or NoMemory.
int SetSps(Handle* muxer, int track);
int SetPps(Handle* muxer, int track);

// Appends one encoder packet, all NAL units of one picture, as one sample;
// `duration` 0 takes the track's default duration. A sample whose first
// slice is an IDR slice is marked as a sync sample. WriteFailed: nothing of
// the sample counts and the file is cut back to the end of the samples
// before; TooLarge: the sample would pass 4 GiB, nothing is written. After
// either the handle stays valid for `Close`.
int PutSample(Handle* muxer, int track, const void* data, std::uint32_t size, std::uint32_t duration);

// Patches the `mdat` header, appends `moov`, closes the stream (and the
// recovery index) and frees the handle, in every case but a null handle. Ok; WriteFailed when a write or
// the closing failed; NoMemory when `moov` could not be built (the samples
// stay in the file, which has no `moov` then).
int Close(Handle* muxer);

// Every allocation of the writer goes through this function, which has the
// contract of std::realloc (memory released with std::free). Tests set one
// that fails on demand; null restores std::realloc.
using Reallocate = void* (*)(void* block, std::size_t bytes);
void SetReallocate(Reallocate reallocate);

}  // namespace Mp4Muxer
