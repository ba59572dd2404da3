#include "server/wire/KeyStream.h"

#include <algorithm>
#include <cstddef>

void KeyStream::Seed(std::int32_t seed) {
    state_ = seed;
    counter_ = 0;
}

void KeyStream::Apply(void* bytes, std::int32_t length) {
    auto* data = static_cast<std::uint8_t*>(bytes);
    // Unsigned arithmetic: the products wrap as two's complement without
    // the undefined behaviour of a signed overflow.
    std::uint32_t state = std::uint32_t(state_);
    const std::uint32_t multiplier = std::uint32_t(multiplier_);
    const std::uint32_t increment = std::uint32_t(increment_);
    const std::uint32_t modulus = std::uint32_t(modulus_);
    std::int32_t counter = counter_;
    for (std::int32_t i = 0; i < length; ++i) {
        const std::uint32_t product = state * multiplier;
        // A truncating remainder by -2^31: every product other than -2^31
        // itself is smaller in magnitude and is its own remainder.
        const std::uint32_t rest = product == modulus ? 0u : product;
        state = rest + increment;
        const std::int32_t shift = counter % 3;
        counter = shift;
        const std::int32_t signedState = std::int32_t(state);
        data[i] ^= std::uint8_t(signedState >> shift);
        counter = counter + 1;
    }
    state_ = std::int32_t(state);
    counter_ = counter;
}

String KeyStream::ScrambleText(const String& text) {
    String copy = text;
    // In pieces a signed 32-bit length can say, for texts of any length.
    for (std::size_t done = 0; done < copy.size();) {
        const std::size_t piece = std::min<std::size_t>(copy.size() - done, INT32_MAX);
        Apply(copy.data() + done, std::int32_t(piece));
        done += piece;
    }
    return copy;
}
