#pragma once
// The keystream a relay connection scrambles its texts with once the seed
// handshake has given it a seed. It is scrambling, not encryption: the seed
// crosses the wire in clear. One generator serves both directions, so the
// texts must be keyed in conversation order on both sides.
#include <cstdint>

#include "foundation/text/String.h"

class KeyStream {
public:
    // The state a generator has before its first seed; it never keys real
    // traffic, because a connection scrambles only after a handshake.
    static constexpr std::int32_t kDefaultState = 0x6C3E9A1F;

    // state := seed, counter := 0.
    void Seed(std::int32_t seed);
    // XORs `length` bytes in place with as many next key bytes; a length of
    // 0 or less changes nothing.
    void Apply(void* bytes, std::int32_t length);
    // A copy of the text (NULs included) XORed with the next key bytes;
    // scrambling and descrambling are the same operation.
    String ScrambleText(const String& text);

    std::int32_t State() const { return state_; }
    std::int32_t Counter() const { return counter_; }

private:
    std::int32_t increment_ = 5;
    std::int32_t modulus_ = INT32_MIN;
    std::int32_t multiplier_ = 16807;
    std::int32_t state_ = kDefaultState;
    std::int32_t counter_ = 0;
};
