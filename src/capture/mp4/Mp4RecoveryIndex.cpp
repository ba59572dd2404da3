/*
 * Turns the recovery index into bytes and back. The builders each return one complete run of bytes
 * to append, and the parser walks header and records with a single offset, keeping what it read
 * before the record that stopped it. A track is known by its position among the 'T' records, so
 * its record has to come before those that name it.
 */
#include "capture/mp4/Mp4RecoveryIndex.h"

#include <cstring>

namespace Mp4Muxer {

namespace {

constexpr std::uint8_t Magic[4] = {'V', 'K', 'R', 'X'};
constexpr std::uint32_t Version = 1;
// 29 bytes. These sizes, the order of the writes in the builders and the fixed offsets in
// ParseRecoveryIndex describe the same layout, so a changed field has to change in all three.
constexpr std::size_t TrackRecordSize = 1 + 6 * 4 + 4;
constexpr std::size_t ParameterSetRecordSize = 2;
constexpr std::size_t SampleRecordSize = 1 + 1 + 4 + 4 + 1;

void PutU32(std::vector<std::uint8_t>& out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(std::uint8_t(value >> shift));
}

std::uint32_t GetU32(const std::uint8_t* at) {
    return std::uint32_t(at[0]) << 24 | std::uint32_t(at[1]) << 16 | std::uint32_t(at[2]) << 8 | at[3];
}

}  // namespace

std::vector<std::uint8_t> IndexHeader() {
    std::vector<std::uint8_t> out(Magic, Magic + 4);
    PutU32(out, Version);
    return out;
}

std::vector<std::uint8_t> IndexTrackRecord(const Mp4TrackInfo& track) {
    std::vector<std::uint8_t> out{'T'};
    PutU32(out, std::uint32_t(track.mediaKind));
    PutU32(out, track.timeScale);
    PutU32(out, track.defaultDuration);
    PutU32(out, std::uint32_t(track.width));
    PutU32(out, std::uint32_t(track.height));
    PutU32(out, std::uint32_t(track.objectTypeIndication));
    out.insert(out.end(), track.language, track.language + 4);
    return out;
}

std::vector<std::uint8_t> IndexParameterSetRecord(char tag, int track) {
    return {std::uint8_t(tag), std::uint8_t(track)};
}

std::vector<std::uint8_t> IndexSampleRecord(int track, std::uint32_t size, std::uint32_t duration, bool sync) {
    std::vector<std::uint8_t> out{'F', std::uint8_t(track)};
    PutU32(out, size);
    PutU32(out, duration);
    out.push_back(sync ? 1 : 0);
    return out;
}

std::optional<RecoveryIndex> ParseRecoveryIndex(const std::uint8_t* bytes, std::size_t size) {
    // The length is tested before the magic and version are read, as together they take eight
    // bytes.
    if (!bytes || size < 8 || std::memcmp(bytes, Magic, 4) != 0 || GetU32(bytes + 4) != Version) return std::nullopt;
    RecoveryIndex index;
    std::size_t at = 8;
    while (at < size) {
        const std::size_t left = size - at;
        const std::uint8_t* record = bytes + at;
        const char tag = char(record[0]);
        if (tag == 'T') {
            if (left < TrackRecordSize || index.tracks.size() >= MaximumIndexTracks) break;
            Mp4TrackInfo track;
            track.mediaKind = std::int32_t(GetU32(record + 1));
            track.timeScale = GetU32(record + 5);
            track.defaultDuration = GetU32(record + 9);
            track.width = std::int32_t(GetU32(record + 13));
            track.height = std::int32_t(GetU32(record + 17));
            track.objectTypeIndication = std::int32_t(GetU32(record + 21));
            std::memcpy(track.language, record + 25, 4);
            // Overwritten so that the language ends in a zero whatever the file holds.
            track.language[3] = 0;
            if (track.timeScale == 0) break;
            index.tracks.push_back(track);
            // Both flag lists grow with the track list, so a track number below tracks.size() is a
            // valid position in them too.
            index.sequenceParameterSets.push_back(false);
            index.pictureParameterSets.push_back(false);
            at += TrackRecordSize;
        } else if (tag == 'S' || tag == 'P') {
            // With two tracks read, numbers 0 and 1 pass and 2 ends the parse.
            if (left < ParameterSetRecordSize || record[1] >= index.tracks.size()) break;
            (tag == 'S' ? index.sequenceParameterSets : index.pictureParameterSets)[record[1]] = true;
            at += ParameterSetRecordSize;
        } else if (tag == 'F') {
            // The sync flag is the eleventh byte, at offset 10; a value other than 0 or 1 marks
            // the record as damaged.
            if (left < SampleRecordSize || record[1] >= index.tracks.size() || record[10] > 1) break;
            index.samples.push_back({record[1], GetU32(record + 2), GetU32(record + 6), record[10] == 1});
            at += SampleRecordSize;
        } else {
            break;
        }
    }
    if (index.tracks.empty()) return std::nullopt;
    return index;
}

}  // namespace Mp4Muxer
