/*
 * Implements the program's string type on top of std::string: conversion to and from numbers,
 * searching and editing, a binary stream form, and hex text for byte arrays. The editing methods
 * are const and return a changed copy; ReadFromStream replaces the string's own content. Number
 * text stays independent of the process locale, either through charconv or by holding a
 * CLocaleScope around the C library call. Letter and digit tests cover ASCII only, so other bytes
 * pass through case changes untouched.
 */
#include "foundation/text/String.h"

#include <boost/algorithm/string/erase.hpp>
#include <boost/algorithm/string/replace.hpp>

#include <array>
#include <charconv>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <istream>
#include <locale.h>
#include <ostream>

namespace {

// Libraries such as the native dialogs may switch the process locale to the
// user's; number text must not follow them (a German locale would turn
// "0.5" into "0,5"). The C locale is made current for the calling thread only,
// around each C library call that reads or writes numbers.
class CLocaleScope {
public:
    // uselocale returns the locale it replaces, which the destructor puts back. The setting
    // belongs to the calling thread, so a scope must end on the thread that began it.
    CLocaleScope() : previous_(uselocale(CLocale())) {}
    ~CLocaleScope() { uselocale(previous_); }
    CLocaleScope(const CLocaleScope&) = delete;
    CLocaleScope& operator=(const CLocaleScope&) = delete;

private:
    static locale_t CLocale() {
        // Built on first use and kept for the whole run, since any thread may have it current.
        static const locale_t locale = newlocale(LC_ALL_MASK, "C", locale_t(0));
        return locale;
    }
    locale_t previous_;
};

// Formats in two passes, the first only measuring the length. That pass uses up its argument list,
// so it works on a copy and leaves the original for the second.
String FormatV(const char* format, va_list args) {
    CLocaleScope cLocale;
    va_list measure;
    va_copy(measure, args);
    const int length = std::vsnprintf(nullptr, 0, format, measure);
    va_end(measure);
    // A negative length reports a formatting error; it gives an empty string, as an empty result
    // does.
    if (length <= 0) return String();
    // The extra byte is for the NUL that vsnprintf writes; the resize below removes it again.
    std::string text(static_cast<std::size_t>(length) + 1, '\0');
    std::vsnprintf(text.data(), text.size(), format, args);
    text.resize(static_cast<std::size_t>(length));
    return String(std::move(text));
}

String FormatDouble(double value) {
    // Six decimals are written, so 0.5 becomes "0.500000".
    return String::Format("%f", value);
}

template <typename Integer>
std::string IntegerText(Integer value) {
    // The longest 64-bit value, -9223372036854775808, takes 20 characters, so to_chars cannot run
    // out of room and its error code needs no check.
    std::array<char, 24> digits;
    auto result = std::to_chars(digits.data(), digits.data() + digits.size(), value);
    return std::string(digits.data(), result.ptr);
}

// The C library's space test in the C locale, plus the NUL that strings read
// from record streams end with.
bool IsTrimmed(char c) {
    switch (c) {
    case ' ': case '\t': case '\n': case '\v': case '\f': case '\r': case '\0':
        return true;
    default:
        return false;
    }
}

bool IsAsciiDigit(char c) { return c >= '0' && c <= '9'; }
bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsAsciiHexDigit(char c) {
    return IsAsciiDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Reads the number at the start of the text and ignores what follows: "12abc" gives 12. Leading
// spaces and a plus sign are not accepted, so " 12" gives 0, as does a value out of range.
template <typename Number>
Number FromChars(const std::string& text) {
    Number value{};
    if (std::from_chars(text.data(), text.data() + text.size(), value).ec != std::errc()) {
        return Number{};
    }
    return value;
}

// Writes the lowest byte first whatever the host's byte order, matching ReadInt32.
void WriteInt32(std::ostream& stream, std::int32_t value) {
    const auto bits = static_cast<std::uint32_t>(value);
    const char bytes[4] = {static_cast<char>(bits & 0xFF), static_cast<char>((bits >> 8) & 0xFF),
                           static_cast<char>((bits >> 16) & 0xFF),
                           static_cast<char>((bits >> 24) & 0xFF)};
    stream.write(bytes, 4);
}

bool ReadInt32(std::istream& stream, std::int32_t* value) {
    unsigned char bytes[4];
    // On a short read the stream is left failed and the output value unchanged.
    if (!stream.read(reinterpret_cast<char*>(bytes), 4)) return false;
    *value = static_cast<std::int32_t>(std::uint32_t(bytes[0]) | (std::uint32_t(bytes[1]) << 8) |
                                       (std::uint32_t(bytes[2]) << 16) |
                                       (std::uint32_t(bytes[3]) << 24));
    return true;
}

}  // namespace

// The small unsigned types go through int so that they are written as numbers: 65 gives "65", not
// "A".
String::String(unsigned char value) : std::string(IntegerText(int(value))) {}
String::String(unsigned short value) : std::string(IntegerText(int(value))) {}
String::String(int value) : std::string(IntegerText(value)) {}
String::String(unsigned int value) : std::string(IntegerText(value)) {}
String::String(long value) : std::string(IntegerText(value)) {}
String::String(unsigned long value) : std::string(IntegerText(value)) {}
String::String(long long value) : std::string(IntegerText(value)) {}
String::String(unsigned long long value) : std::string(IntegerText(value)) {}
String::String(bool value) : std::string(value ? "1" : "0") {}
String::String(float value) : std::string(FormatDouble(static_cast<double>(value))) {}
String::String(double value) : std::string(FormatDouble(value)) {}

String String::Format(const char* format, ...) {
    va_list args;
    va_start(args, format);
    String result = FormatV(format, args);
    va_end(args);
    return result;
}

String String::Trim() const {
    // A text of one character is returned as it is, even a space; two spaces give an empty string.
    if (size() <= 1) return *this;
    std::size_t start = 0;
    while (start < size() && IsTrimmed((*this)[start])) ++start;
    if (start == size()) return String();
    // The end is inclusive and cannot pass the start, which is known to hold a character to keep.
    std::size_t end = size() - 1;
    while (end > start && IsTrimmed((*this)[end])) --end;
    return String(substr(start, end - start + 1));
}

String String::Substring(std::size_t pos, std::size_t count) const {
    // substr throws for a position past the end; here such a position gives an empty string.
    if (pos >= size()) return String();
    return String(substr(pos, count));
}

// Empty pieces between delimiters are kept, but a delimiter at the very end adds none: "a,,b,"
// split at the comma gives "a", "" and "b". An empty text gives no pieces.
std::vector<String> String::Split(char delimiter) const {
    std::vector<String> pieces;
    if (empty()) return pieces;
    pieces.reserve(CountChar(delimiter) + 1);
    std::size_t start = 0;
    while (start < size()) {
        const std::size_t next = find(delimiter, start);
        if (next == npos) {
            pieces.emplace_back(substr(start));
            break;
        }
        pieces.emplace_back(substr(start, next - start));
        start = next + 1;
    }
    return pieces;
}

std::size_t String::Find(const String& text) const { return find(text); }

// A null pointer is searched for as an empty text, which is found at position 0.
std::size_t String::FindText(const char* text) const { return find(text ? text : ""); }

std::size_t String::FindChar(char c) const { return find(c); }

std::size_t String::FindLastText(const String& text) const { return rfind(text); }

bool String::EndsWith(const String& text) const { return ends_with(text); }

String String::ReplaceFirst(const String& search, const String& replacement) const {
    if (search.empty()) return *this;
    return String(boost::algorithm::replace_first_copy(static_cast<const std::string&>(*this),
                                                       search, replacement));
}

String String::ReplaceAll(const String& search, const String& replacement) const {
    if (search.empty()) return *this;
    return String(boost::algorithm::replace_all_copy(static_cast<const std::string&>(*this),
                                                     search, replacement));
}

String String::EraseAll(const String& search) const {
    if (search.empty()) return *this;
    return String(boost::algorithm::erase_all_copy(static_cast<const std::string&>(*this), search));
}

String String::InsertAt(const String& text, std::size_t pos) const {
    String result(*this);
    // A position past the end, npos included, appends instead of throwing.
    result.insert(pos < size() ? pos : size(), text);
    return result;
}

String String::RemoveCharAt(std::size_t pos) const {
    String result(*this);
    if (pos < size()) result.erase(pos, 1);
    return result;
}

String String::Appended(std::size_t count, char c) const {
    String result(*this);
    result.append(count, c);
    return result;
}

String String::PrependedZeros(std::size_t count) const {
    String result(count, '0');
    result += *this;
    return result;
}

std::size_t String::CountChar(char c) const {
    std::size_t count = 0;
    for (char byte : *this) count += byte == c;
    return count;
}

// Since Split adds no piece for a final newline, "a\nb" and "a\nb\n" give the same two numbered
// lines.
String String::NumberLines() const {
    String listing;
    int number = 0;
    for (const String& line : Split('\n')) {
        listing += String(++number);
        listing += '\t';
        listing += line;
        listing += '\n';
    }
    return listing;
}

String String::ToUpper() const {
    String result(*this);
    for (char& c : result) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return result;
}

String String::ToLower() const {
    String result(*this);
    for (char& c : result) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return result;
}

bool String::IsInteger() const {
    CLocaleScope cLocale;
    long long value = 0;
    // Only the start of the text has to be a number, and leading white space is skipped, so
    // "12abc" counts as an integer.
    return std::sscanf(c_str(), "%lld", &value) == 1;
}

bool String::IsNumber() const {
    CLocaleScope cLocale;
    double value = 0;
    return std::sscanf(c_str(), "%lf", &value) == 1;
}

// An empty text passes, as it does in IsAlphanumeric.
bool String::IsHexadecimal() const {
    for (char c : *this) {
        if (!IsAsciiHexDigit(c)) return false;
    }
    return true;
}

bool String::IsAlphanumeric() const {
    for (char c : *this) {
        if (!IsAsciiDigit(c) && !IsAsciiLetter(c)) return false;
    }
    return true;
}

int String::ToInt() const { return FromChars<int>(*this); }

float String::ToFloat() const { return FromChars<float>(*this); }

double String::ToDouble() const { return FromChars<double>(*this); }

// The form is the length with the closing NUL, the length without it, the bytes, then the NUL.
// "abc" is stored as 4, 3 and four bytes, 12 bytes in all.
void String::WriteToStream(std::ostream& stream) const {
    if (!stream.good()) return;
    // The stored length must fit its int32 field; a longer text cannot be
    // written in this form at all, and a cut one would be read back wrong.
    if (size() >= static_cast<std::size_t>(INT32_MAX)) {
        stream.setstate(std::ios::failbit);
        return;
    }
    // The check above also turns away INT32_MAX itself, so adding 1 for the NUL cannot overflow.
    const auto length = static_cast<std::int32_t>(size());
    WriteInt32(stream, length + 1);
    WriteInt32(stream, length);
    stream.write(data(), static_cast<std::streamsize>(size()));
    stream.put('\0');
}

void String::ReadFromStream(std::istream& stream) {
    if (!stream.good()) return;
    std::int32_t storedLength = 0;
    std::int32_t textLength = 0;
    // The second length is read only to move past it; the first says how many bytes follow.
    if (!ReadInt32(stream, &storedLength) || !ReadInt32(stream, &textLength)) return;
    // A negative length would turn into a huge count in the cast to size_t below.
    if (storedLength < 0) {
        stream.setstate(std::ios::failbit);
        return;
    }
    // The stored length comes from a file and may be corrupt or hostile: read
    // in bounded chunks so that memory grows only with bytes actually present.
    constexpr std::size_t kChunk = 64 * 1024;
    std::string bytes;
    auto remaining = static_cast<std::size_t>(storedLength);
    while (remaining > 0) {
        const std::size_t chunk = remaining < kChunk ? remaining : kChunk;
        const std::size_t start = bytes.size();
        bytes.resize(start + chunk);
        // Returning before the assignment leaves the string's old content in place when the data
        // ends early.
        if (!stream.read(bytes.data() + start, static_cast<std::streamsize>(chunk))) return;
        remaining -= chunk;
    }
    // Drops the stored NUL; a NUL inside the text also ends it there.
    const std::size_t end = bytes.find('\0');
    if (end != npos) bytes.resize(end);
    assign(std::move(bytes));
}

String BytesToHex(const std::vector<std::uint8_t>& bytes) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    String text;
    text.reserve(bytes.size() * 2);
    for (std::uint8_t byte : bytes) {
        // The high half comes first, so 0xAF gives "AF", the order HexToBytes reads.
        text += kDigits[byte >> 4];
        text += kDigits[byte & 0x0F];
    }
    return text;
}

std::vector<std::uint8_t> HexToBytes(const String& text) {
    // Halving the size rounds down, so an odd last digit is ignored.
    std::vector<std::uint8_t> bytes(text.size() / 2, 0);
    for (std::size_t k = 0; k < bytes.size(); ++k) {
        const char pair[3] = {text[2 * k], text[2 * k + 1], '\0'};
        // strtol stops at the first character that is no hex digit: "1G" gives 1 and "G1" gives 0.
        bytes[k] = static_cast<std::uint8_t>(std::strtol(pair, nullptr, 16));
    }
    return bytes;
}

String BytesToString(const std::vector<std::uint8_t>& bytes) {
    return String(bytes.size(), reinterpret_cast<const char*>(bytes.data()));
}
