#pragma once
// A small reader of ISO media boxes, written apart from the writer: it walks
// the bytes of a file into a tree of boxes, so the tests check the layout
// with their own idea of it.
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace mp4test {

inline std::uint32_t ReadU32(const std::vector<std::uint8_t>& bytes, std::size_t at) {
    if (at + 4 > bytes.size()) return 0;
    return std::uint32_t(bytes[at]) << 24 | std::uint32_t(bytes[at + 1]) << 16 | std::uint32_t(bytes[at + 2]) << 8 |
           bytes[at + 3];
}

inline std::uint16_t ReadU16(const std::vector<std::uint8_t>& bytes, std::size_t at) {
    if (at + 2 > bytes.size()) return 0;
    return std::uint16_t(bytes[at] << 8 | bytes[at + 1]);
}

struct Box {
    std::string type;
    std::size_t offset = 0;  // of the size field
    std::size_t size = 0;
    std::vector<Box> children;

    std::size_t Payload() const { return offset + 8; }
    std::size_t End() const { return offset + size; }

    // The first child of this type, or null.
    const Box* Child(const std::string& childType) const {
        for (const Box& child : children)
            if (child.type == childType) return &child;
        return nullptr;
    }
    // A descendant by a path of types such as "trak/mdia/mdhd"; null when absent.
    const Box* Find(const std::string& path) const {
        const std::size_t slash = path.find('/');
        const Box* child = Child(path.substr(0, slash));
        if (!child || slash == std::string::npos) return child;
        return child->Find(path.substr(slash + 1));
    }
    std::vector<const Box*> All(const std::string& childType) const {
        std::vector<const Box*> found;
        for (const Box& child : children)
            if (child.type == childType) found.push_back(&child);
        return found;
    }
};

// Where the children of a box start, counted from its first byte; 0 for a
// box without children.
inline std::size_t ChildrenStart(const std::string& type) {
    if (type == "moov" || type == "trak" || type == "mdia" || type == "minf" || type == "dinf" || type == "stbl")
        return 8;
    if (type == "stsd" || type == "dref") return 16;  // version, flags, entry count
    if (type == "avc1") return 86;                    // the visual sample entry's fields
    return 0;
}

struct BoxFile {
    std::vector<std::uint8_t> bytes;
    Box root;     // type "", holding the top-level boxes
    bool valid = true;  // every size stayed inside its parent

    std::uint32_t U32(std::size_t at) const { return ReadU32(bytes, at); }
    std::uint16_t U16(std::size_t at) const { return ReadU16(bytes, at); }
    // The 32-bit field `index` of a full box's payload, after version and flags.
    std::uint32_t Field(const Box& box, std::size_t index) const { return U32(box.Payload() + 4 + 4 * index); }
};

inline void ReadChildren(BoxFile& file, Box& parent, std::size_t from, std::size_t to) {
    while (from + 8 <= to) {
        Box box;
        box.offset = from;
        box.size = ReadU32(file.bytes, from);
        box.type.assign(reinterpret_cast<const char*>(&file.bytes[from + 4]), 4);
        if (box.size < 8 || box.size > to - from) {
            file.valid = false;
            return;
        }
        const std::size_t start = ChildrenStart(box.type);
        if (start > 0 && start <= box.size) ReadChildren(file, box, from + start, box.End());
        from = box.End();
        parent.children.push_back(std::move(box));
    }
    if (from != to) file.valid = false;
}

inline BoxFile ReadBoxes(std::vector<std::uint8_t> bytes) {
    BoxFile file;
    file.bytes = std::move(bytes);
    file.root.size = file.bytes.size();
    ReadChildren(file, file.root, 0, file.bytes.size());
    return file;
}

inline std::vector<std::uint8_t> FileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace mp4test
