// `moov`: the movie header, then one track box per track that has samples,
// each with its sample tables. Everything in the file is big-endian.
#include <cassert>
#include <cstring>

#include "capture/mp4/Mp4MuxerState.h"

namespace Mp4Muxer {

namespace {

constexpr std::uint32_t MovieTimeScale = 1000;
constexpr std::uint32_t UnityMatrix[9] = {0x00010000, 0, 0, 0, 0x00010000, 0, 0, 0, 0x40000000};
constexpr char HandlerName[] = "VideoHandler";  // written with its terminating zero

// Writes big-endian fields one after another; boxes are opened with a size
// placeholder that closing fills in.
class BoxWriter {
public:
    BoxWriter(std::uint8_t* out, std::size_t capacity) : start_(out), at_(out), end_(out + capacity) {}

    void U8(std::uint8_t value) { Bytes(&value, 1); }
    void U16(std::uint16_t value) {
        const std::uint8_t bytes[2] = {std::uint8_t(value >> 8), std::uint8_t(value)};
        Bytes(bytes, 2);
    }
    void U32(std::uint32_t value) {
        const std::uint8_t bytes[4] = {std::uint8_t(value >> 24), std::uint8_t(value >> 16), std::uint8_t(value >> 8),
                                       std::uint8_t(value)};
        Bytes(bytes, 4);
    }
    void Zeros(std::size_t count) {
        assert(count <= std::size_t(end_ - at_));
        std::memset(at_, 0, count);
        at_ += count;
    }
    void Bytes(const void* bytes, std::size_t count) {
        assert(count <= std::size_t(end_ - at_));
        if (count == 0) return;  // an empty list has no data pointer
        std::memcpy(at_, bytes, count);
        at_ += count;
    }
    void Type(const char (&type)[5]) { Bytes(type, 4); }

    // Opens a box; returns where it starts, for Close.
    std::size_t Open(const char (&type)[5]) {
        const std::size_t start = Size();
        U32(0);
        Type(type);
        return start;
    }
    // A full box: a box with a version and 24 bits of flags.
    std::size_t OpenFull(const char (&type)[5], std::uint32_t flags) {
        const std::size_t start = Open(type);
        U32(flags & 0xFFFFFF);
        return start;
    }
    void Close(std::size_t start) { Patch(start, std::uint32_t(Size() - start)); }

    // Fills in a 32-bit field written earlier at `at`.
    void Patch(std::size_t at, std::uint32_t value) {
        std::uint8_t* const field = start_ + at;
        field[0] = std::uint8_t(value >> 24);
        field[1] = std::uint8_t(value >> 16);
        field[2] = std::uint8_t(value >> 8);
        field[3] = std::uint8_t(value);
    }

    std::size_t Size() const { return std::size_t(at_ - start_); }

private:
    std::uint8_t* start_;
    std::uint8_t* at_;
    std::uint8_t* end_;
};

std::uint64_t DurationSum(const TrackRecord& track) {
    std::uint64_t sum = 0;
    for (std::size_t index = 0; index < SampleCount(track); ++index) sum += Samples(track)[index].duration;
    return sum;
}

// A track duration in the movie's milliseconds; a track without a time
// scale has none rather than a division by zero.
std::uint32_t MovieDuration(const TrackRecord& track) {
    if (track.info.timeScale == 0) return 0;
    return std::uint32_t(DurationSum(track) * MovieTimeScale / track.info.timeScale);
}

void Matrix(BoxWriter& out) {
    for (const std::uint32_t value : UnityMatrix) out.U32(value);
}

void MovieHeader(BoxWriter& out, Handle& muxer) {
    const std::size_t box = out.OpenFull("mvhd", 0);
    out.U32(0);  // creation time
    out.U32(0);  // modification time
    out.U32(MovieTimeScale);
    out.U32(TrackCount(muxer) > 0 ? MovieDuration(Tracks(muxer)[0]) : 0);
    out.U32(0x00010000);  // rate
    out.U16(0x0100);      // volume
    out.Zeros(10);
    Matrix(out);
    out.Zeros(24);
    out.U32(std::uint32_t(TrackCount(muxer) + 1));  // next track id
    out.Close(box);
}

void TrackHeader(BoxWriter& out, const TrackRecord& track, std::size_t index) {
    const std::size_t box = out.OpenFull("tkhd", 7);  // enabled, in movie, in preview
    out.U32(0);
    out.U32(0);
    out.U32(std::uint32_t(index + 1));  // track id
    out.U32(0);
    out.U32(MovieDuration(track));
    out.Zeros(8);
    out.U16(0);       // layer
    out.U16(0);       // alternate group
    out.U16(0x0100);  // volume
    out.U16(0);
    Matrix(out);
    out.U32((std::uint32_t(track.info.width) & 0xFFFF) << 16);
    out.U32((std::uint32_t(track.info.height) & 0xFFFF) << 16);
    out.Close(box);
}

void MediaHeader(BoxWriter& out, const TrackRecord& track) {
    const std::size_t box = out.OpenFull("mdhd", 0);
    out.U32(0);
    out.U32(0);
    out.U32(track.info.timeScale);
    out.U32(std::uint32_t(DurationSum(track)));
    const char* const letters = track.info.language;
    out.U16(std::uint16_t((letters[0] & 0x1f) << 10 | (letters[1] & 0x1f) << 5 | (letters[2] & 0x1f)));
    out.U16(0);
    out.Close(box);
}

void HandlerReference(BoxWriter& out) {
    const std::size_t box = out.OpenFull("hdlr", 0);
    out.U32(0);
    out.Type("vide");
    out.Zeros(12);
    out.Bytes(HandlerName, sizeof HandlerName);
    out.Close(box);
}

void DataInformation(BoxWriter& out) {
    const std::size_t information = out.Open("dinf");
    const std::size_t reference = out.OpenFull("dref", 0);
    out.U32(1);
    out.Close(out.OpenFull("url ", 1));  // the media is in this file
    out.Close(reference);
    out.Close(information);
}

void SampleDescription(BoxWriter& out, const TrackRecord& track) {
    const std::size_t description = out.OpenFull("stsd", 0);
    out.U32(1);
    const std::size_t entry = out.Open("avc1");
    out.Zeros(6);
    out.U16(1);  // data reference index
    out.Zeros(16);
    out.U16(std::uint16_t(track.info.width));
    out.U16(std::uint16_t(track.info.height));
    out.U32(0x00480000);  // 72 dpi
    out.U32(0x00480000);
    out.U32(0);
    out.U16(1);  // frame count
    out.Zeros(32);
    out.U16(0x0018);  // depth
    out.U16(0xFFFF);
    // The stored lists as they are: the post-processing reads them so.
    const std::size_t configuration = out.Open("avcC");
    out.Bytes(track.sequenceParameterSets.data, track.sequenceParameterSets.used);
    out.Bytes(track.pictureParameterSets.data, track.pictureParameterSets.used);
    out.Close(configuration);
    out.Close(entry);
    out.Close(description);
}

void TimeToSample(BoxWriter& out, const TrackRecord& track) {
    const std::size_t box = out.OpenFull("stts", 0);
    const std::size_t countAt = out.Size();
    out.U32(0);
    std::uint32_t runs = 0;
    const std::size_t count = SampleCount(track);
    const SampleEntry* const samples = Samples(track);
    std::uint32_t run = 1;
    for (std::size_t index = 0; index < count; ++index, ++run) {
        if (index + 1 == count || samples[index + 1].duration != samples[index].duration) {
            out.U32(run);
            out.U32(samples[index].duration);
            ++runs;
            run = 0;
        }
    }
    out.Patch(countAt, runs);
    out.Close(box);
}

void SampleTables(BoxWriter& out, const TrackRecord& track) {
    const std::size_t table = out.Open("stbl");
    SampleDescription(out, track);
    TimeToSample(out, track);

    const std::size_t chunks = out.OpenFull("stsc", 0);
    out.U32(1);
    out.U32(1);  // first chunk
    out.U32(1);  // samples per chunk
    out.U32(1);  // sample description
    out.Close(chunks);

    const std::size_t count = SampleCount(track);
    const SampleEntry* const samples = Samples(track);
    const std::size_t sizes = out.OpenFull("stsz", 0);
    out.U32(0);
    out.U32(std::uint32_t(count));
    for (std::size_t index = 0; index < count; ++index) out.U32(samples[index].size);
    out.Close(sizes);

    const std::size_t offsets = out.OpenFull("stco", 0);
    out.U32(std::uint32_t(count));
    for (std::size_t index = 0; index < count; ++index) out.U32(samples[index].offset);
    out.Close(offsets);

    std::uint32_t syncCount = 0;
    for (std::size_t index = 0; index < count; ++index) syncCount += samples[index].sync;
    // Without the box every sample is a sync sample.
    if (syncCount != count) {
        const std::size_t sync = out.OpenFull("stss", 0);
        out.U32(syncCount);
        for (std::size_t index = 0; index < count; ++index)
            if (samples[index].sync) out.U32(std::uint32_t(index + 1));
        out.Close(sync);
    }
    out.Close(table);
}

void Track(BoxWriter& out, const TrackRecord& track, std::size_t index) {
    const std::size_t box = out.Open("trak");
    TrackHeader(out, track, index);
    const std::size_t media = out.Open("mdia");
    MediaHeader(out, track);
    HandlerReference(out);
    const std::size_t information = out.Open("minf");
    const std::size_t videoHeader = out.OpenFull("vmhd", 1);
    out.Zeros(8);  // graphics mode and colour
    out.Close(videoHeader);
    DataInformation(out);
    SampleTables(out, track);
    out.Close(information);
    out.Close(media);
    out.Close(box);
}

}  // namespace

std::size_t MovieBoxCapacity(Handle& muxer) {
    std::size_t capacity = 256;
    for (std::size_t index = 0; index < TrackCount(muxer); ++index) {
        const TrackRecord& track = Tracks(muxer)[index];
        capacity += 512 + track.samples.used + track.samples.used / 2 + track.sequenceParameterSets.used +
                    track.pictureParameterSets.used;
    }
    return capacity;
}

std::size_t BuildMovieBox(Handle& muxer, std::uint8_t* out) {
    BoxWriter writer(out, MovieBoxCapacity(muxer));
    const std::size_t movie = writer.Open("moov");
    MovieHeader(writer, muxer);
    for (std::size_t index = 0; index < TrackCount(muxer); ++index)
        if (SampleCount(Tracks(muxer)[index]) > 0) Track(writer, Tracks(muxer)[index], index);
    writer.Close(movie);
    return writer.Size();
}

}  // namespace Mp4Muxer
