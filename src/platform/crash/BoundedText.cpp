/*
 * Builds text by copying characters into the caller's buffer, with no allocation or C library
 * formatting. The number methods fill a small local array from its end and pass the result to the
 * sized Append, which does the cutting.
 */
#include "platform/crash/BoundedText.h"

namespace platform {

std::size_t TextLength(const char* text) {
    std::size_t length = 0;
    while (text && text[length]) ++length;
    return length;
}

BoundedText::BoundedText(char* buffer, std::size_t capacity) : buffer_(buffer), capacity_(capacity) {
    buffer_[0] = '\0';
}

BoundedText& BoundedText::Append(const char* text) { return Append(text, TextLength(text)); }

// Room leaves out the terminator, so the NUL written below stays inside the buffer even when the
// text is cut.
BoundedText& BoundedText::Append(const char* text, std::size_t size) {
    if (size > Room()) {
        size = Room();
        cut_ = true;
    }
    for (std::size_t i = 0; i < size; ++i) buffer_[size_ + i] = text[i];
    size_ += size;
    buffer_[size_] = '\0';
    return *this;
}

BoundedText& BoundedText::AppendDecimal(long long value) {
    char digits[24];
    int count = 0;
    // In unsigned arithmetic: the most negative value has no positive twin.
    unsigned long long magnitude = value < 0 ? 0ull - static_cast<unsigned long long>(value)
                                             : static_cast<unsigned long long>(value);
    // Digits come lowest first and are stored backwards: -205 stores 5, 0, 2, then the sign. Zero
    // still yields one digit.
    do {
        digits[sizeof digits - 1 - count++] = char('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (value < 0) digits[sizeof digits - 1 - count++] = '-';
    return Append(digits + sizeof digits - count, std::size_t(count));
}

// Pads up to the width of a pointer: 0x2f with digits = 4 gives "0x002f".
BoundedText& BoundedText::AppendHex(std::uintptr_t value, int digits) {
    constexpr int kMostDigits = 2 * int(sizeof(std::uintptr_t));
    char text[kMostDigits];
    int count = 0;
    do {
        text[kMostDigits - 1 - count++] = "0123456789abcdef"[value & 0xF];
        value >>= 4;
    } while (value != 0 || (count < digits && count < kMostDigits));
    Append("0x");
    return Append(text + kMostDigits - count, std::size_t(count));
}

}  // namespace platform
