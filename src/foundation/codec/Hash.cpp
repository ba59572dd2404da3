/*
 * Computes SHA-1 and SHA-256 digests of memory, texts and files. The Update overloads feed Append,
 * which gathers input into 64-byte blocks and hands them to the block function given by the
 * concrete class; Final pads the rest and fills digest_, which the getters read. The constructor
 * already resets, so the order is Update as often as needed, Final, then a getter. Another message
 * needs Reset first, because Final leaves the chaining words zeroed.
 */
#include "foundation/codec/Hash.h"

#include "foundation/paths/NativePath.h"

#include <algorithm>
#include <cstring>
#include <fstream>

namespace {

constexpr uint32_t Sha1Initial[5] = {0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476, 0xc3d2e1f0};
constexpr uint32_t Sha256Initial[8] = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                                       0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};

constexpr size_t FileChunk = 8192;

template <typename Hasher>
String HexDigestOf(const String& text) {
    Hasher hasher;
    hasher.Update(text);
    hasher.Final();
    return hasher.GetHexDigest();
}

} // namespace

// Keeps the pointer rather than a copy, since Reset reads the initial words again; the table must
// outlive the hasher.
ShaHash::ShaHash(const uint32_t* initialState, size_t words, sha::BlockFunction compress)
    : initialState_(initialState), words_(words), compress_(compress) {
    Reset();
}

void ShaHash::Reset() {
    std::copy_n(initialState_, words_, state_);
    std::memset(block_, 0, sizeof block_);
    pending_ = 0;
    messageBytes_ = 0;
}

void ShaHash::Update(const std::vector<uint8_t>& bytes) {
    Append(bytes.data(), bytes.size());
}

void ShaHash::Update(const String& text) {
    Append(reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

void ShaHash::Update(const void* data, uint32_t length) {
    if (data)
        Append(static_cast<const uint8_t*>(data), length);
}

// Between calls pending_ stays below BlockSize. With 60 bytes pending and 100 arriving, 4 complete
// the buffered block, 64 are hashed in place and 32 wait in block_.
void ShaHash::Append(const uint8_t* data, size_t length) {
    messageBytes_ += length;
    if (pending_ > 0) {
        const size_t taken = std::min(length, BlockSize - pending_);
        std::memcpy(block_ + pending_, data, taken);
        pending_ += taken;
        data += taken;
        length -= taken;
        if (pending_ < BlockSize)
            return;
        compress_(state_, block_, 1);
        pending_ = 0;
    }
    // Whole blocks are hashed straight from the caller's memory.
    const size_t blocks = length / BlockSize;
    if (blocks > 0)
        compress_(state_, data, blocks);
    data += blocks * BlockSize;
    length -= blocks * BlockSize;
    if (length > 0)
        std::memcpy(block_, data, length);
    pending_ = length;
}

bool ShaHash::UpdateFromFile(const char* path) {
    if (!path)
        return false;
    std::ifstream file(ToNativePath(path), std::ios::binary);
    if (!file)
        return false;
    // The size is measured once and sets how much is read. An empty file succeeds and adds
    // nothing; a short read returns false with the earlier chunks already hashed, so the hasher
    // needs Reset before reuse.
    file.seekg(0, std::ios::end);
    const std::streamoff size = file.tellg();
    if (size < 0)
        return false;
    file.seekg(0, std::ios::beg);

    char chunk[FileChunk];
    for (std::streamoff total = 0; total < size;) {
        file.read(chunk, std::streamsize(std::min<std::streamoff>(FileChunk, size - total)));
        const std::streamsize got = file.gcount();
        if (got <= 0)
            return false;
        Update(chunk, uint32_t(got));
        total += got;
    }
    return true;
}

void ShaHash::Final() {
    // Padding: 0x80, zeros up to 8 bytes short of a block boundary, then the
    // message length in bits, big-endian. It spills into a second block when
    // fewer than 9 bytes of the last one are free.
    uint8_t tail[2 * BlockSize] = {};
    std::memcpy(tail, block_, pending_);
    tail[pending_] = 0x80;
    // With 55 bytes pending, the marker and the 8 length bytes fill one block exactly; with 56,
    // two blocks are needed. A 3-byte message stores 24 in the last byte.
    const size_t tailSize = pending_ < BlockSize - 8 ? BlockSize : 2 * BlockSize;
    const uint64_t bits = messageBytes_ * 8;
    for (int i = 0; i < 8; ++i)
        tail[tailSize - 1 - i] = uint8_t(bits >> (8 * i));
    compress_(state_, tail, tailSize / BlockSize);

    // Shifts write each word high byte first whatever the machine's byte order.
    for (size_t i = 0; i < words_; ++i) {
        digest_[4 * i] = uint8_t(state_[i] >> 24);
        digest_[4 * i + 1] = uint8_t(state_[i] >> 16);
        digest_[4 * i + 2] = uint8_t(state_[i] >> 8);
        digest_[4 * i + 3] = uint8_t(state_[i]);
    }
    std::memset(state_, 0, sizeof state_);
    std::memset(block_, 0, sizeof block_);
    pending_ = 0;
    messageBytes_ = 0;
}

// Reset leaves digest_ alone, so this gives the last finished digest even while a new message is
// being added.
String ShaHash::GetHexDigest() {
    return BytesToHex(std::vector<uint8_t>(digest_, digest_ + DigestSize()));
}

bool ShaHash::GetDigest(uint8_t* destination) {
    if (!destination)
        return false;
    // The destination must have room for 20 bytes with SHA1 and 32 with SHA2.
    std::memcpy(destination, digest_, DigestSize());
    return true;
}

SHA1::SHA1() : ShaHash(Sha1Initial, 5, sha::Sha1Blocks()) {}

SHA2::SHA2() : ShaHash(Sha256Initial, 8, sha::Sha256Blocks()) {}

String Sha1Hex(const String& text) {
    return HexDigestOf<SHA1>(text);
}

String Sha256Hex(const String& text) {
    return HexDigestOf<SHA2>(text);
}
