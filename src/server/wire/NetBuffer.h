#pragma once
// The byte buffer a relay conversation assembles and receives its frames
// in: a size and a capacity that stays between frames, so small frames do
// not allocate. Owned by one connection and used only on its thread.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "foundation/text/String.h"

class NetBuffer {
public:
    // The longest text AssignString copies (128 MiB).
    static constexpr std::size_t kMaxTextBytes = 134217728;

    NetBuffer() = default;
    NetBuffer(const NetBuffer&) = delete;
    NetBuffer& operator=(const NetBuffer&) = delete;

    // Grows the capacity to at least `capacity`; false when the memory is
    // not there (the buffer is unchanged then).
    bool Reserve(std::size_t capacity);
    // Sets the size, keeping the bytes up to the smaller size and the
    // capacity (grown exactly to `size` when short); false as Reserve.
    bool Resize(std::size_t size);
    // The buffer's bytes become the text's when it holds at most
    // kMaxTextBytes; a longer text is not copied and the buffer is released.
    void AssignString(const String& text);
    // Empties the buffer and frees its storage (capacity 0).
    void Release();

    std::uint8_t* Data() { return data_.get(); }
    const std::uint8_t* Data() const { return data_.get(); }
    std::size_t Size() const { return size_; }
    std::size_t Capacity() const { return capacity_; }
    // The bytes as text, NULs included.
    String ToString() const;

private:
    // malloc'd, so growing is a realloc: large buffers are moved by the
    // kernel's page tables, not copied.
    struct Free {
        void operator()(std::uint8_t* bytes) const;
    };
    std::unique_ptr<std::uint8_t, Free> data_;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
};
