#pragma once
// C streams over test objects (glibc's fopencookie), so the writer meets
// failing writes, short writes and files larger than the disk without a
// real device doing so.
#include <stdio.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

namespace mp4test {

// A file in memory that can refuse one write: the first write reaching
// past `failAt` keeps the bytes before that position and reports only
// those (0 for none: a cookie's error); later writes succeed again. Seeks
// move the position as in a file, which never shrinks.
struct MemoryFile {
    std::vector<std::uint8_t> bytes;
    std::uint64_t position = 0;
    std::uint64_t failAt = std::numeric_limits<std::uint64_t>::max();
    int failures = 0;
    int closes = 0;

    std::FILE* Open() {
        const cookie_io_functions_t functions{nullptr, &Write, &Seek, &Close};
        return fopencookie(this, "wb", functions);
    }

private:
    static ssize_t Write(void* cookie, const char* data, std::size_t size) {
        auto& file = *static_cast<MemoryFile*>(cookie);
        std::size_t accepted = size;
        const bool fails = file.position + size > file.failAt;
        if (fails) accepted = file.failAt > file.position ? std::size_t(file.failAt - file.position) : 0;
        if (file.bytes.size() < file.position + accepted) file.bytes.resize(file.position + accepted);
        if (accepted > 0) std::memcpy(file.bytes.data() + file.position, data, accepted);
        file.position += accepted;
        if (fails) {
            // The refusal is spent: the rest of the run writes again.
            file.failAt = std::numeric_limits<std::uint64_t>::max();
            ++file.failures;
        }
        return ssize_t(accepted);
    }
    static int Seek(void* cookie, off64_t* offset, int whence) {
        auto& file = *static_cast<MemoryFile*>(cookie);
        const std::int64_t base = whence == SEEK_SET   ? 0
                                  : whence == SEEK_CUR ? std::int64_t(file.position)
                                                       : std::int64_t(file.bytes.size());
        if (base + *offset < 0) return -1;
        file.position = std::uint64_t(base + *offset);
        *offset = off64_t(file.position);
        return 0;
    }
    static int Close(void* cookie) {
        ++static_cast<MemoryFile*>(cookie)->closes;
        return 0;
    }
};

// A file that keeps no sample bytes: it counts what is written and where the
// end is, allows any seek, and keeps the bytes written after the first seek
// (the writer seeks only when closing), each segment with its position.
struct DiscardingFile {
    struct Segment {
        std::uint64_t position;
        std::vector<std::uint8_t> bytes;
    };
    std::uint64_t position = 0;
    std::uint64_t end = 0;
    bool seeked = false;
    std::vector<Segment> segments;
    int closes = 0;

    std::FILE* Open() {
        const cookie_io_functions_t functions{nullptr, &Write, &Seek, &Close};
        return fopencookie(this, "wb", functions);
    }

    // The kept bytes at `position`, `count` of them; empty when not kept.
    std::vector<std::uint8_t> Kept(std::uint64_t at, std::size_t count) const {
        for (const Segment& segment : segments)
            if (segment.position <= at && at + count <= segment.position + segment.bytes.size())
                return {segment.bytes.begin() + std::ptrdiff_t(at - segment.position),
                        segment.bytes.begin() + std::ptrdiff_t(at - segment.position + count)};
        return {};
    }

private:
    static ssize_t Write(void* cookie, const char* data, std::size_t size) {
        auto& file = *static_cast<DiscardingFile*>(cookie);
        if (file.seeked) {
            if (!file.segments.empty() &&
                file.segments.back().position + file.segments.back().bytes.size() == file.position)
                file.segments.back().bytes.insert(file.segments.back().bytes.end(), data, data + size);
            else
                file.segments.push_back({file.position, std::vector<std::uint8_t>(data, data + size)});
        }
        file.position += size;
        file.end = std::max(file.end, file.position);
        return ssize_t(size);
    }
    static int Seek(void* cookie, off64_t* offset, int whence) {
        auto& file = *static_cast<DiscardingFile*>(cookie);
        const std::int64_t base = whence == SEEK_SET   ? 0
                                  : whence == SEEK_CUR ? std::int64_t(file.position)
                                                       : std::int64_t(file.end);
        if (base + *offset < 0) return -1;
        file.position = std::uint64_t(base + *offset);
        *offset = off64_t(file.position);
        file.seeked = true;
        return 0;
    }
    static int Close(void* cookie) {
        ++static_cast<DiscardingFile*>(cookie)->closes;
        return 0;
    }
};

}  // namespace mp4test
