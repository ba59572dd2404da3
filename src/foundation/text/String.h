#pragma once
// The system's text type: a narrow byte string with the standard string's
// layout and every standard operation, plus the conversions, searches and
// number parsing the rest of the system uses. Number text is always read and
// written in the C locale, whatever locale a library may have switched to.
#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

class String : public std::string {
public:
    String() = default;
    String(const std::string& text) : std::string(text) {}
    String(std::string&& text) noexcept : std::string(std::move(text)) {}
    // A null pointer gives the empty String rather than undefined behaviour.
    String(const char* text) : std::string(text ? text : "") {}
    explicit String(std::string_view text) : std::string(text) {}
    explicit String(char c) : std::string(1, c) {}
    // A byte is a number here, not a character: String((unsigned char)65) is "65".
    explicit String(unsigned char value);
    explicit String(unsigned short value);
    explicit String(int value);
    explicit String(unsigned int value);
    // On this platform sizes and 64-bit counts are long: without these, a
    // size_t would be ambiguous between the other number constructors.
    explicit String(long value);
    explicit String(unsigned long value);
    explicit String(long long value);
    explicit String(unsigned long long value);
    explicit String(bool value);
    // "%f": six decimals, so 0.5 gives "0.500000".
    explicit String(float value);
    explicit String(double value);
    String(std::size_t count, char c) : std::string(count, c) {}
    // Exactly `count` bytes from `bytes`, NULs included; the count comes first.
    String(std::size_t count, const char* bytes) : std::string(bytes, count) {}

    using std::string::operator=;

    // printf-style formatting in the C locale; a format error gives the empty String.
    static String Format(const char* format, ...) __attribute__((format(printf, 1, 2)));

    String Trim() const;
    String Substring(std::size_t pos, std::size_t count = npos) const;
    std::vector<String> Split(char delimiter) const;

    std::size_t Find(const String& text) const;
    std::size_t FindText(const char* text) const;
    std::size_t FindChar(char c) const;
    std::size_t FindLastText(const String& text) const;
    bool EndsWith(const String& text) const;

    String ReplaceFirst(const String& search, const String& replacement) const;
    String ReplaceAll(const String& search, const String& replacement) const;
    String EraseAll(const String& search) const;
    String InsertAt(const String& text, std::size_t pos) const;
    String RemoveCharAt(std::size_t pos) const;
    String Appended(std::size_t count, char c) const;
    String PrependedZeros(std::size_t count) const;
    std::size_t CountChar(char c) const;
    // "1\t<first line>\n2\t<second line>\n..." for listings of sources.
    String NumberLines() const;

    String ToUpper() const;
    String ToLower() const;

    // scanf rules: leading blanks and a sign are accepted, trailing text is ignored.
    bool IsInteger() const;
    bool IsNumber() const;
    bool IsHexadecimal() const;
    bool IsAlphanumeric() const;

    // from_chars rules: no leading blanks, no "+", parsing stops at the first
    // other byte; nothing parsed or out of range gives 0.
    int ToInt() const;
    float ToFloat() const;
    double ToDouble() const;

    // Stream form, integers little-endian: int32 length + 1, int32 length, the
    // bytes and one NUL. A failed stream is left alone.
    void WriteToStream(std::ostream& stream) const;
    // Replaces the contents with a String read in the stream form, cut at its
    // first NUL. A negative length or one the stream cannot supply fails the
    // stream and leaves the String unchanged; nothing is allocated beyond the
    // bytes actually read.
    void ReadFromStream(std::istream& stream);
};

// Two upper-case hexadecimal digits per byte, no separators.
String BytesToHex(const std::vector<std::uint8_t>& bytes);
// One byte per complete pair of characters; a lone last character is ignored.
std::vector<std::uint8_t> HexToBytes(const String& text);
String BytesToString(const std::vector<std::uint8_t>& bytes);

template <>
struct std::hash<String> : std::hash<std::string> {};
