// "Hierarchies.dat" through the body-area list reader: the entries come one
// per comma-separated piece (a comma at the very end adds none) and each is
// the number the piece starts with, or 0, checked against a reading done
// here digit by digit.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "info/hierarchy/HierarchyList.h"

namespace {

// An optional minus sign and decimal digits from the first character; 0
// when there are no digits or the value does not fit 32 bits.
std::int32_t Reference(const std::string& piece) {
    std::size_t i = 0;
    const bool negative = i < piece.size() && piece[i] == '-';
    if (negative) ++i;
    std::int64_t value = 0;
    std::size_t digits = 0;
    for (; i < piece.size() && piece[i] >= '0' && piece[i] <= '9'; ++i, ++digits) {
        value = value * 10 + (piece[i] - '0');
        if (value > std::int64_t(INT32_MAX) + 1) return 0;
    }
    if (digits == 0) return 0;
    if (negative) value = -value;
    if (value < INT32_MIN || value > INT32_MAX) return 0;
    return static_cast<std::int32_t>(value);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::vector<std::int32_t> entries = ReadHierarchyList(String(text));
    std::vector<std::string> pieces;
    if (!text.empty()) {
        std::string piece;
        for (char c : text) {
            if (c == ',') {
                pieces.push_back(piece);
                piece.clear();
            } else {
                piece += c;
            }
        }
        if (text.back() != ',') pieces.push_back(piece);
    }
    if (entries.size() != pieces.size()) __builtin_trap();
    for (std::size_t i = 0; i < pieces.size(); ++i)
        if (entries[i] != Reference(pieces[i])) __builtin_trap();
    return 0;
}
