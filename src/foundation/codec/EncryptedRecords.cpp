/*
 * Moves single values and length-prefixed strings between memory and a POCO stream. Reads rest on
 * ReadExactly, which checks how many bytes came; ReadValue and ReadText build on it, and the
 * public functions are thin typed fronts for them. Errors travel in the stream's state, so a
 * caller can read a whole sequence and test once at the end. Reads must repeat the order and types
 * of the writes, or later values are cut from the wrong bytes.
 */
#include "foundation/codec/EncryptedRecords.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>
#include <type_traits>

#include "foundation/logging/Log.h"

// Records are the machine's raw bytes; the stored files are little-endian.
static_assert(std::endian::native == std::endian::little,
              "encrypted records are stored little-endian and read without swapping");

namespace {

// Strings are read in steps of this size, so a stored length that the file
// cannot back never turns into one huge allocation: memory grows only with
// bytes that actually arrived.
constexpr std::size_t StringReadStep = 1 << 20;

// A count of zero returns early because gcount() would still describe an earlier read. Otherwise
// both tests must hold: the stream is good and the full count arrived.
bool ReadExactly(Poco::BinaryReader& reader, char* bytes, std::size_t count) {
    if (count == 0) return reader.good();
    reader.readRaw(bytes, static_cast<std::streamsize>(count));
    return reader.good() && static_cast<std::size_t>(reader.stream().gcount()) == count;
}

template <class T>
bool ReadValue(Poco::BinaryReader& reader, T& value) {
    static_assert(std::is_trivially_copyable_v<T>);
    char bytes[sizeof(T)];
    // The bytes land in a local buffer first, so a value cut off after, say, two of its four bytes
    // never reaches the caller's variable.
    if (!ReadExactly(reader, bytes, sizeof(T))) return false;
    std::memcpy(&value, bytes, sizeof(T));
    return true;
}

template <class T>
void WriteValue(Poco::BinaryWriter& writer, const T& value) {
    static_assert(std::is_trivially_copyable_v<T>);
    writer.writeRaw(reinterpret_cast<const char*>(&value), sizeof(T));
}

void ReadText(Poco::BinaryReader& reader, std::string& text) {
    uint32_t length = 0;
    if (!ReadValue(reader, length)) {
        text.clear();
        return;
    }

    std::string bytes;
    std::size_t remaining = length;
    while (remaining > 0) {
        std::size_t step = std::min(remaining, StringReadStep);
        std::size_t start = bytes.size();
        // Room for the closing NUL too, so a string that arrives whole is
        // never copied once more for it.
        std::size_t needed = start + step + 1;
        // Capacity at least doubles but is capped at length + 1. For 3 MiB the requests are
        // 1048577, then about twice that, then 3145729 bytes, which leaves room for the NUL.
        if (bytes.capacity() < needed)
            bytes.reserve(std::min(std::max(needed, 2 * bytes.capacity()), std::size_t(length) + 1));
        bytes.resize(start + step);
        if (!ReadExactly(reader, bytes.data() + start, step)) {
            Log("ReadString: a string record of " + String(length) + " bytes did not arrive whole");
            reader.stream().setstate(std::ios::failbit);
            text.clear();
            return;
        }
        remaining -= step;
    }
    // A zero length skips the loop and still gets its NUL, so an empty record reads back as one
    // character, while a failed read gives none.
    bytes.push_back('\0');
    text = std::move(bytes);
}

}  // namespace

// Goes through a char because copying a stored byte such as 2 straight into a bool would not give
// a valid bool. Here any nonzero byte reads as true.
void ReadBool(Poco::BinaryReader& reader, bool& value) {
    char byte = 0;
    if (ReadExactly(reader, &byte, 1)) value = byte != 0;
}

void ReadInt32(Poco::BinaryReader& reader, int32_t& value) { ReadValue(reader, value); }
void ReadInt32(Poco::BinaryReader& reader, uint32_t& value) { ReadValue(reader, value); }
// The bits are copied, not converted: 1.0f read through the uint32_t overload would come out as
// 1065353216.
void ReadInt32(Poco::BinaryReader& reader, float& value) { ReadValue(reader, value); }
void ReadInt64(Poco::BinaryReader& reader, int64_t& value) { ReadValue(reader, value); }
void ReadInt64(Poco::BinaryReader& reader, uint64_t& value) { ReadValue(reader, value); }
void ReadInt64(Poco::BinaryReader& reader, double& value) { ReadValue(reader, value); }
// Color is stored as its memory image, so changing its size or field order changes the file
// format.
void ReadColor(Poco::BinaryReader& reader, Color& color) { ReadValue(reader, color); }

void ReadString(Poco::BinaryReader& reader, String& text) { ReadText(reader, text); }
void ReadStdString(Poco::BinaryReader& reader, std::string& text) { ReadText(reader, text); }

void ReadReferenceText(Poco::BinaryReader& reader, String& text) {
    ReadText(reader, text);
    // A failed read leaves the text empty, hence the guard. Just one NUL goes, so a NUL that was
    // stored as part of the text stays.
    if (!text.empty() && text.back() == '\0') text.pop_back();
}

void WriteBool(Poco::BinaryWriter& writer, bool value) { WriteValue(writer, static_cast<uint8_t>(value ? 1 : 0)); }
void WriteInt32(Poco::BinaryWriter& writer, int32_t value) { WriteValue(writer, value); }
void WriteInt32(Poco::BinaryWriter& writer, uint32_t value) { WriteValue(writer, value); }
void WriteInt32(Poco::BinaryWriter& writer, float value) { WriteValue(writer, value); }
void WriteInt64(Poco::BinaryWriter& writer, int64_t value) { WriteValue(writer, value); }
void WriteInt64(Poco::BinaryWriter& writer, uint64_t value) { WriteValue(writer, value); }
void WriteInt64(Poco::BinaryWriter& writer, double value) { WriteValue(writer, value); }
void WriteColor(Poco::BinaryWriter& writer, const Color& color) { WriteValue(writer, color); }

void WriteString(Poco::BinaryWriter& writer, const String& text) {
    if (text.size() > std::numeric_limits<uint32_t>::max()) {
        Log("WriteString: a text of " + String(text.size()) + " bytes does not fit a string record");
        writer.stream().setstate(std::ios::failbit);
        return;
    }
    // The length is size(), so a NUL held at the end of the text is counted and stored like any
    // other byte.
    WriteValue(writer, static_cast<uint32_t>(text.size()));
    if (!text.empty()) writer.writeRaw(text.data(), static_cast<std::streamsize>(text.size()));
}
