/*
 * Fixes the behaviour of String, which derives from std::string, and of the free functions that
 * turn bytes into text or hexadecimal and back. Many tests loop over a local table of inputs and
 * expected results, so a new edge case is usually a new row. Some rules recur: positions past the
 * end are clipped instead of throwing, the editing methods return a new string and leave their
 * object unchanged, and tests such as IsNumber accept some texts that the conversions turn into
 * zero.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <vector>
#include <cwchar>

#include "foundation/text/String.h"

namespace {

using Pieces = std::vector<std::string>;

// Gives the pieces the element type of Pieces, so that the vectors can be compared directly.
std::vector<std::string> AsStd(const std::vector<String>& pieces) {
    return std::vector<std::string>(pieces.begin(), pieces.end());
}

TEST(StringLayout, IsAStandardStringWithoutExtraState) {
    // With no members or virtual functions of its own, a String can be copied into a std::string
    // without losing anything.
    static_assert(sizeof(String) == sizeof(std::string));
    static_assert(std::is_base_of_v<std::string, String>);
    static_assert(!std::is_polymorphic_v<String>);

    // Standard concatenation gives a standard string that converts back.
    const String a("ab");
    const String joined = a + "cd" + String('e');
    EXPECT_EQ(joined, "abcde");

    std::unordered_map<String, int> byName{{String("x"), 1}};
    EXPECT_EQ(byName.at(String("x")), 1);
    // Equal texts must hash alike whether held as String or as std::string.
    EXPECT_EQ(std::hash<String>()(String("key")), std::hash<std::string>()("key"));
    std::map<String, int> ordered{{String("b"), 2}, {String("a"), 1}};
    EXPECT_EQ(ordered.begin()->first, "a");
}

TEST(StringConstruction, NumbersCharactersAndBytesGiveTheirTexts) {
    const char bytes[] = {'a', '\0', 'b', 'c'};
    // The type of the argument picks the meaning: a char is a character, while an unsigned char is
    // a number, so 'A' gives "A" and the unsigned 65 gives "65". Floating values are written with
    // six decimals, which rounds 0.0000004 to zero and 0.0000006 up to "0.000001". In the
    // two-argument forms the count comes first, followed by the character to repeat or the bytes
    // to copy.
    const struct {
        String made;
        std::string expected;
    } cases[] = {
        {String(), ""},
        {String(std::string("std")), "std"},
        {String(static_cast<const char*>(nullptr)), ""},
        {String('A'), "A"},
        {String(static_cast<unsigned char>(7)), "7"},
        {String(static_cast<unsigned char>(65)), "65"},
        {String(static_cast<unsigned short>(65535)), "65535"},
        {String(0), "0"},
        {String(-42), "-42"},
        {String(std::numeric_limits<int>::min()), "-2147483648"},
        {String(4294967295u), "4294967295"},
        {String(-3LL), "-3"},
        {String(std::numeric_limits<long long>::min()), "-9223372036854775808"},
        {String(18446744073709551615ULL), "18446744073709551615"},
        {String(std::size_t{12}), "12"},
        {String(std::int64_t{-12}), "-12"},
        {String(true), "1"},
        {String(false), "0"},
        {String(0.1f), "0.100000"},
        {String(0.5), "0.500000"},
        {String(-2.0), "-2.000000"},
        {String(1e20), "100000000000000000000.000000"},
        {String(0.0000004), "0.000000"},
        {String(0.0000006), "0.000001"},
        {String(3, 'z'), "zzz"},
        {String(0, 'z'), ""},
        {String(4, bytes), std::string(bytes, 4)},
    };
    for (const auto& c : cases) {
        // The cast selects the comparison of std::string, which covers the full length, NUL bytes
        // included.
        EXPECT_EQ(static_cast<const std::string&>(c.made), c.expected);
    }
    EXPECT_EQ(String(4, bytes).size(), 4u) << "inner NULs count";
}

TEST(StringFormat, FormatsLikePrintfAndFailsToEmpty) {
    // The double nearest to 1.005 lies slightly below it, hence 1.00 and not 1.01.
    EXPECT_EQ(String::Format("%d-%s-%.2f", 7, "x", 1.005), "7-x-1.00");
    EXPECT_EQ(String::Format("%s", ""), "");
    EXPECT_EQ(String::Format("%05d|%-3s|", 42, "a"), "00042|a  |");
    // The result has 5002 characters, so a formatter that cuts at a smaller fixed buffer would
    // fail here.
    const std::string longText(5000, 'q');
    EXPECT_EQ(String::Format("<%s>", longText.c_str()), "<" + longText + ">");
    // A wide character the C locale cannot encode is a format error.
    EXPECT_EQ(String::Format("ok%lc", static_cast<wint_t>(0x10000000)), "");
}

TEST(StringTrim, RemovesCLocaleWhiteSpaceAndNulFromBothEnds) {
    // Blank text does not reliably become empty: three blanks trim to "", but a single blank is
    // returned unchanged.
    const struct {
        std::string text;
        std::string expected;
    } cases[] = {
        {" a ", "a"},
        {"a", "a"},
        {" ", " "},           // zero or one byte stays as it is
        {"\t", "\t"},
        {"", ""},
        {"   ", ""},
        {"\tx y\n", "x y"},
        {"  a  ", "a"},
        {std::string("abc\0", 4), "abc"},  // the NUL a record stream ends with
        {"\v\f\r a b \r\n", "a b"},
        {"\xA0x\xA0", "\xA0x\xA0"},  // bytes above 0x7F are never white space
        {"ab", "ab"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(String(c.text).Trim(), c.expected) << '"' << c.text << '"';
    }
}

TEST(StringSubstring, ClipsInsteadOfThrowing) {
    const String text("abcdef");
    EXPECT_EQ(text.Substring(0, 3), "abc");
    // Only two characters are left from position 4, so the count of 100 is cut to 2. A start past
    // the end gives "", where std::string::substr would throw.
    EXPECT_EQ(text.Substring(4, 100), "ef");
    EXPECT_EQ(text.Substring(6, 1), "");
    EXPECT_EQ(text.Substring(100, 1), "");
    EXPECT_EQ(text.Substring(2), "cdef");
    EXPECT_EQ(text.Substring(1, 0), "");
}

TEST(StringSplit, KeepsInnerEmptyPiecesButNotATrailingOne) {
    // Each delimiter closes one piece, and text after the last delimiter adds another only if it
    // is not empty. So "," gives one empty piece, ",," gives two, and "a,b" and "a,b," give the
    // same two pieces.
    const struct {
        std::string text;
        char delimiter;
        Pieces expected;
    } cases[] = {
        {"", ',', {}},
        {"a,b", ',', {"a", "b"}},
        {"a,b,", ',', {"a", "b"}},
        {"a,,b", ',', {"a", "", "b"}},
        {",a", ',', {"", "a"}},
        {",", ',', {""}},
        {",,", ',', {"", ""}},
        {"abc", ',', {"abc"}},
        {"x\\y\\z", '\\', {"x", "y", "z"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(AsStd(String(c.text).Split(c.delimiter)), c.expected) << '"' << c.text << '"';
    }
    EXPECT_GE(String("a,b,c").Split(',').capacity(), 3u);
}

TEST(StringSearch, FindsFirstAndLastPositions) {
    const String text("abcabc");
    EXPECT_EQ(text.Find(String("bc")), 1u);
    EXPECT_EQ(text.Find(String("x")), String::npos);
    // An empty search text matches at the first position tried: 0 from the front here, and 6, the
    // size of the text, from the back. A null pointer counts as empty text.
    EXPECT_EQ(text.Find(String()), 0u);
    EXPECT_EQ(text.FindText("ca"), 2u);
    EXPECT_EQ(text.FindText(nullptr), 0u);
    EXPECT_EQ(text.FindText("zz"), String::npos);
    EXPECT_EQ(text.FindChar('c'), 2u);
    EXPECT_EQ(text.FindChar('q'), String::npos);
    EXPECT_EQ(text.FindLastText(String("abc")), 3u);
    EXPECT_EQ(text.FindLastText(String()), 6u);
    EXPECT_EQ(text.FindLastText(String("x")), String::npos);
    EXPECT_EQ(String("").Find(String("a")), String::npos);
}

TEST(StringSearch, EndsWith) {
    // An end longer than the text is simply no match, as with "ab" and "xab". Case counts, and the
    // empty end fits every text.
    const struct {
        std::string text;
        std::string end;
        bool expected;
    } cases[] = {
        {"ab", "b", true}, {"ab", "", true},     {"ab", "xab", false},
        {"ab", "ab", true}, {"", "", true},      {"ab", "a", false},
        {"", "a", false},   {"file.LOG", "log", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(String(c.text).EndsWith(String(c.end)), c.expected) << c.text << " / " << c.end;
    }
}

TEST(StringReplace, ReplacesLeftToRightWithoutOverlapOrRescan) {
    // The last three columns are the results of ReplaceFirst, ReplaceAll and EraseAll. In "aaa"
    // the match of "aa" at 0 is used up and the search goes on at 2, which leaves "ba". An empty
    // search text changes nothing here, although Find reports it at 0.
    const struct {
        std::string text;
        std::string search;
        std::string replacement;
        std::string first;
        std::string all;
        std::string erased;
    } cases[] = {
        {"%x\\%x", "%x", "10", "10\\%x", "10\\10", "\\"},
        {"aaa", "aa", "b", "ba", "ba", "a"},
        {"abc", "", "X", "abc", "abc", "abc"},
        {"abc", "z", "X", "abc", "abc", "abc"},
        {"aXa", "a", "aa", "aaXa", "aaXaa", "X"},  // the replacement is not searched again
        {"Abc abc", "abc", "-", "Abc -", "Abc -", "Abc "},
        {"", "a", "b", "", "", ""},
    };
    for (const auto& c : cases) {
        const String text(c.text);
        EXPECT_EQ(text.ReplaceFirst(String(c.search), String(c.replacement)), c.first) << c.text;
        EXPECT_EQ(text.ReplaceAll(String(c.search), String(c.replacement)), c.all) << c.text;
        EXPECT_EQ(text.EraseAll(String(c.search)), c.erased) << c.text;
        EXPECT_EQ(text, c.text) << "the original stays unchanged";
    }
}

TEST(StringEdit, InsertRemoveAppendPadAndCount) {
    const String text("ab");
    // A position past the end means the end, so 99 and 2 both append.
    EXPECT_EQ(text.InsertAt(String("X"), 99), "abX");
    EXPECT_EQ(text.InsertAt(String("X"), 2), "abX");
    EXPECT_EQ(text.InsertAt(String("X"), 0), "Xab");
    EXPECT_EQ(text.InsertAt(String("XY"), 1), "aXYb");
    // Removing at or past the end does nothing: the last valid position in "ab" is 1.
    EXPECT_EQ(text.RemoveCharAt(5), "ab");
    EXPECT_EQ(text.RemoveCharAt(2), "ab");
    EXPECT_EQ(text.RemoveCharAt(0), "b");
    EXPECT_EQ(text.Appended(3, '.'), "ab...");
    EXPECT_EQ(text.Appended(0, '.'), "ab");
    // The argument is the number of zeros to add, not a width to fill: "7" with 1 becomes "07".
    EXPECT_EQ(String("7").PrependedZeros(1), "07");
    EXPECT_EQ(String("7").PrependedZeros(0), "7");
    EXPECT_EQ(String("a,b,,c").CountChar(','), 3u);
    // The explicit length of 4 keeps both NUL bytes, and the one at the very end is counted too.
    EXPECT_EQ(String(std::string("a\0b\0", 4)).CountChar('\0'), 2u);
    EXPECT_EQ(String("").CountChar('a'), 0u);
    EXPECT_EQ(text, "ab");
}

TEST(StringNumberLines, NumbersEveryLineFromOne) {
    // Each line becomes its number, a tab, the text and a line feed. A missing last line feed is
    // added, so "a\nb" and "a\nb\n" give the same result, while an empty text has no lines at all.
    const struct {
        std::string text;
        std::string expected;
    } cases[] = {
        {"a\nb\n", "1\ta\n2\tb\n"},
        {"a\nb", "1\ta\n2\tb\n"},
        {"", ""},
        {"\n", "1\t\n"},
        {"x\n\ny", "1\tx\n2\t\n3\ty\n"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(String(c.text).NumberLines(), c.expected);
    }
    String many;
    for (int i = 0; i < 12; ++i) many += "l\n";
    // Split drops the empty piece after the last line feed, so back() is the twelfth line. Its
    // number has two digits and the others get no padding.
    EXPECT_EQ(many.NumberLines().Split('\n').back(), "12\tl");
}

TEST(StringCase, MapsAsciiLettersOnly) {
    EXPECT_EQ(String("aBc1-z").ToUpper(), "ABC1-Z");
    EXPECT_EQ(String("aBc1-Z").ToLower(), "abc1-z");
    // Latin-1 and UTF-8 letters are bytes above 0x7F: left alone.
    EXPECT_EQ(String("\xE4\xC3\xA4").ToUpper(), "\xE4\xC3\xA4");
    EXPECT_EQ(String("\xC4").ToLower(), "\xC4");
    // These four characters sit directly before and after the ranges A to Z and a to z, so a range
    // check that is off by one would change them.
    EXPECT_EQ(String("@[`{").ToLower(), "@[`{");
    EXPECT_EQ(String("@[`{").ToUpper(), "@[`{");
}

TEST(StringTests, IntegerNumberHexadecimalAlphanumeric) {
    // IsInteger and IsNumber are content with a number at the start, leading blanks and sign
    // included, so "12abc" passes both. IsHexadecimal and IsAlphanumeric look at every character
    // and accept the empty text; the 'x' makes "0x1F" fail as hexadecimal. The size of a number
    // plays no part: the row of twenty-three nines is still an integer.
    const struct {
        std::string text;
        bool integer;
        bool number;
        bool hexadecimal;
        bool alphanumeric;
    } cases[] = {
        {"12", true, true, true, true},
        {"12abc", true, true, true, true},
        {"abc", false, false, true, true},
        {"", false, false, true, true},
        {" 12", true, true, false, false},
        {"+2", true, true, false, false},
        {"-7", true, true, false, false},
        {" 1.5", true, true, false, false},
        {"1.5", true, true, false, false},
        {".5", false, true, false, false},
        {"1e3", true, true, true, true},
        {"inf", false, true, false, true},
        {"nan", false, true, false, true},
        {"-", false, false, false, false},
        {"   ", false, false, false, false},
        {"0x1F", true, true, false, true},
        {"DEADbeef", false, false, true, true},
        {"g", false, false, false, true},
        {"\xE4", false, false, false, false},
        {"99999999999999999999999", true, true, true, true},
    };
    for (const auto& c : cases) {
        const String text(c.text);
        EXPECT_EQ(text.IsInteger(), c.integer) << '"' << c.text << '"';
        EXPECT_EQ(text.IsNumber(), c.number) << '"' << c.text << '"';
        EXPECT_EQ(text.IsHexadecimal(), c.hexadecimal) << '"' << c.text << '"';
        EXPECT_EQ(text.IsAlphanumeric(), c.alphanumeric) << '"' << c.text << '"';
    }
}

TEST(StringToNumber, FromCharsRulesWithZeroForNothingOrOutOfRange) {
    const struct {
        std::string text;
        int integer;
        double number;
    } cases[] = {
        {"12abc", 12, 12.0},
        {" 12", 0, 0.0},  // no leading blanks, unlike IsInteger
        {"+2", 0, 0.0},   // no "+", unlike IsNumber
        {"-17", -17, -17.0},
        {"99999999999", 0, 99999999999.0},
        {"2147483647", 2147483647, 2147483647.0},
        {"-2147483648", -2147483647 - 1, -2147483648.0},
        {"2147483648", 0, 2147483648.0},
        {"1e3", 1, 1000.0},
        {"1.5", 1, 1.5},
        {" 1.5", 0, 0.0},
        {".5", 0, 0.5},
        {"abc", 0, 0.0},
        {"", 0, 0.0},
        {"-", 0, 0.0},
        {"0x10", 0, 0.0},
        {"1e999", 1, 0.0},  // out of the double range
        {"007", 7, 7.0},
    };
    for (const auto& c : cases) {
        const String text(c.text);
        EXPECT_EQ(text.ToInt(), c.integer) << '"' << c.text << '"';
        EXPECT_EQ(text.ToDouble(), c.number) << '"' << c.text << '"';
        // Every expected value in the table fits a float, so narrowing the double is well defined.
        // A value beyond float has its own check below.
        EXPECT_EQ(text.ToFloat(), static_cast<float>(c.number)) << '"' << c.text << '"';
    }
    // Infinity written as a word is a value of its own, unlike "1e999", which overflows and gives
    // 0.
    EXPECT_TRUE(std::isinf(String("inf").ToDouble()));
    EXPECT_TRUE(std::isinf(String("-infinity").ToFloat()));
    EXPECT_TRUE(std::isnan(String("nan").ToDouble()));
    EXPECT_EQ(String("1e39").ToFloat(), 0.0f) << "beyond float, though a double";
    EXPECT_EQ(String("0.1").ToFloat(), 0.1f);
}

// Writing uses upper case, reading takes either case. Bad digits raise no error: in "1gzz" the
// pair "1g" yields 1 and the pair "zz" yields 0, so a caller that needs valid input has to check
// it first.
TEST(StringHex, BytesToHexAndBack) {
    EXPECT_EQ(BytesToHex({0x0A, 0xFF}), "0AFF");
    EXPECT_EQ(BytesToHex({}), "");
    EXPECT_EQ(BytesToHex({0x00, 0x12, 0xab}), "0012AB");
    EXPECT_EQ(HexToBytes(String("0aff")), (std::vector<std::uint8_t>{0x0A, 0xFF}));
    EXPECT_EQ(HexToBytes(String("0AfF")), (std::vector<std::uint8_t>{0x0A, 0xFF}));
    EXPECT_EQ(HexToBytes(String("")), std::vector<std::uint8_t>{});
    // A lone last character is ignored; nothing is written past the pairs.
    EXPECT_EQ(HexToBytes(String("0a1")), (std::vector<std::uint8_t>{0x0A}));
    // strtol reads what it can of a pair.
    EXPECT_EQ(HexToBytes(String("1gzz")), (std::vector<std::uint8_t>{0x01, 0x00}));
    // Covers every byte value, including those whose high digit is zero and must still be written
    // with two characters.
    std::vector<std::uint8_t> all(256);
    for (int i = 0; i < 256; ++i) all[i] = static_cast<std::uint8_t>(i);
    EXPECT_EQ(HexToBytes(BytesToHex(all)), all);
}

TEST(StringBytes, BytesToStringKeepsEveryByte) {
    EXPECT_EQ(BytesToString({}), "");
    const String text = BytesToString({'a', 0, 0xFF});
    // Ends the test on a wrong size, so that the indexing below stays within the text.
    ASSERT_EQ(text.size(), 3u);
    EXPECT_EQ(text[1], '\0');
    // Where char is signed this byte reads as -1, which would not equal 0xFF without the cast.
    EXPECT_EQ(static_cast<unsigned char>(text[2]), 0xFF);
}

}  // namespace
