#include "import/nifti/VolumeDataLayout.h"

#include <zlib.h>

#include <cstring>
#include <limits>
#include <utility>
#include <vector>

namespace {

constexpr std::size_t NiftiHeaderSize = 348;
constexpr std::size_t NiftiDimAt = 40;
constexpr std::size_t NiftiDatatypeAt = 70;
constexpr std::size_t NiftiVoxOffsetAt = 108;
constexpr std::uintmax_t Largest = std::numeric_limits<std::uintmax_t>::max();

// The bytes of one voxel of a NIfTI "datatype" code, or 0 for none.
std::uintmax_t NiftiDatatypeBytes(std::int16_t datatype) {
    switch (datatype) {
    case 2: case 256: return 1;               // uint8, int8
    case 4: case 512: return 2;               // int16, uint16
    case 128: return 3;                       // rgb24
    case 8: case 16: case 768: case 2304: return 4;  // int32, float32, uint32, rgba32
    case 32: case 64: case 1024: case 1280: return 8;  // complex64, float64, int64, uint64
    case 1536: case 1792: return 16;          // float128, complex128
    case 2048: return 32;                     // complex256
    default: return 0;
    }
}

template <typename Value>
Value ReadValue(const unsigned char* bytes, bool swapped) {
    unsigned char copy[sizeof(Value)];
    std::memcpy(copy, bytes, sizeof(Value));
    if (swapped)
        for (std::size_t low = 0, high = sizeof(Value) - 1; low < high; ++low, --high) std::swap(copy[low], copy[high]);
    Value value;
    std::memcpy(&value, copy, sizeof(Value));
    return value;
}

// The input of an inflating stream, refilled from the source; keeps what it
// has not handed out yet at the front when it refills.
class InflateInput {
public:
    InflateInput(const ByteSource& source, z_stream& stream) : source_(source), stream_(stream) {}

    // Tops the stream's input up to at least `wanted` bytes where the source
    // still has them.
    void Fill(std::size_t wanted) {
        while (!ended_ && stream_.avail_in < wanted) {
            std::memmove(buffer_.data(), stream_.next_in ? stream_.next_in : buffer_.data(), stream_.avail_in);
            const std::size_t got = source_(buffer_.data() + stream_.avail_in, buffer_.size() - stream_.avail_in);
            if (got == 0) ended_ = true;
            stream_.next_in = buffer_.data();
            stream_.avail_in += uInt(got);
        }
    }
    bool Ended() const { return ended_ && stream_.avail_in == 0; }

private:
    const ByteSource& source_;
    z_stream& stream_;
    std::vector<unsigned char> buffer_ = std::vector<unsigned char>(64 * 1024);
    bool ended_ = false;
};

}  // namespace

std::optional<NiftiDataLayout> ReadNiftiDataLayout(const unsigned char* header, std::size_t size) {
    if (size < NiftiHeaderSize) return std::nullopt;
    bool swapped = false;
    if (ReadValue<std::int32_t>(header, false) != std::int32_t(NiftiHeaderSize)) {
        if (ReadValue<std::int32_t>(header, true) != std::int32_t(NiftiHeaderSize)) return std::nullopt;
        swapped = true;
    }
    NiftiDataLayout layout;
    const float offset = ReadValue<float>(header + NiftiVoxOffsetAt, swapped);
    // Negative: data at the end; not a number: none to skip.
    if (offset > 0) layout.offset = offset >= float(Largest) ? Largest : std::uintmax_t(offset);

    const std::uintmax_t typeBytes = NiftiDatatypeBytes(ReadValue<std::int16_t>(header + NiftiDatatypeAt, swapped));
    const std::int16_t dimensions = ReadValue<std::int16_t>(header + NiftiDimAt, swapped);
    if (typeBytes == 0 || dimensions < 1 || dimensions > 7) return layout;
    std::uintmax_t bytes = typeBytes;
    for (int axis = 1; axis <= dimensions; ++axis) {
        // An axis of no length counts as one, as the NIfTI library reads it.
        const std::int16_t length = ReadValue<std::int16_t>(header + NiftiDimAt + 2 * std::size_t(axis), swapped);
        if (length > 1 && __builtin_mul_overflow(bytes, std::uintmax_t(length), &bytes)) bytes = Largest;
    }
    layout.voxelBytes = bytes;
    return layout;
}

std::optional<std::size_t> NrrdHeaderLength(const char* text, std::size_t size) {
    std::size_t start = 0;
    while (start < size) {
        std::size_t end = start;
        while (end < size && text[end] != '\n' && text[end] != '\r') ++end;
        if (end == size) return std::nullopt;  // the last line has no end
        std::size_t next = end + 1;
        if (text[end] == '\r' && next < size && text[next] == '\n') ++next;
        // "\r" at the very end may still be followed by its "\n": not known yet.
        if (text[end] == '\r' && next == size) return std::nullopt;
        if (end == start) return next;
        start = next;
    }
    return std::nullopt;
}

InflatedLength CountInflatedBytes(const ByteSource& source, std::uintmax_t enough) {
    z_stream stream{};
    // 32 added to the window bits: zlib and gzip headers are both taken.
    if (inflateInit2(&stream, MAX_WBITS + 32) != Z_OK) return {};
    struct End {
        z_stream& stream;
        ~End() { inflateEnd(&stream); }
    } end{stream};

    InflateInput input(source, stream);
    std::vector<unsigned char> out(256 * 1024);
    InflatedLength result;
    for (;;) {
        input.Fill(1);
        const uInt availableBefore = stream.avail_in;
        stream.next_out = out.data();
        stream.avail_out = uInt(out.size());
        const int status = inflate(&stream, Z_NO_FLUSH);
        const std::size_t produced = out.size() - stream.avail_out;
        result.bytes += produced;
        if (result.bytes > enough) {
            result.complete = true;
            return result;
        }
        if (status == Z_STREAM_END) {
            // Another gzip member may follow; anything else after the stream
            // is no data.
            input.Fill(2);
            if (stream.avail_in < 2 || stream.next_in[0] != 0x1f || stream.next_in[1] != 0x8b) {
                result.complete = true;
                return result;
            }
            if (inflateReset(&stream) != Z_OK) return result;
            continue;
        }
        if (status != Z_OK && status != Z_BUF_ERROR) return result;  // damaged data
        // Nothing taken and nothing given: the input ended inside the stream.
        const bool progressed = produced > 0 || stream.avail_in != availableBefore;
        if (!progressed && (input.Ended() || status == Z_BUF_ERROR) && stream.avail_out != 0) return result;
    }
}
