// Compressed blocks in their stored form, and bare zlib streams.
#include <sstream>
#include <string>
#include <vector>

#include "foundation/codec/CompressedBuffer.h"
#include "support/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::istringstream in(std::string(fuzzsupport::Text(data, size)), std::ios::binary);
    // Reads up to eight blocks one after another from the same stream, stopping early once a read
    // leaves it failed.
    for (int i = 0; i < 8 && in; ++i) {
        const CompressedBuffer block(in);
        // A block without bytes passes whatever size it declares; one holding 10 bytes must
        // declare 10.
        if (block.Bytes().size() != block.UncompressedSize() && !block.Bytes().empty())
            fuzzsupport::Broken("a read block's size is its bytes'");
        // Deflating a large block at level 9 would take most of the run.
        if (block.Bytes().empty() || block.Bytes().size() > (1 << 16)) continue;
        // Only blocks of 1 to 65536 bytes get here, to be compressed afresh, stored and read back.
        const CompressedBuffer again(block.Bytes().data(), block.Bytes().size());
        std::stringstream stored(std::ios::in | std::ios::out | std::ios::binary);
        again.Write(stored);
        const CompressedBuffer restored(stored);
        if (restored.Bytes() != block.Bytes()) fuzzsupport::Broken("a block reads back from its stored form");
    }

    // The whole input is tried again from its first byte as a bare stream, and the 1048576-byte
    // limit is checked only when inflating succeeds.
    constexpr std::uint32_t Limit = 1 << 20;
    const std::vector<std::uint8_t> stream(data, data + size);
    std::vector<std::uint8_t> output;
    if (UncompressBytes(stream, output, Limit) && output.size() > Limit)
        fuzzsupport::Broken("inflating stays within its limit");
    return 0;
}
