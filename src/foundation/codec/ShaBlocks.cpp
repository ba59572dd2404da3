/*
 * Folds 64-byte message blocks into the chaining words of SHA-1 and SHA-256, in portable C++ and,
 * on x86, with the processor's SHA instructions. Sha1Blocks and Sha256Blocks test the processor
 * and hand out one function of each kind. Both kinds take and leave the state as plain words in A,
 * B, C order, so they can be swapped between calls. The accelerated ones rearrange the words into
 * vectors on entry, run four rounds per group through templates, and restore the order before
 * storing. With zero blocks the state keeps its value and the data is not read.
 */
#include "foundation/codec/ShaBlocks.h"

#include <bit>
#include <utility>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#include <immintrin.h>
#endif

#include "foundation/codec/ByteOrder.h"

namespace sha {
namespace {

constexpr uint32_t Sha256K[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2,
};

} // namespace

void Sha1BlocksPortable(uint32_t* state, const uint8_t* data, size_t blocks) {
    for (; blocks > 0; --blocks, data += 64) {
        uint32_t w[80];
        for (int t = 0; t < 16; ++t)
            w[t] = BigEndian32(data + 4 * t);
        // Each later word mixes four earlier ones, so the array must be filled in rising order;
        // w[16] comes from w[13], w[8], w[2] and w[0].
        for (int t = 16; t < 80; ++t)
            w[t] = std::rotl(w[t - 3] ^ w[t - 8] ^ w[t - 14] ^ w[t - 16], 1);

        uint32_t a = state[0], b = state[1], c = state[2], d = state[3], e = state[4];
        // One loop per round function keeps the choice out of the rounds.
        auto round = [&](uint32_t f, uint32_t k, uint32_t word) {
            // The new A needs the old A and E, so it is computed before the words shift. The
            // argument f is likewise worked out from the old B, C and D before the call.
            const uint32_t temp = std::rotl(a, 5) + f + e + k + word;
            e = d;
            d = c;
            c = std::rotl(b, 30);
            b = a;
            a = temp;
        };
        for (int t = 0; t < 20; ++t)
            round((b & c) | (~b & d), 0x5a827999, w[t]);
        for (int t = 20; t < 40; ++t)
            round(b ^ c ^ d, 0x6ed9eba1, w[t]);
        for (int t = 40; t < 60; ++t)
            round((b & c) | (b & d) | (c & d), 0x8f1bbcdc, w[t]);
        for (int t = 60; t < 80; ++t)
            round(b ^ c ^ d, 0xca62c1d6, w[t]);
        // Adding the block's result to the words it started from chains the blocks together; the
        // next block starts from these sums.
        state[0] += a;
        state[1] += b;
        state[2] += c;
        state[3] += d;
        state[4] += e;
    }
}

void Sha256BlocksPortable(uint32_t* state, const uint8_t* data, size_t blocks) {
    for (; blocks > 0; --blocks, data += 64) {
        uint32_t w[64];
        for (int t = 0; t < 16; ++t)
            w[t] = BigEndian32(data + 4 * t);
        for (int t = 16; t < 64; ++t) {
            const uint32_t s0 = std::rotr(w[t - 15], 7) ^ std::rotr(w[t - 15], 18) ^ (w[t - 15] >> 3);
            const uint32_t s1 = std::rotr(w[t - 2], 17) ^ std::rotr(w[t - 2], 19) ^ (w[t - 2] >> 10);
            // w[16] is built from w[0], w[1], w[9] and w[14], the two middle terms of the mix
            // being rotated and shifted forms of w[1] and w[14].
            w[t] = w[t - 16] + s0 + w[t - 7] + s1;
        }

        uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
        uint32_t e = state[4], f = state[5], g = state[6], h = state[7];
        for (int t = 0; t < 64; ++t) {
            const uint32_t s1 = std::rotr(e, 6) ^ std::rotr(e, 11) ^ std::rotr(e, 25);
            const uint32_t ch = (e & f) ^ (~e & g);
            const uint32_t temp1 = h + s1 + ch + Sha256K[t] + w[t];
            const uint32_t s0 = std::rotr(a, 2) ^ std::rotr(a, 13) ^ std::rotr(a, 22);
            const uint32_t maj = (a & b) ^ (a & c) ^ (b & c);
            const uint32_t temp2 = s0 + maj;
            // The words move from H downwards so that each is copied before it is overwritten. E
            // takes the old D plus temp1, which is why that line stands before D is replaced.
            h = g;
            g = f;
            f = e;
            e = d + temp1;
            d = c;
            c = b;
            b = a;
            a = temp1 + temp2;
        }
        state[0] += a;
        state[1] += b;
        state[2] += c;
        state[3] += d;
        state[4] += e;
        state[5] += f;
        state[6] += g;
        state[7] += h;
    }
}

#if defined(__x86_64__) || defined(__i386__)

bool CpuHasShaExtensions() {
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    if (!__get_cpuid(1, &eax, &ebx, &ecx, &edx))
        return false;
    // Both flags are taken out now because the second query overwrites ecx. The SHA flag sits in
    // leaf 7, subleaf 0, and the query fails on processors without that leaf.
    const bool ssse3 = ecx & bit_SSSE3;
    const bool sse41 = ecx & bit_SSE4_1;
    if (!__get_cpuid_count(7, 0, &eax, &ebx, &ecx, &edx))
        return false;
    return ssse3 && sse41 && (ebx & bit_SHA);
}

// The intrinsics need these features enabled in the function that uses them. Setting them per
// function leaves the rest of the file at the build's base instruction set, so the check and the
// portable code run on processors without SHA. Functions that inline these helpers must carry the
// same target features.
#define VELKORA_SHA_TARGET __attribute__((target("sha,ssse3,sse4.1"), always_inline)) inline

namespace {

// One group of four SHA-1 rounds. The message words of group G are
// derived from the four groups before it, held in a ring of four vectors;
// the round function of the group is an instruction immediate, hence the
// template parameter.
template <int G>
VELKORA_SHA_TARGET void Sha1Group(__m128i& abcd, __m128i& e, __m128i& previousAbcd, __m128i (&w)[4],
                                  const uint8_t* data, __m128i byteSwap) {
    if constexpr (G < 4) {
        w[G] = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(data + 16 * G)), byteSwap);
    } else {
        // Slot G % 4 holds the oldest group and is replaced by the new one. For G = 4, slots 0 to
        // 3 hold words 0 to 15, and slot 0 receives words 16 to 19.
        const __m128i mixed = _mm_xor_si128(_mm_sha1msg1_epu32(w[G % 4], w[(G + 1) % 4]), w[(G + 2) % 4]);
        w[G % 4] = _mm_sha1msg2_epu32(mixed, w[(G + 3) % 4]);
    }
    if constexpr (G == 0)
        e = _mm_add_epi32(e, w[0]);
    else
        e = _mm_sha1nexte_epu32(previousAbcd, w[G % 4]);
    // The next group's E is the A from before these four rounds, rotated by 30, so abcd must be
    // saved before the rounds change it. G / 5 selects the round function and constant: group 7,
    // rounds 28 to 31, gives 1.
    previousAbcd = abcd;
    abcd = _mm_sha1rnds4_epu32(abcd, e, G / 5);
}

template <int... G>
VELKORA_SHA_TARGET void Sha1Groups(std::integer_sequence<int, G...>, __m128i& abcd, __m128i& e,
                                   const uint8_t* data, __m128i byteSwap) {
    __m128i w[4];
    // Group 0 does not read this value; it adds the first words to e directly and then stores its
    // own copy. The comma fold below runs the groups in rising order, which the ring depends on.
    __m128i previousAbcd = abcd;
    (Sha1Group<G>(abcd, e, previousAbcd, w, data, byteSwap), ...);
    // The fifth chaining word of the block is the rotated A of the last group.
    e = _mm_sha1nexte_epu32(previousAbcd, _mm_setzero_si128());
}

// One group of four SHA-256 rounds, with the message schedule kept in a ring
// of four vectors as for SHA-1.
template <int G>
VELKORA_SHA_TARGET void Sha256Group(__m128i& abef, __m128i& cdgh, __m128i (&w)[4], const uint8_t* data,
                                    __m128i byteSwap) {
    if constexpr (G < 4) {
        w[G] = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(data + 16 * G)), byteSwap);
    } else {
        // Picks the words seven places back by shifting across two slots: for words 16 to 19 it
        // yields words 9 to 12.
        const __m128i lagged = _mm_alignr_epi8(w[(G + 3) % 4], w[(G + 2) % 4], 4);
        const __m128i partial = _mm_add_epi32(_mm_sha256msg1_epu32(w[G % 4], w[(G + 1) % 4]), lagged);
        w[G % 4] = _mm_sha256msg2_epu32(partial, w[(G + 3) % 4]);
    }
    __m128i message =
        _mm_add_epi32(w[G % 4], _mm_loadu_si128(reinterpret_cast<const __m128i*>(Sha256K + 4 * G)));
    // Each instruction does two rounds with the low two words of message and returns the new ABEF,
    // while the old ABEF becomes CDGH. The variables thus swap roles here and swap back after the
    // second call; the shuffle between them brings down the upper two words.
    cdgh = _mm_sha256rnds2_epu32(cdgh, abef, message);
    message = _mm_shuffle_epi32(message, 0x0E);
    abef = _mm_sha256rnds2_epu32(abef, cdgh, message);
}

template <int... G>
VELKORA_SHA_TARGET void Sha256Groups(std::integer_sequence<int, G...>, __m128i& abef, __m128i& cdgh,
                                     const uint8_t* data, __m128i byteSwap) {
    __m128i w[4];
    (Sha256Group<G>(abef, cdgh, w, data, byteSwap), ...);
}

} // namespace

__attribute__((target("sha,ssse3,sse4.1")))
void Sha1BlocksShaNi(uint32_t* state, const uint8_t* data, size_t blocks) {
    // Reverses all 16 bytes, which fixes the byte order and also puts the first message word in
    // the highest lane, where the SHA-1 instructions expect it.
    const __m128i byteSwap = _mm_set_epi64x(0x0001020304050607LL, 0x08090a0b0c0d0e0fLL);
    __m128i abcd = _mm_shuffle_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(state)), 0x1B);
    // E lives in the top lane with zeros below, so adding the first four message words in group 0
    // changes just the word that needs E.
    __m128i e = _mm_set_epi32(int(state[4]), 0, 0, 0);

    for (; blocks > 0; --blocks, data += 64) {
        const __m128i savedAbcd = abcd;
        const __m128i savedE = e;
        Sha1Groups(std::make_integer_sequence<int, 20>(), abcd, e, data, byteSwap);
        abcd = _mm_add_epi32(abcd, savedAbcd);
        e = _mm_add_epi32(e, savedE);
    }

    _mm_storeu_si128(reinterpret_cast<__m128i*>(state), _mm_shuffle_epi32(abcd, 0x1B));
    state[4] = uint32_t(_mm_extract_epi32(e, 3));
}

__attribute__((target("sha,ssse3,sse4.1")))
void Sha256BlocksShaNi(uint32_t* state, const uint8_t* data, size_t blocks) {
    // Unlike the SHA-1 mask, this swaps bytes within each word and keeps the word order, as the
    // SHA-256 instructions take the first word in the lowest lane.
    const __m128i byteSwap = _mm_set_epi64x(0x0c0d0e0f08090a0bLL, 0x0405060700010203LL);
    // The round instructions want the words as ABEF and CDGH.
    const __m128i dcba = _mm_shuffle_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(state)), 0xB1);
    // Read from the high lane down, the shuffles give CDAB and EFGH. The align then joins AB with
    // EF, and the blend joins CD with GH.
    const __m128i efgh = _mm_shuffle_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(state + 4)), 0x1B);
    __m128i abef = _mm_alignr_epi8(dcba, efgh, 8);
    __m128i cdgh = _mm_blend_epi16(efgh, dcba, 0xF0);

    for (; blocks > 0; --blocks, data += 64) {
        const __m128i savedAbef = abef;
        const __m128i savedCdgh = cdgh;
        Sha256Groups(std::make_integer_sequence<int, 16>(), abef, cdgh, data, byteSwap);
        abef = _mm_add_epi32(abef, savedAbef);
        cdgh = _mm_add_epi32(cdgh, savedCdgh);
    }

    // Undoes the entry arrangement. From the high lane down these are FEBA and DCHG; the blend
    // puts A to D in memory order and the align does the same for E to H.
    const __m128i feba = _mm_shuffle_epi32(abef, 0x1B);
    const __m128i dchg = _mm_shuffle_epi32(cdgh, 0xB1);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(state), _mm_blend_epi16(feba, dchg, 0xF0));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(state + 4), _mm_alignr_epi8(dchg, feba, 8));
}

BlockFunction Sha1Blocks() {
    // The processor is queried on the first call; the static keeps the answer, and C++ makes its
    // initialization thread-safe.
    static const BlockFunction chosen = CpuHasShaExtensions() ? Sha1BlocksShaNi : Sha1BlocksPortable;
    return chosen;
}

BlockFunction Sha256Blocks() {
    static const BlockFunction chosen = CpuHasShaExtensions() ? Sha256BlocksShaNi : Sha256BlocksPortable;
    return chosen;
}

#else

// Builds for other processors have no accelerated functions, so the choice is fixed to the
// portable ones.
bool CpuHasShaExtensions() {
    return false;
}

BlockFunction Sha1Blocks() {
    return Sha1BlocksPortable;
}

BlockFunction Sha256Blocks() {
    return Sha256BlocksPortable;
}

#endif

} // namespace sha
