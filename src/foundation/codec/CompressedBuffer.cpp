#include "foundation/codec/CompressedBuffer.h"

#include "foundation/codec/ByteOrder.h"
#include "foundation/logging/Log.h"
#include "foundation/threads/ParallelFor.h"

#include <zlib.h>

#include <algorithm>
#include <istream>
#include <limits>
#include <new>
#include <ostream>

namespace {

constexpr int Level = 9;

// Runs one deflate or inflate call over whole buffers; Init, Step and End
// are zlib's functions for the chosen direction.
template <typename Init, typename Step, typename End>
bool RunZlib(Init init, Step step, End end, const uint8_t* source, uint32_t sourceLength,
             uint8_t* destination, uint32_t& destinationLength) {
    if (!source || !destination || sourceLength == 0 || destinationLength == 0)
        return false;
    z_stream stream{};
    int status = init(stream);
    if (status != Z_OK) {
        LogZlibError(status);
        return false;
    }
    stream.next_in = const_cast<Bytef*>(source);
    stream.avail_in = sourceLength;
    stream.next_out = destination;
    stream.avail_out = destinationLength;
    status = step(&stream, Z_FINISH);
    const bool finished = status == Z_STREAM_END;
    if (finished)
        destinationLength = uint32_t(stream.total_out);
    end(&stream);
    if (!finished)
        LogZlibError(status);
    return finished;
}

// Blocks larger than one piece are deflated a piece per thread at the same
// level, as pigz does: each piece starts from the 32 KiB before it as its
// dictionary, so matches reach back across the cut as in one stream, and all
// but the last end on a byte boundary (a sync flush) so the raw pieces join
// into one deflate stream that any inflater reads. Level 9 spends seconds
// per 40 MB volume on one core; the pieces cost a few bytes each.
constexpr uint32_t PieceSize = uint32_t(1) << 22;
constexpr uint32_t WindowSize = uint32_t(1) << 15;

struct Piece {
    std::vector<uint8_t> bytes;
    uLong adler = 1;
    bool done = false;
};

// One piece as raw deflate: the window before it as dictionary, a sync
// flush at its end, or the final block for the last one.
void DeflatePiece(const uint8_t* block, uint32_t begin, uint32_t end, bool last, Piece& piece) {
    z_stream stream{};
    int status = deflateInit2(&stream, Level, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
    if (status != Z_OK) {
        LogZlibError(status);
        return;
    }
    const uint32_t window = std::min(begin, WindowSize);
    if (window > 0)
        status = deflateSetDictionary(&stream, block + begin - window, window);
    const uint32_t length = end - begin;
    // The flush marker and the final empty block come on top of the bound.
    piece.bytes.resize(deflateBound(&stream, length) + 64);
    stream.next_in = const_cast<Bytef*>(block + begin);
    stream.avail_in = length;
    stream.next_out = piece.bytes.data();
    stream.avail_out = uInt(piece.bytes.size());
    if (status == Z_OK)
        status = deflate(&stream, last ? Z_FINISH : Z_SYNC_FLUSH);
    piece.done = last ? status == Z_STREAM_END : status == Z_OK && stream.avail_in == 0 && stream.avail_out > 0;
    piece.bytes.resize(stream.total_out);
    deflateEnd(&stream);
    if (!piece.done)
        LogZlibError(status == Z_OK ? Z_BUF_ERROR : status);
    piece.adler = adler32_z(1, block + begin, length);
}

// How a block above one piece is cut: into pieces of at most PieceSize, as
// many as a whole number of rounds of the threads, all of one length. Each
// thread then gets the same share: ten 4 MiB pieces on eight threads would
// take two rounds with six threads idle in the second.
struct Cuts {
    uint32_t total;
    uint32_t count;
    uint32_t length;
    uint32_t Begin(uint32_t i) const { return i * length; }
    uint32_t End(uint32_t i) const { return i + 1 == count ? total : (i + 1) * length; }
};

Cuts CutIntoPieces(uint32_t sourceLength) {
    const uint32_t least = (sourceLength + PieceSize - 1) / PieceSize;
    const uint32_t threads = uint32_t(ParallelThreadCount(std::numeric_limits<std::size_t>::max()));
    const uint32_t rounds = (least + threads - 1) / threads;
    const uint32_t wanted = rounds * threads;
    const uint32_t length = uint32_t((uint64_t(sourceLength) + wanted - 1) / wanted);
    return Cuts{sourceLength, (sourceLength + length - 1) / length, length};
}

// The block as one zlib stream (level-9 header, the joined pieces, the
// Adler-32 of the whole block), its pieces deflated on several threads.
bool DeflateInPieces(const uint8_t* source, uint32_t sourceLength, std::vector<uint8_t>& output) {
    const Cuts cuts = CutIntoPieces(sourceLength);
    std::vector<Piece> pieces(cuts.count);
    // A piece that runs out of memory is left undone, which fails the block.
    ParallelFor(cuts.count, [&](std::size_t i) {
        const uint32_t piece = uint32_t(i);
        try {
            DeflatePiece(source, cuts.Begin(piece), cuts.End(piece), piece + 1 == cuts.count, pieces[i]);
        } catch (const std::bad_alloc&) {
            LogZlibError(Z_MEM_ERROR);
        }
    });

    size_t total = 2 + 4;
    uLong adler = 1;
    for (uint32_t i = 0; i < cuts.count; ++i) {
        if (!pieces[i].done)
            return false;
        total += pieces[i].bytes.size();
        adler = adler32_combine(adler, pieces[i].adler, z_off_t(cuts.End(i) - cuts.Begin(i)));
    }
    output.clear();
    output.reserve(total);
    output.push_back(0x78);
    output.push_back(0xDA);
    for (const Piece& piece : pieces)
        output.insert(output.end(), piece.bytes.begin(), piece.bytes.end());
    for (int shift = 24; shift >= 0; shift -= 8)
        output.push_back(uint8_t(adler >> shift));
    return true;
}

// Deflates a whole block into `output`, sized to zlib's worst case so small
// or incompressible blocks still fit, and trims it to the compressed size.
bool DeflateInto(const uint8_t* source, uint32_t sourceLength, std::vector<uint8_t>& output) {
    if (source && sourceLength > PieceSize)
        return DeflateInPieces(source, sourceLength, output);
    uint32_t length = uint32_t(std::min<uLong>(compressBound(sourceLength), std::numeric_limits<uint32_t>::max()));
    output.resize(length);
    if (!ZlibCompress(source, sourceLength, output.data(), length))
        return false;
    output.resize(length);
    return true;
}

void WriteLittleEndian(std::ostream& stream, uint32_t value) {
    const char bytes[4] = {char(value), char(value >> 8), char(value >> 16), char(value >> 24)};
    stream.write(bytes, 4);
}

bool ReadLittleEndian(std::istream& stream, uint32_t& value) {
    unsigned char bytes[4];
    if (!stream.read(reinterpret_cast<char*>(bytes), 4))
        return false;
    value = LittleEndian32(bytes);
    return true;
}

// Grows a block to exactly newSize bytes. A vector left to grow on its own
// doubles its capacity, and each fresh allocation costs a page fault per
// page touched; growing to the exact size keeps the final trim free.
void GrowExactly(std::vector<uint8_t>& block, size_t newSize) {
    block.reserve(newSize);
    block.resize(newSize);
}

// Inflates a whole zlib stream into `output`, never past `limit` bytes, and
// trims it to what the stream gave. The output starts at eight times the
// compressed bytes present (a little more for the smallest blocks), which
// holds most blocks in one allocation, and doubles only while the stream
// keeps delivering, so neither a stored size that overstates the block (a
// corrupt header) nor a generous limit costs more memory than the real data.
// Failures are logged as one call of ZlibUncompress would log them.
bool InflateBounded(const uint8_t* source, uint32_t sourceLength, uint32_t limit, std::vector<uint8_t>& output) {
    constexpr uint64_t SmallestStart = 256;
    constexpr uint64_t StartRatio = 8;
    if (!source || sourceLength == 0 || limit == 0)
        return false;
    z_stream stream{};
    int status = inflateInit(&stream);
    if (status != Z_OK) {
        LogZlibError(status);
        return false;
    }
    output.clear();
    GrowExactly(output, size_t(std::min<uint64_t>(
                            limit, std::max<uint64_t>(uint64_t(sourceLength) * StartRatio, SmallestStart))));
    stream.next_in = const_cast<Bytef*>(source);
    stream.avail_in = sourceLength;
    stream.next_out = output.data();
    stream.avail_out = uInt(output.size());
    for (;;) {
        status = inflate(&stream, Z_FINISH);
        if (status != Z_BUF_ERROR || stream.avail_out != 0 || output.size() >= limit)
            break;
        const size_t used = output.size();
        GrowExactly(output, size_t(std::min<uint64_t>(limit, uint64_t(used) * 2)));
        stream.next_out = output.data() + used;
        stream.avail_out = uInt(output.size() - used);
    }
    const bool finished = status == Z_STREAM_END;
    const size_t total = stream.total_out;
    inflateEnd(&stream);
    if (!finished) {
        LogZlibError(status);
        output = {};
        return false;
    }
    output.resize(total);
    return true;
}

// The bytes left in a stream that can tell, or 0 when it cannot.
uint64_t BytesLeft(std::istream& stream) {
    const std::istream::pos_type here = stream.tellg();
    if (here == std::istream::pos_type(-1))
        return 0;
    stream.seekg(0, std::ios::end);
    const std::istream::pos_type end = stream.tellg();
    stream.seekg(here);
    if (end == std::istream::pos_type(-1) || !stream)
        return 0;
    return end > here ? uint64_t(end - here) : 0;
}

// Reads exactly count bytes, growing the block only as data arrives, so a
// size from a corrupt header cannot make us allocate what is not there. A
// stream that holds the whole block is read in one allocation.
bool ReadBlock(std::istream& stream, uint32_t count, std::vector<uint8_t>& block) {
    constexpr size_t Chunk = size_t(1) << 20;
    block.clear();
    if (BytesLeft(stream) >= count)
        block.reserve(count);
    while (block.size() < count) {
        const size_t offset = block.size();
        // Within a reserved block this never reallocates; otherwise the
        // vector's own growth keeps the copying linear.
        block.resize(offset + std::min<size_t>(Chunk, count - offset));
        if (!stream.read(reinterpret_cast<char*>(block.data() + offset), std::streamsize(block.size() - offset)))
            return false;
    }
    return true;
}

} // namespace

bool ZlibCompress(const uint8_t* source, uint32_t sourceLength, uint8_t* destination,
                  uint32_t& destinationLength) {
    return RunZlib([](z_stream& s) { return deflateInit(&s, Level); }, deflate, deflateEnd, source, sourceLength,
                   destination, destinationLength);
}

bool ZlibUncompress(const uint8_t* source, uint32_t sourceLength, uint8_t* destination,
                    uint32_t& destinationLength) {
    return RunZlib([](z_stream& s) { return inflateInit(&s); }, inflate, inflateEnd, source, sourceLength,
                   destination, destinationLength);
}

bool CompressBytes(const std::vector<uint8_t>& input, std::vector<uint8_t>& output) {
    if (input.size() > std::numeric_limits<uint32_t>::max())
        return false;
    return DeflateInto(input.data(), uint32_t(input.size()), output);
}

bool UncompressBytes(const std::vector<uint8_t>& input, std::vector<uint8_t>& output, uint32_t uncompressedSize) {
    if (input.size() > std::numeric_limits<uint32_t>::max())
        return false;
    // The size usually comes from a file: it caps the output but does not
    // size it up front.
    return InflateBounded(input.data(), uint32_t(input.size()), uncompressedSize, output);
}

void LogZlibError(int code) {
    switch (code) {
    case Z_VERSION_ERROR:
        Log("zlib version mismatch!\n");
        break;
    case Z_BUF_ERROR:
        Log("zlib buffer error!\n");
        break;
    case Z_MEM_ERROR:
        Log("out of memory\n");
        break;
    case Z_DATA_ERROR:
        Log("invalid or incomplete deflate data\n");
        break;
    case Z_STREAM_ERROR:
        Log("invalid compression level\n");
        break;
    case Z_ERRNO:
        Log("error reading stdin\n");
        break;
    default:
        Log("Zlib error!");
        break;
    }
}

CompressedBuffer::CompressedBuffer(const void* data, size_t size) {
    if (size > std::numeric_limits<uint32_t>::max())
        return;
    uncompressedSize_ = uint32_t(size);
    if (!data || size == 0)
        return;
    if (!DeflateInto(static_cast<const uint8_t*>(data), uncompressedSize_, bytes_)) {
        bytes_ = {};
        return;
    }
    bytes_.shrink_to_fit();
    compressedSize_ = int32_t(bytes_.size());
}

CompressedBuffer::CompressedBuffer(std::istream& stream) {
    Read(stream);
}

bool CompressedBuffer::Write(std::ostream& stream) const {
    if (!stream)
        return false;
    WriteLittleEndian(stream, uint32_t(compressedSize_));
    WriteLittleEndian(stream, uncompressedSize_);
    stream.write(reinterpret_cast<const char*>(bytes_.data()), std::streamsize(bytes_.size()));
    return true;
}

void CompressedBuffer::Read(std::istream& stream) {
    uint32_t storedCompressed = 0;
    uint32_t storedUncompressed = 0;
    if (!stream || !ReadLittleEndian(stream, storedCompressed) || !ReadLittleEndian(stream, storedUncompressed))
        return;
    // -1 marks a block whose compression had failed and 0 an empty one:
    // neither has data behind it, and the fields after them follow directly.
    const int32_t compressed = int32_t(storedCompressed);
    if (compressed == -1 || compressed == 0)
        return;
    // Anything else that cannot be right leaves the stream failed, as a
    // short read would, so the caller does not read on from the middle of
    // the block.
    auto corrupt = [&stream](const char* text) {
        Log(text);
        stream.setstate(std::ios::failbit);
    };
    if (compressed < 0)
        return corrupt("Compressed block with a negative size");
    if (storedUncompressed == 0 || !InflatedSizePossible(storedCompressed, storedUncompressed))
        return corrupt("Compressed block sizes do not match");

    std::vector<uint8_t> scratch;
    if (!ReadBlock(stream, storedCompressed, scratch))
        return corrupt("Compressed block larger than the data present");
    if (!InflateBounded(scratch.data(), storedCompressed, storedUncompressed, bytes_))
        return;
    bytes_.shrink_to_fit();
    compressedSize_ = compressed;
    uncompressedSize_ = uint32_t(bytes_.size());
}
