// Where a volume file's voxels begin and how many bytes its data holds: the
// NIfTI header's offset and stored size, the end of an NRRD header, and the
// counting inflate of a zlib or gzip stream (the first byte chooses). None
// reads past the bytes it is given, and the counting inflate, fed in uneven
// pieces, agrees with zlib's own one-call inflate of the same bytes.
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>
#include <vector>

#include "import/nifti/VolumeDataLayout.h"
#include "support/FuzzSupport.h"

namespace {

// The input handed out in pieces of uneven size, as a file's reads may come.
ByteSource PiecesOf(std::string_view bytes, std::size_t& position) {
    return [bytes, &position](unsigned char* buffer, std::size_t capacity) {
        const std::size_t piece = std::min({capacity, bytes.size() - position, 1 + position % 7919});
        std::memcpy(buffer, bytes.data() + position, piece);
        position += piece;
        return piece;
    };
}

// zlib's own one-call answer for the first stream of the bytes.
struct FirstStream {
    bool ended = false;        // it ended with its check intact
    bool alone = false;        // and nothing follows it
    std::uintmax_t bytes = 0;  // what it inflated to, up to a little past the limit
};

FirstStream InflateFirstStream(std::string_view bytes, std::uintmax_t limit) {
    FirstStream first;
    z_stream stream{};
    if (inflateInit2(&stream, MAX_WBITS + 32) != Z_OK) return first;
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    stream.avail_in = uInt(bytes.size());
    std::vector<unsigned char> out(4096);
    int status = Z_OK;
    while (status == Z_OK && first.bytes <= limit) {
        stream.next_out = out.data();
        stream.avail_out = uInt(out.size());
        status = inflate(&stream, Z_FINISH);
        first.bytes += out.size() - stream.avail_out;
        if (status == Z_BUF_ERROR && stream.avail_out == 0) status = Z_OK;  // only the output was full
    }
    first.ended = status == Z_STREAM_END;
    first.alone = first.ended && stream.avail_in == 0;
    inflateEnd(&stream);
    return first;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::string_view bytes = fuzzsupport::Text(data + 1, size - 1);
    switch (data[0] % 3) {
    case 0: {
        const std::vector<unsigned char> header(bytes.begin(), bytes.end());
        const std::optional<NiftiDataLayout> layout = ReadNiftiDataLayout(header.data(), header.size());
        if (layout && header.size() < 348) fuzzsupport::Broken("a NIfTI layout comes from a whole header");
        break;
    }
    case 1: {
        const std::optional<std::size_t> length = NrrdHeaderLength(bytes.data(), bytes.size());
        if (!length) break;
        if (*length == 0 || *length > bytes.size()) fuzzsupport::Broken("an NRRD header ends within its bytes");
        // Without the end of its last line, the header is empty or ends with
        // the end of the line before: its last line is empty.
        std::string_view header = bytes.substr(0, *length);
        header.remove_suffix(header.ends_with("\r\n") ? 2 : 1);
        if (!header.empty() && header.back() != '\n' && header.back() != '\r')
            fuzzsupport::Broken("an NRRD header ends with an empty line");
        break;
    }
    default: {
        // Inflating stops once more than `enough` bytes came out; a bomb of
        // the fuzzer's making costs no more than that.
        constexpr std::uintmax_t enough = 1 << 16;
        std::size_t position = 0;
        const InflatedLength counted = CountInflatedBytes(PiecesOf(bytes, position), enough);
        if (position > bytes.size()) fuzzsupport::Broken("inflating reads within its input");
        const FirstStream first = InflateFirstStream(bytes, enough);
        if (first.bytes > enough) break;
        if (first.alone && (!counted.complete || counted.bytes != first.bytes))
            fuzzsupport::Broken("a single whole stream is complete, with zlib's length");
        if (!first.ended && counted.complete) fuzzsupport::Broken("a stream zlib cannot finish is not complete");
        break;
    }
    }
    return 0;
}
