#pragma once

#include "foundation/codec/ShaBlocks.h"
#include "foundation/text/String.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// The hasher interface shared by SHA-1 and SHA-256. Hashers live as local
// objects of their concrete type, so the destructor is protected and not
// virtual: deleting through this interface is not allowed.
class Hash_t {
public:
    virtual void Reset() = 0;
    virtual void Update(const std::vector<uint8_t>& bytes) = 0;
    virtual void Update(const String& text) = 0;
    virtual void Update(const void* data, uint32_t length) = 0;
    // Adds the whole file; false when it cannot be opened or read entirely.
    [[nodiscard]] virtual bool UpdateFromFile(const char* path) = 0;
    virtual void Final() = 0;
    virtual String GetHexDigest() = 0;
    [[nodiscard]] virtual bool GetDigest(uint8_t* destination) = 0;

protected:
    Hash_t() = default;
    Hash_t(const Hash_t&) = default;
    Hash_t& operator=(const Hash_t&) = default;
    ~Hash_t() = default;
};

// SHA-1 and SHA-256 differ only in their chaining words and block function:
// buffering, padding and digest output are the same and live here.
class ShaHash : public Hash_t {
public:
    void Reset() override;
    void Update(const std::vector<uint8_t>& bytes) override;
    void Update(const String& text) override;
    void Update(const void* data, uint32_t length) override;
    [[nodiscard]] bool UpdateFromFile(const char* path) override;
    // Wipes the message state afterwards: only the digest stays meaningful
    // until the next Reset.
    void Final() override;
    String GetHexDigest() override;
    [[nodiscard]] bool GetDigest(uint8_t* destination) override;

protected:
    ShaHash(const uint32_t* initialState, size_t words, sha::BlockFunction compress);
    ~ShaHash() = default;

private:
    static constexpr size_t BlockSize = 64;

    void Append(const uint8_t* data, size_t length);
    size_t DigestSize() const { return words_ * 4; }

    const uint32_t* initialState_;
    size_t words_;
    sha::BlockFunction compress_;
    uint32_t state_[8] = {};
    uint8_t block_[BlockSize] = {};
    size_t pending_ = 0;
    uint64_t messageBytes_ = 0;
    uint8_t digest_[32] = {};
};

class SHA1 final : public ShaHash {
public:
    SHA1();
};

class SHA2 final : public ShaHash {
public:
    SHA2();
};

// Upper-case hexadecimal digests of a text's bytes (no terminator).
String Sha1Hex(const String& text);
String Sha256Hex(const String& text);
