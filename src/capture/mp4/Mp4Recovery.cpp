// Finishing a recording whose program was killed: the file holds `ftyp`,
// the `mdat` placeholder and the samples written so far; the recovery index
// says what they were.
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "capture/mp4/Mp4MuxerState.h"
#include "capture/mp4/Mp4RecoveryIndex.h"

namespace Mp4Muxer {

namespace {

constexpr std::size_t HeaderBytes = sizeof FileTypeBox + 8;

// `ftyp`, then the placeholder or an `mdat` header of an earlier close.
bool BeginsAsOurFiles(std::FILE* file) {
    std::uint8_t header[HeaderBytes] = {};
    if (fseeko(file, 0, SEEK_SET) != 0 || std::fread(header, 1, HeaderBytes, file) != HeaderBytes) return false;
    if (std::memcmp(header, FileTypeBox, sizeof FileTypeBox) != 0) return false;
    const std::uint8_t* const media = header + sizeof FileTypeBox;
    return std::memcmp(media, FileTypeBox, 8) == 0 || std::memcmp(media + 4, "mdat", 4) == 0;
}

}  // namespace

int Recover(std::FILE* file, const RecoveryIndex& index, std::size_t& recovered) {
    recovered = 0;
    if (!file) return BadArgument;
    if (index.sequenceParameterSets.size() != index.tracks.size() ||
        index.pictureParameterSets.size() != index.tracks.size()) {
        std::fclose(file);
        return BadArgument;
    }
    struct stat status {};
    if (fstat(fileno(file), &status) != 0 || !S_ISREG(status.st_mode) || !BeginsAsOurFiles(file)) {
        std::fclose(file);
        return BadArgument;
    }
    const std::uint64_t fileSize = std::uint64_t(status.st_size);
    std::setvbuf(file, nullptr, _IONBF, 0);
    Handle* const muxer = NewHandle(file);
    if (!muxer) {
        std::fclose(file);
        return NoMemory;
    }
    muxer->mediaHeaderPosition = sizeof FileTypeBox;
    muxer->written = HeaderBytes;
    for (std::size_t track = 0; track < index.tracks.size(); ++track) {
        if (AddTrack(muxer, index.tracks[track]) < 0 ||
            (index.sequenceParameterSets[track] && SetSps(muxer, int(track)) != Ok) ||
            (index.pictureParameterSets[track] && SetPps(muxer, int(track)) != Ok)) {
            static_cast<void>(Close(muxer));
            return NoMemory;
        }
    }
    // Samples lie one after another in the order the index lists them; the
    // first whose bytes are not all there ends the recording.
    std::uint64_t end = HeaderBytes;
    for (const IndexedSample& sample : index.samples) {
        if (sample.track >= index.tracks.size()) break;
        if (end + sample.size > fileSize || end + sample.size > 0xFFFFFFFFu) break;
        TrackRecord& track = Tracks(*muxer)[sample.track];
        const SampleEntry entry{sample.size, std::uint32_t(end),
                                sample.duration ? sample.duration : track.info.defaultDuration, sample.sync ? 1u : 0u};
        if (!Append(track.samples, &entry, sizeof entry)) {
            static_cast<void>(Close(muxer));
            return NoMemory;
        }
        end += sample.size;
        ++recovered;
    }
    muxer->written = std::uint32_t(end);
    if (ftruncate(fileno(file), off_t(end)) != 0 || fseeko(file, off_t(end), SEEK_SET) != 0) {
        static_cast<void>(Close(muxer));
        return WriteFailed;
    }
    return Close(muxer);
}

}  // namespace Mp4Muxer
