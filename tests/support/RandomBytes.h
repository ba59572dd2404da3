#pragma once
// Reproducible test data: the same count and seed always give the same bytes.
#include <cstddef>
#include <cstdint>
#include <random>
#include <vector>

template <class Bytes = std::vector<uint8_t>>
Bytes RandomBytes(std::size_t count, uint32_t seed) {
    std::mt19937 generator(seed);
    Bytes bytes(count, 0);
    for (auto& byte : bytes)
        byte = static_cast<typename Bytes::value_type>(generator());
    return bytes;
}
