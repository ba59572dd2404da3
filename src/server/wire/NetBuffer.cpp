#include "server/wire/NetBuffer.h"

#include <cstring>
#include <new>

bool NetBuffer::Reserve(std::size_t capacity) {
    if (capacity <= capacity_) return true;
    std::unique_ptr<std::uint8_t[]> grown(new (std::nothrow) std::uint8_t[capacity]);
    if (!grown) return false;
    if (size_ > 0) std::memcpy(grown.get(), data_.get(), size_);
    data_ = std::move(grown);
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
