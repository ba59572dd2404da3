/*
 * Checks the SHA-1 and SHA-256 hashers against published digests and against OpenSSL run over the
 * same bytes. Tests of the parameterised suite run once per algorithm: HexOf feeds a message in
 * chosen pieces to the matching hasher, and WithHasher lends a new hasher to a generic lambda. The
 * order of calls is any number of updates, then Final, then reading the digest, with Reset before
 * another message. Further tests hash files from disk, mixed with updates from memory, and compare
 * the portable block functions with the accelerated ones.
 */
#include <gtest/gtest.h>

#include <openssl/evp.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "support/RandomBytes.h"
#include "foundation/codec/Hash.h"
#include "foundation/codec/ShaBlocks.h"

namespace {

// The helpers below treat any value other than Sha1 as SHA-256, so a third algorithm would need a
// branch in each of them.
enum class Algorithm { Sha1, Sha256 };

const char* Name(Algorithm algorithm) {
    return algorithm == Algorithm::Sha1 ? "SHA-1" : "SHA-256";
}

// Lets GoogleTest show the parameter by name in its messages.
void PrintTo(Algorithm algorithm, std::ostream* out) {
    *out << Name(algorithm);
}

// Upper-case hexadecimal written out here, so the references below do not
// lean on the formatting of the code under test.
std::string UpperHex(const unsigned char* bytes, size_t count) {
    static constexpr char Digits[] = "0123456789ABCDEF";
    std::string hex;
    for (size_t i = 0; i < count; ++i) {
        // The high half of the byte goes first: 0xA9 gives 'A' (10), then '9'.
        hex += Digits[bytes[i] >> 4];
        hex += Digits[bytes[i] & 15];
    }
    return hex;
}

// OpenSSL's digest of the bytes, upper-case hexadecimal: the independent
// reference the hashers are checked against.
std::string OpenSslHex(Algorithm algorithm, const std::vector<uint8_t>& bytes) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    const EVP_MD* md = algorithm == Algorithm::Sha1 ? EVP_sha1() : EVP_sha256();
    // OpenSSL returns 1 on success and sets the length, 20 or 32 bytes. EXPECT is used because
    // ASSERT cannot stand in a function that returns a value.
    EXPECT_EQ(EVP_Digest(bytes.data(), bytes.size(), digest, &length, md, nullptr), 1);
    return UpperHex(digest, length);
}

// Calls `check` with a fresh hasher of the algorithm.
template <typename Check>
void WithHasher(Algorithm algorithm, Check check) {
    // Both branches are compiled for every check, so it has to accept either hasher type, as a
    // lambda with an auto& parameter does.
    if (algorithm == Algorithm::Sha1) {
        SHA1 hasher;
        check(hasher);
    } else {
        SHA2 hasher;
        check(hasher);
    }
}

// The cuts are positions in ascending order, none beyond the end. For three bytes and the cut {1},
// the updates get 1 and then 2 bytes. A repeated cut gives an update of length zero.
template <typename Hasher>
std::string HexOfPieces(const std::vector<uint8_t>& bytes, const std::vector<size_t>& cuts) {
    Hasher hasher;
    size_t from = 0;
    for (size_t cut : cuts) {
        hasher.Update(bytes.data() + from, uint32_t(cut - from));
        from = cut;
    }
    // Feeds what is left after the last cut, or the whole message when there are none. For an
    // empty vector data() may be null, so Update has to accept that together with length zero.
    hasher.Update(bytes.data() + from, uint32_t(bytes.size() - from));
    hasher.Final();
    return hasher.GetHexDigest();
}

std::string HexOf(Algorithm algorithm, const std::vector<uint8_t>& bytes, const std::vector<size_t>& cuts = {}) {
    return algorithm == Algorithm::Sha1 ? HexOfPieces<SHA1>(bytes, cuts) : HexOfPieces<SHA2>(bytes, cuts);
}

std::vector<uint8_t> BytesOf(const std::string& text) {
    return std::vector<uint8_t>(text.begin(), text.end());
}

struct Vector {
    std::string message;
    const char* sha1;
    const char* sha256;
};

// The FIPS 180 examples: the empty message, "abc", the two-block 448-bit
// and 896-bit messages, and one million "a".
const std::vector<Vector>& FipsVectors() {
    // Built on the first call and kept, so the message of a million characters is made once for
    // all tests.
    static const std::vector<Vector> vectors = {
        {"", "DA39A3EE5E6B4B0D3255BFEF95601890AFD80709",
         "E3B0C44298FC1C149AFBF4C8996FB92427AE41E4649B934CA495991B7852B855"},
        {"abc", "A9993E364706816ABA3E25717850C26C9CD0D89D",
         "BA7816BF8F01CFEA414140DE5DAE2223B00361A396177A9CB410FF61F20015AD"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq", "84983E441C3BD26EBAAE4AA1F95129E5E54670F1",
         "248D6A61D20638B8E5C026930C3E6039A33CE45964FF2167F6ECEDD419DB06C1"},
        {"abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlmnopqrsmnopqrstnopqrstu",
         "A49B2446A02C645BF419F995B67091253A04A259",
         "CF5B16A778AF8380036CE59E7B0492370B249B11E8F07A51AFAC45037AFEE9D1"},
        {std::string(1000000, 'a'), "34AA973CD4C4DAA4F61EEB2BDBAD27316534016F",
         "CDC76E5C9914FB9281A1C7E284D73E67F1809A48A497200E046D39CCC7112CD0"},
    };
    return vectors;
}

TEST(Hash, FipsVectorsThroughTheHexFunctions) {
    for (const Vector& v : FipsVectors()) {
        EXPECT_EQ(Sha1Hex(String(v.message)), v.sha1) << v.message.size() << " bytes";
        EXPECT_EQ(Sha256Hex(String(v.message)), v.sha256) << v.message.size() << " bytes";
    }
}

// SHA1 takes the vector form here and SHA2 the String form; the form with pointer and length is
// covered by HexOfPieces.
TEST(Hash, FipsVectorsThroughEveryUpdateForm) {
    for (const Vector& v : FipsVectors()) {
        const std::vector<uint8_t> bytes = BytesOf(v.message);
        SHA1 sha1;
        sha1.Update(bytes);
        sha1.Final();
        EXPECT_EQ(sha1.GetHexDigest(), v.sha1);
        SHA2 sha2;
        sha2.Update(String(v.message));
        sha2.Final();
        EXPECT_EQ(sha2.GetHexDigest(), v.sha256);
    }
}

class HashAlgorithm : public testing::TestWithParam<Algorithm> {};

// Padding adds one marker byte and an eight-byte length: 55 + 9 = 64 fills one block exactly,
// while 56 + 9 = 65 needs a second. One block later, 119 + 9 = 128 and 120 + 9 = 129 repeat this.
TEST_P(HashAlgorithm, PaddingBoundariesMatchOpenSsl) {
    // 55 bytes leave just room for the length, 56 push it into a second
    // block; 63, 64 and 65 straddle the block end, 119/120/128 the next.
    for (size_t size : {0, 1, 55, 56, 57, 63, 64, 65, 119, 120, 127, 128, 129}) {
        const std::vector<uint8_t> bytes = RandomBytes(size, uint32_t(size));
        EXPECT_EQ(HexOf(GetParam(), bytes), OpenSslHex(GetParam(), bytes)) << Name(GetParam()) << ", " << size;
    }
}

TEST_P(HashAlgorithm, RandomMessagesMatchOpenSsl) {
    std::mt19937 generator(11);
    for (int round = 0; round < 200; ++round) {
        // The first 150 rounds stay below 600 bytes, and the last 50 go up to 69,999. The fixed
        // seed gives the same messages on every run, so a failure can be repeated.
        const size_t size = generator() % (round < 150 ? 600 : 70000);
        const std::vector<uint8_t> bytes = RandomBytes(size, generator());
        ASSERT_EQ(HexOf(GetParam(), bytes), OpenSslHex(GetParam(), bytes)) << Name(GetParam()) << ", " << size;
    }
}

TEST_P(HashAlgorithm, SplitUpdatesEqualOneUpdate) {
    const std::vector<uint8_t> bytes = RandomBytes(5000, 3);
    const std::string whole = HexOf(GetParam(), bytes);
    EXPECT_EQ(HexOf(GetParam(), BytesOf("abc")), HexOf(GetParam(), BytesOf("abc"), {1}));

    std::vector<size_t> everyByte;
    // Cuts at 1 to 4999 split the 5000 bytes into pieces of one byte, so the hasher has to gather
    // each block from 64 separate updates.
    for (size_t i = 1; i < bytes.size(); ++i)
        everyByte.push_back(i);
    EXPECT_EQ(HexOf(GetParam(), bytes, everyByte), whole);

    std::mt19937 generator(5);
    for (int round = 0; round < 50; ++round) {
        std::vector<size_t> cuts;
        // Steps run from 0 to 199 bytes, so pieces may end inside a block, on its edge or beyond
        // it. A step of 0 repeats a cut and puts an empty update into the middle of the message.
        for (size_t at = generator() % 200; at < bytes.size(); at += generator() % 200)
            cuts.push_back(at);
        EXPECT_EQ(HexOf(GetParam(), bytes, cuts), whole) << "round " << round;
    }
}

TEST_P(HashAlgorithm, ResetStartsANewMessage) {
    const std::vector<uint8_t> first = RandomBytes(300, 1);
    const std::vector<uint8_t> second = RandomBytes(77, 2);
    WithHasher(GetParam(), [&](auto& hasher) {
        hasher.Update(first);
        hasher.Final();
        EXPECT_EQ(hasher.GetHexDigest(), OpenSslHex(GetParam(), first));
        // The digest stays readable after Final, as often as wanted.
        EXPECT_EQ(hasher.GetHexDigest(), OpenSslHex(GetParam(), first));
        // The first message leaves 300 - 4 * 64 = 44 bytes in its last block. If Reset kept those
        // bytes, the length or the old chaining words, the second digest would be wrong.
        hasher.Reset();
        hasher.Update(second);
        hasher.Final();
        EXPECT_EQ(hasher.GetHexDigest(), OpenSslHex(GetParam(), second));
    });
}

TEST_P(HashAlgorithm, GetDigestCopiesTheBytesOfTheHexDigest) {
    const size_t size = GetParam() == Algorithm::Sha1 ? 20 : 32;
    WithHasher(GetParam(), [size](auto& hasher) {
        hasher.Update(String("abc"));
        hasher.Final();
        uint8_t digest[40];
        // The buffer is longer than either digest and filled with a known value, so the byte just
        // behind the digest shows whether GetDigest wrote too far.
        std::memset(digest, 0xEE, sizeof digest);
        ASSERT_TRUE(hasher.GetDigest(digest));
        EXPECT_EQ(UpperHex(digest, size), hasher.GetHexDigest());
        EXPECT_EQ(digest[size], 0xEE) << "wrote past the digest";
        EXPECT_FALSE(hasher.GetDigest(nullptr));
    });
}

INSTANTIATE_TEST_SUITE_P(Both, HashAlgorithm, testing::Values(Algorithm::Sha1, Algorithm::Sha256),
                         [](const auto& info) { return info.param == Algorithm::Sha1 ? "Sha1" : "Sha256"; });

TEST(Hash, UpdateFromFileHashesTheWholeFileThroughTheSystemPathForm) {
    // Larger than several read chunks and not a multiple of them.
    const std::vector<uint8_t> bytes = RandomBytes(3 * 8192 + 1234, 9);
    std::filesystem::create_directories("HashFiles");
    {
        // The inner scope closes the stream before the file is hashed; otherwise the last bytes
        // might still sit in its buffer.
        std::ofstream file("HashFiles/data.bin", std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    SHA2 sha2;
    // The text before the file shows that the file's bytes are added to a message already begun
    // and do not start a new one.
    sha2.Update(String("prefix"));
    // The file was created with a forward slash. On POSIX systems a backslash is an ordinary
    // character in a name, so UpdateFromFile has to convert the path to find it.
    ASSERT_TRUE(sha2.UpdateFromFile("HashFiles\\data.bin"));
    sha2.Final();
    std::vector<uint8_t> expected = BytesOf("prefix");
    expected.insert(expected.end(), bytes.begin(), bytes.end());
    EXPECT_EQ(sha2.GetHexDigest(), OpenSslHex(Algorithm::Sha256, expected));

    SHA1 sha1;
    ASSERT_TRUE(sha1.UpdateFromFile("HashFiles\\data.bin"));
    sha1.Final();
    EXPECT_EQ(sha1.GetHexDigest(), OpenSslHex(Algorithm::Sha1, bytes));
}

// The expected digest is the one of "abc" alone. Reading no bytes counts as success, unlike a file
// that cannot be opened.
TEST(Hash, UpdateFromFileOfAnEmptyFileAddsNothing) {
    std::filesystem::create_directories("HashFiles");
    std::ofstream("HashFiles/empty.bin", std::ios::binary | std::ios::trunc).close();
    SHA1 hasher;
    hasher.Update(String("abc"));
    EXPECT_TRUE(hasher.UpdateFromFile("HashFiles\\empty.bin"));
    hasher.Final();
    EXPECT_EQ(hasher.GetHexDigest(), "A9993E364706816ABA3E25717850C26C9CD0D89D");
}

// Both failures fall between "ab" and "c", and the digest must still be that of "abc". A caller
// may therefore go on with the same hasher after a failed file.
TEST(Hash, UpdateFromFileFailsForMissingFileOrNullPathAndKeepsTheState) {
    SHA2 hasher;
    hasher.Update(String("ab"));
    EXPECT_FALSE(hasher.UpdateFromFile("HashFiles\\no such file.bin"));
    EXPECT_FALSE(hasher.UpdateFromFile(nullptr));
    hasher.Update(String("c"));
    hasher.Final();
    EXPECT_EQ(hasher.GetHexDigest(), "BA7816BF8F01CFEA414140DE5DAE2223B00361A396177A9CB410FF61F20015AD");
}

// On Linux a folder can often be opened for reading, and the error comes with the first read.
// Checking the open alone would take it for an empty file.
TEST(Hash, UpdateFromFileFailsForAFolder) {
    std::filesystem::create_directories("HashFiles/folder");
    SHA1 hasher;
    EXPECT_FALSE(hasher.UpdateFromFile("HashFiles\\folder"));
}

// The accelerated block functions must agree with the portable ones on
// arbitrary chaining words, not only on the initial ones.
TEST(ShaBlocks, AcceleratedAndPortableBlockFunctionsAgree) {
#if defined(__x86_64__) || defined(__i386__)
    if (!sha::CpuHasShaExtensions())
        GTEST_SKIP() << "this processor has no SHA extensions";
    std::mt19937 generator(21);
    for (size_t blocks : {1, 2, 3, 17}) {
        const std::vector<uint8_t> data = RandomBytes(64 * blocks, generator());
        // Eight words serve both algorithms: SHA-256 uses all of them, SHA-1 the first five, so
        // its comparison covers 5 * 4 = 20 bytes.
        uint32_t portable[8], accelerated[8];
        for (uint32_t& word : portable)
            word = generator();
        std::memcpy(accelerated, portable, sizeof portable);
        sha::Sha1BlocksPortable(portable, data.data(), blocks);
        sha::Sha1BlocksShaNi(accelerated, data.data(), blocks);
        EXPECT_EQ(std::memcmp(portable, accelerated, 5 * 4), 0) << "SHA-1, " << blocks << " blocks";
        // The block functions update the words in place, so both arrays are made equal again
        // before SHA-256. It starts from the SHA-1 result, which is as good an arbitrary state as
        // any.
        std::memcpy(accelerated, portable, sizeof portable);
        sha::Sha256BlocksPortable(portable, data.data(), blocks);
        sha::Sha256BlocksShaNi(accelerated, data.data(), blocks);
        EXPECT_EQ(std::memcmp(portable, accelerated, sizeof portable), 0) << "SHA-256, " << blocks << " blocks";
    }
#else
    GTEST_SKIP() << "no accelerated block functions on this architecture";
#endif
}

} // namespace
