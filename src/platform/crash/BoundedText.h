#pragma once
// Text composed in a buffer the caller owns, for code that may not allocate
// (a crash handler): what does not fit is cut, and the text always stays
// terminated.
#include <cstddef>
#include <cstdint>

namespace platform {

class BoundedText {
public:
    // `capacity` counts the terminating NUL; at least 1.
    BoundedText(char* buffer, std::size_t capacity);

    BoundedText& Append(const char* text);
    BoundedText& Append(const char* text, std::size_t size);
    BoundedText& AppendDecimal(long long value);
    // "0x" and at least `digits` lower-case hexadecimal digits (zero-padded).
    BoundedText& AppendHex(std::uintptr_t value, int digits = 2 * int(sizeof(std::uintptr_t)));

    const char* Text() const { return buffer_; }
    std::size_t Size() const { return size_; }
    // Characters that still fit.
    std::size_t Room() const { return capacity_ - 1 - size_; }
    // Whether some appended text did not fit.
    bool WasCut() const { return cut_; }

private:
    char* buffer_;
    std::size_t capacity_;
    std::size_t size_ = 0;
    bool cut_ = false;
};

// The length of a terminated text, without the C library.
std::size_t TextLength(const char* text);

}  // namespace platform
