#pragma once
// The recovery index of a recording: a small file written beside the MP4
// file while it grows, so that a recording cut short by a killed program can
// be finished later. The MP4 writer appends a record for each track, each
// stored parameter set and each sample whose bytes are already in the file;
// `Mp4Muxer::Recover` rebuilds `moov` from it.
//
// Layout, big-endian: "VKRX" and the version (u32, 1), then records, each a
// tag byte and fixed fields:
//   'T' track: media kind (i32), time scale, default duration (u32),
//       width, height, object type (i32), language (4 bytes)
//   'S' / 'P' a stored sequence / picture parameter set: track (u8)
//   'F' sample: track (u8), size, duration (u32), sync (u8)
// A record cut off at the end (the program killed while writing it) is
// ignored, and so is everything from the first record that is not valid.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "capture/mp4/Mp4Muxer.h"

namespace Mp4Muxer {

inline constexpr std::size_t MaximumIndexTracks = 8;

struct IndexedSample {
    std::uint8_t track = 0;
    std::uint32_t size = 0;
    std::uint32_t duration = 0;
    bool sync = false;
};

struct RecoveryIndex {
    std::vector<Mp4TrackInfo> tracks;
    std::vector<bool> sequenceParameterSets;  // per track: stored
    std::vector<bool> pictureParameterSets;
    std::vector<IndexedSample> samples;
};

// The header every index starts with.
std::vector<std::uint8_t> IndexHeader();
std::vector<std::uint8_t> IndexTrackRecord(const Mp4TrackInfo& track);
std::vector<std::uint8_t> IndexParameterSetRecord(char tag, int track);
std::vector<std::uint8_t> IndexSampleRecord(int track, std::uint32_t size, std::uint32_t duration, bool sync);

// The index read from `bytes`; nothing when the header is not an index's or
// no track is described.
std::optional<RecoveryIndex> ParseRecoveryIndex(const std::uint8_t* bytes, std::size_t size);

}  // namespace Mp4Muxer
