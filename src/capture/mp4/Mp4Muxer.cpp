#include "capture/mp4/Mp4Muxer.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "capture/mp4/Mp4MuxerState.h"
#include "capture/mp4/Mp4RecoveryIndex.h"

namespace Mp4Muxer {

namespace {

std::atomic<Reallocate> reallocateFunction{nullptr};

void* ReallocateBlock(void* block, std::size_t bytes) {
    const Reallocate reallocate = reallocateFunction.load();
    return reallocate ? reallocate(block, bytes) : std::realloc(block, bytes);
}

constexpr std::size_t InitialTrackBytes = 208;
constexpr std::size_t InitialSampleBytes = 256;
constexpr std::uint64_t LargestFileSize = 0xFFFFFFFFu;

// The parameter sets of the recorder's encoder, start codes included.
constexpr std::uint8_t SequenceParameterSet[] = {0x00, 0x00, 0x00, 0x01, 0x67, 0x42, 0x00, 0x0a, 0xf8, 0x41, 0xa2};
constexpr std::uint8_t PictureParameterSet[] = {0x00, 0x00, 0x00, 0x01, 0x68, 0xce, 0x38, 0x80};

// The error flag as well as the count: a stream whose device refused the
// bytes may still report the whole count.
bool WriteAll(std::FILE* file, const void* bytes, std::size_t count) {
    return std::fwrite(bytes, 1, count, file) == count && !std::ferror(file);
}

TrackRecord* FindTrack(Handle* muxer, int track) {
    if (!muxer || track < 0 || std::size_t(track) >= TrackCount(*muxer)) return nullptr;
    return &Tracks(*muxer)[track];
}

bool ListHolds(const ByteBuffer& list, const std::uint8_t* set, std::size_t size) {
    for (std::size_t at = 0; at + 2 <= list.used;) {
        const std::size_t length = std::size_t(list.data[at]) << 8 | list.data[at + 1];
        if (length == size && std::memcmp(list.data + at + 2, set, size) == 0) return true;
        at += 2 + length;
    }
    return false;
}

int StoreParameterSet(ByteBuffer& list, const std::uint8_t* set, std::size_t size) {
    if (ListHolds(list, set, size)) return Ok;
    const std::size_t before = list.used;
    const std::uint8_t length[2] = {std::uint8_t(size >> 8), std::uint8_t(size)};
    if (!Append(list, length, 2)) return NoMemory;
    if (!Append(list, set, size)) {
        list.used = before;
        return NoMemory;
    }
    return Ok;
}

// Whether the picture's first slice is an IDR slice: walks the Annex-B start
// codes up to the first slice NAL unit (type 1 or 5) and stops there, so a
// sample is not read a second time past its parameter sets and headers.
bool StartsWithIdrSlice(const std::uint8_t* bytes, std::size_t size) {
    const std::uint8_t* const end = bytes + size;
    const std::uint8_t* at = bytes + std::min<std::size_t>(size, 2);
    while (at < end) {
        const auto* one = static_cast<const std::uint8_t*>(std::memchr(at, 1, std::size_t(end - at)));
        if (!one || one + 1 >= end) return false;
        if (one[-1] == 0 && one[-2] == 0) {
            const int type = one[1] & 0x1f;
            if (type == 5) return true;
            if (type == 1) return false;
        }
        at = one + 1;
    }
    return false;
}

// After a failed write: back to the end of the last whole sample, and a
// regular file cut there, so `moov` follows that sample directly.
void CutBackTo(std::FILE* file, std::uint32_t end) {
    std::clearerr(file);
    static_cast<void>(fseeko(file, off_t(end), SEEK_SET));
    const int descriptor = fileno(file);
    struct stat status {};
    if (descriptor >= 0 && fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode))
        static_cast<void>(ftruncate(descriptor, off_t(end)));
}

// Appends a record to the recovery index. A failed write ends the index
// there: what it lists before stays true, and a cut record is ignored when
// it is read.
void WriteIndexRecord(Handle* muxer, const std::vector<std::uint8_t>& record) {
    if (!muxer->index) return;
    if (WriteAll(muxer->index, record.data(), record.size())) return;
    std::fclose(muxer->index);
    muxer->index = nullptr;
}

void FreeHandle(Handle* muxer) {
    for (std::size_t index = 0; index < TrackCount(*muxer); ++index) {
        TrackRecord& track = Tracks(*muxer)[index];
        Release(track.samples);
        Release(track.sequenceParameterSets);
        Release(track.pictureParameterSets);
    }
    Release(muxer->tracks);
    if (muxer->index) std::fclose(muxer->index);
    std::free(muxer);
}

}  // namespace

void SetReallocate(Reallocate reallocate) { reallocateFunction = reallocate; }

void* Allocate(std::size_t bytes) { return ReallocateBlock(nullptr, bytes); }

bool Reserve(ByteBuffer& buffer, std::size_t capacity) {
    void* const data = Allocate(capacity);
    if (!data) return false;
    buffer = {static_cast<std::uint8_t*>(data), 0, capacity};
    return true;
}

bool Append(ByteBuffer& buffer, const void* bytes, std::size_t count) {
    if (buffer.used + count > buffer.capacity) {
        const std::size_t capacity =
            (buffer.capacity + std::max(buffer.capacity / 2, count) + 1024) / 1024 * 1024;
        void* const data = ReallocateBlock(buffer.data, capacity);
        if (!data) return false;
        buffer.data = static_cast<std::uint8_t*>(data);
        buffer.capacity = capacity;
    }
    std::memcpy(buffer.data + buffer.used, bytes, count);
    buffer.used += count;
    return true;
}

void Release(ByteBuffer& buffer) {
    std::free(buffer.data);
    buffer = {};
}

Handle* NewHandle(std::FILE* file) {
    void* const memory = Allocate(sizeof(Handle));
    if (!memory) return nullptr;
    auto* const muxer = new (memory) Handle{};
    muxer->file = file;
    if (!Reserve(muxer->tracks, InitialTrackBytes)) {
        std::free(muxer);
        return nullptr;
    }
    return muxer;
}

Handle* Open(std::FILE* file) {
    if (!file) return nullptr;
    // Unbuffered: a write that fails is seen by the sample it belongs to,
    // not by a later one that happens to flush the buffer.
    std::setvbuf(file, nullptr, _IONBF, 0);
    Handle* const muxer = NewHandle(file);
    if (!muxer) {
        std::fclose(file);
        return nullptr;
    }
    // The placeholder is the first 8 bytes of `ftyp` again; `Close` turns it
    // into the `mdat` header.
    if (!WriteAll(file, FileTypeBox, sizeof FileTypeBox) || !WriteAll(file, FileTypeBox, 8)) {
        FreeHandle(muxer);
        std::fclose(file);
        return nullptr;
    }
    muxer->mediaHeaderPosition = sizeof FileTypeBox;
    muxer->written = sizeof FileTypeBox + 8;
    return muxer;
}

int AttachIndex(Handle* muxer, std::FILE* index) {
    if (!muxer || !index || muxer->index || TrackCount(*muxer) > 0) {
        if (index) std::fclose(index);
        return BadArgument;
    }
    // Unbuffered, as the file: a record is in the file system when the
    // call that wrote it returns, and never before the sample's bytes.
    std::setvbuf(index, nullptr, _IONBF, 0);
    muxer->index = index;
    WriteIndexRecord(muxer, IndexHeader());
    return muxer->index ? Ok : WriteFailed;
}

int AddTrack(Handle* muxer, const Mp4TrackInfo& info) {
    if (!muxer) return BadArgument;
    TrackRecord record{};
    record.info = info;
    if (!Reserve(record.samples, InitialSampleBytes)) return NoMemory;
    if (!Append(muxer->tracks, &record, sizeof record)) {
        Release(record.samples);
        return NoMemory;
    }
    WriteIndexRecord(muxer, IndexTrackRecord(info));
    return int(TrackCount(*muxer) - 1);
}

int SetSps(Handle* muxer, int track) {
    TrackRecord* const record = FindTrack(muxer, track);
    if (!record) return BadArgument;
    const int status =
        StoreParameterSet(record->sequenceParameterSets, SequenceParameterSet, sizeof SequenceParameterSet);
    if (status == Ok) WriteIndexRecord(muxer, IndexParameterSetRecord('S', track));
    return status;
}

int SetPps(Handle* muxer, int track) {
    TrackRecord* const record = FindTrack(muxer, track);
    if (!record) return BadArgument;
    const int status = StoreParameterSet(record->pictureParameterSets, PictureParameterSet, sizeof PictureParameterSet);
    if (status == Ok) WriteIndexRecord(muxer, IndexParameterSetRecord('P', track));
    return status;
}

int PutSample(Handle* muxer, int track, const void* data, std::uint32_t size, std::uint32_t duration) {
    TrackRecord* const record = FindTrack(muxer, track);
    if (!record || !data) return BadArgument;
    if (std::uint64_t(muxer->written) + size > LargestFileSize) return TooLarge;
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    const SampleEntry entry{size, muxer->written, duration ? duration : record->info.defaultDuration,
                            StartsWithIdrSlice(bytes, size) ? 1u : 0u};
    if (!Append(record->samples, &entry, sizeof entry)) return NoMemory;
    if (!WriteAll(muxer->file, bytes, size)) {
        record->samples.used -= sizeof entry;
        CutBackTo(muxer->file, muxer->written);
        return WriteFailed;
    }
    muxer->written += size;
    WriteIndexRecord(muxer, IndexSampleRecord(track, size, entry.duration, entry.sync != 0));
    return Ok;
}

int Close(Handle* muxer) {
    if (!muxer) return BadArgument;
    std::FILE* const file = muxer->file;
    int status = Ok;

    auto* const movie = static_cast<std::uint8_t*>(Allocate(MovieBoxCapacity(*muxer)));
    if (!movie) status = NoMemory;

    // The samples end at the written count, and `moov` goes there.
    const std::uint32_t mediaSize = muxer->written - muxer->mediaHeaderPosition;
    const std::uint8_t mediaHeader[8] = {std::uint8_t(mediaSize >> 24), std::uint8_t(mediaSize >> 16),
                                         std::uint8_t(mediaSize >> 8), std::uint8_t(mediaSize), 'm', 'd', 'a', 't'};
    if (fseeko(file, off_t(muxer->mediaHeaderPosition), SEEK_SET) != 0 ||
        !WriteAll(file, mediaHeader, sizeof mediaHeader) || fseeko(file, off_t(muxer->written), SEEK_SET) != 0) {
        if (status == Ok) status = WriteFailed;
    }
    if (movie) {
        const std::size_t movieSize = BuildMovieBox(*muxer, movie);
        if (status == Ok && !WriteAll(file, movie, movieSize)) status = WriteFailed;
        std::free(movie);
    }
    FreeHandle(muxer);
    if (std::fclose(file) != 0 && status == Ok) status = WriteFailed;
    return status;
}

}  // namespace Mp4Muxer
