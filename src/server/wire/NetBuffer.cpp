/*
 * Keeps one malloc'd block with a size and a capacity: growth goes Resize to Reserve to realloc,
 * and shrinking changes only the size, so the block is reused until Release frees it.
 */
#include "server/wire/NetBuffer.h"

#include <cstdlib>
#include <cstring>

void NetBuffer::Free::operator()(std::uint8_t* bytes) const { std::free(bytes); }

bool NetBuffer::Reserve(std::size_t capacity) {
    if (capacity <= capacity_) return true;
    // On failure realloc leaves the old block as it was.
    void* grown = std::realloc(data_.get(), capacity);
    if (!grown) return false;
    // realloc has already taken over the old block, so the pointer is let go without freeing;
    // reset alone would free it a second time.
    static_cast<void>(data_.release());
    data_.reset(static_cast<std::uint8_t*>(grown));
    capacity_ = capacity;
    return true;
}

bool NetBuffer::Resize(std::size_t size) {
    if (!Reserve(size)) return false;
    size_ = size;
    return true;
}

void NetBuffer::AssignString(const String& text) {
    if (text.size() > kMaxTextBytes || !Resize(text.size())) {
        Release();
        return;
    }
    // An empty text may leave no block at all, and memcpy must not be given a null pointer.
    if (!text.empty()) std::memcpy(data_.get(), text.data(), text.size());
}

void NetBuffer::Release() {
    data_.reset();
    size_ = 0;
    capacity_ = 0;
}

String NetBuffer::ToString() const {
    return size_ == 0 ? String() : String(size_, reinterpret_cast<const char*>(data_.get()));
}
