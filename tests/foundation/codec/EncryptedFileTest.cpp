// Encrypted record files, checked against an independent implementation of
// the format (tests/tools/encrypted_records.py: hashlib, AES-CBC and zlib) and
// against damaged and hostile input.
#include <gtest/gtest.h>

#include <Poco/Exception.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

#include <sys/wait.h>
#include <unistd.h>

#include "support/RandomBytes.h"
#include "foundation/codec/EncryptedFile.h"
#include "support/FileText.h"
#include "support/PythonInterpreter.h"

namespace {

// AES works on 16-byte blocks, and CBC mode pads the data to whole blocks, so file sizes come out
// as multiples of 16.
const char* const Cipher = "aes-256-cbc";
// The tools folder must be defined by the build as a quoted string, since it is joined to the
// script name by literal concatenation.
const char* const Tool = VELKORA_TEST_TOOLS_DIR "/encrypted_records.py";

// The two texts a file's key is made from. Both are plain bytes that may be empty or hold NULs, so
// keep them in counted strings and never pass them on as C strings.
struct KeyMaterial {
    String passPhrase;
    String salt;
};

// Replaces the whole file. The temporary stream closes at the end of the statement, so the bytes
// are on hand for whatever opens the path next, including another process.
void SetFileBytes(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Lower case matters here: record lines are compared as text with literals such as "str 00ff000a"
// and with the helper's output.
String Hex(const std::string& bytes) { return BytesToHex(std::vector<uint8_t>(bytes.begin(), bytes.end())).ToLower(); }

// The exit code stays -1 unless the helper ended normally, so a run that was killed cannot pass a
// check for 0.
struct ToolRun {
    int exitCode = -1;
    std::string output;
};

// Runs the Python helper: `command` is "plain", "read" (with `arguments` the
// record kinds) or "write" (with `input` the record lines).
ToolRun RunTool(const std::string& command, const KeyMaterial& key, const std::string& file,
                const std::string& arguments = "", const std::string& input = "") {
    // Both names are fixed in the working directory and overwritten by the next run, so RunTool
    // must not be called from two threads at once. The threaded test below does without it.
    const std::string inputPath = "tool-input.txt", outputPath = "tool-output.txt";
    SetFileBytes(inputPath, input);
    // Pass phrase and salt travel as hex because a shell argument cannot carry NUL bytes, and
    // quotes in them would break the line. The arguments stay unquoted so that the shell splits
    // "bool i32 " into separate words.
    std::string line = testsupport::PythonInterpreter() + " '" + std::string(Tool) + "' " + command + " --pass-hex '" +
                       Hex(key.passPhrase) + "' --salt-hex '" + Hex(key.salt) + "' '" + file + "' " +
                       arguments + " < " + inputPath + " > " + outputPath;
    int status = std::system(line.c_str());
    ToolRun run;
    // std::system returns a wait status, not an exit code: an exit with 1 is usually 256 here. The
    // macros take the code out, and death by a signal becomes -1.
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.output = testsupport::ReadFileText(outputPath);
    return run;
}

// The last line gets its newline too, as the result is compared whole with the helper's output.
std::string Joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    return text;
}

// With no space in the line, find returns npos and substr yields the whole line, so a bare "str"
// (the empty string) still has the kind "str".
std::string KindOf(const std::string& line) { return line.substr(0, line.find(' ')); }

std::string Kinds(const std::vector<std::string>& lines) {
    std::string kinds;
    for (const std::string& line : lines) {
        std::string kind = KindOf(line);
        // Raw bytes carry no length in the file, so the helper has to be told their count: "raw
        // 010203" has 10 characters, (10 - 4) / 2 = 3, giving "raw:3".
        if (kind == "raw") kind += ":" + std::to_string((line.size() - 4) / 2);
        kinds += kind + " ";
    }
    return kinds;
}

// Builds the float from its bit pattern, which keeps values that decimal text would lose, such as
// the payload of the NaN 7fc00123. Bits and Float must have the same size, as memcpy copies
// sizeof(value) bytes.
template <class Bits, class Float>
Float FromBits(const std::string& hex) {
    Bits bits = static_cast<Bits>(std::stoull(hex, nullptr, 16));
    Float value;
    std::memcpy(&value, &bits, sizeof(value));
    return value;
}

// The inverse of FromBits. The width is two digits per byte, so leading zeros stay and the
// smallest positive float prints as "00000001", just as EveryKind spells it.
template <class Bits, class Float>
std::string BitsText(Float value) {
    Bits bits;
    std::memcpy(&bits, &value, sizeof(bits));
    char text[24];
    std::snprintf(text, sizeof(text), "%0*llx", static_cast<int>(2 * sizeof(Bits)),
                  static_cast<unsigned long long>(bits));
    return text;
}

// Writes one record given in the helper's line form through our writer.
void WriteLine(Poco::BinaryWriter& writer, const std::string& line) {
    std::string kind = KindOf(line);
    // Skips the kind and the one space after it. A bare kind gives an empty value, which is how
    // "str" writes an empty string.
    std::string value = line.size() > kind.size() ? line.substr(kind.size() + 1) : "";
    // The cast picks the type handed to the writer. Unsigned kinds are parsed with stoull because
    // 18446744073709551615 does not fit a signed 64-bit number, and floats use the integer call of
    // their width.
    if (kind == "bool") WriteBool(writer, value == "1");
    else if (kind == "i32") WriteInt32(writer, static_cast<int32_t>(std::stoll(value)));
    else if (kind == "u32") WriteInt32(writer, static_cast<uint32_t>(std::stoull(value)));
    else if (kind == "i64") WriteInt64(writer, static_cast<int64_t>(std::stoll(value)));
    else if (kind == "u64") WriteInt64(writer, static_cast<uint64_t>(std::stoull(value)));
    else if (kind == "f32") WriteInt32(writer, FromBits<uint32_t, float>(value));
    else if (kind == "f64") WriteInt64(writer, FromBits<uint64_t, double>(value));
    else if (kind == "str") WriteString(writer, BytesToString(HexToBytes(value)));
    else if (kind == "color") {
        // Read as int because extraction into a uint8_t takes a single character: "10" would give
        // the code of '1' instead of ten.
        int r, g, b, a;
        std::istringstream(value) >> r >> g >> b >> a;
        WriteColor(writer, Color(uint8_t(r), uint8_t(g), uint8_t(b), uint8_t(a)));
    } else if (kind == "raw") {
        // Raw bytes go out with no length before them and no NUL after them. Nothing in the file
        // tells where they end, which is why ReadLine has no branch for this kind.
        std::string bytes = BytesToString(HexToBytes(value));
        writer.writeRaw(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    } else ADD_FAILURE() << "unknown record line " << line;
}

// Reads one record of the given kind through our reader, in line form.
std::string ReadLine(Poco::BinaryReader& reader, const std::string& kind) {
    // Unary plus changes nothing for the 32-bit and 64-bit values passed here; it would make a
    // character-sized integer print as a number.
    auto number = [&](auto value) {
        std::ostringstream text;
        text << kind << " " << +value;
        return text.str();
    };
    // The variables start at zero, so after a failed read a line is still built from that zero.
    // Callers have to check the reader's state before they use the text, as ReadRecords does.
    if (kind == "bool") { bool v = false; ReadBool(reader, v); return number(int(v)); }
    if (kind == "i32") { int32_t v = 0; ReadInt32(reader, v); return number(v); }
    if (kind == "u32") { uint32_t v = 0; ReadInt32(reader, v); return number(v); }
    if (kind == "i64") { int64_t v = 0; ReadInt64(reader, v); return number(v); }
    if (kind == "u64") { uint64_t v = 0; ReadInt64(reader, v); return number(v); }
    // Floats are compared through their bits: a NaN is unequal to itself, and -0.0 equals 0.0, so
    // comparing values would give wrong verdicts for both.
    if (kind == "f32") { float v = 0; ReadInt32(reader, v); return "f32 " + BitsText<uint32_t>(v); }
    if (kind == "f64") { double v = 0; ReadInt64(reader, v); return "f64 " + BitsText<uint64_t>(v); }
    if (kind == "color") {
        Color c;
        ReadColor(reader, c);
        return "color " + std::to_string(c.r) + " " + std::to_string(c.g) + " " + std::to_string(c.b) + " " +
               std::to_string(c.a);
    }
    if (kind == "str") {
        String text;
        ReadString(reader, text);
        // ReadString hands back one NUL after the stored bytes: the record "00ff000a" arrives as
        // 00 ff 00 0a 00. That NUL is required, then removed, so the line matches the one written.
        // The test for empty comes first because back() needs a character.
        if (text.empty() || text.back() != '\0') return "str without its NUL";
        text.pop_back();
        return text.empty() ? "str" : "str " + Hex(text);
    }
    ADD_FAILURE() << "unknown record kind " << kind;
    return "";
}

// The explicit Close() is there for its result, which the destructor could not report. A failing
// ASSERT_TRUE leaves this helper alone, and the calling test goes on.
void WriteRecords(const std::string& path, const KeyMaterial& key, const std::vector<std::string>& lines) {
    EncryptedFileWriter file(path, Cipher, key.passPhrase, key.salt);
    for (const std::string& line : lines) WriteLine(file.GetWriter(), line);
    ASSERT_TRUE(file.Close());
}

// The two flags are independent: all reads may succeed and Close() still report false, so a file
// counts as good when failed is false and closedWell is true.
struct ReadOutcome {
    std::vector<std::string> lines;  // the records read while the reader was still good
    bool failed = false;             // a read failed on the way
    bool closedWell = false;
};

// Takes just the kinds from the expected lines, never their values; comparing is left to the
// caller. The result therefore has at most as many lines as were expected.
ReadOutcome ReadRecords(const std::string& path, const KeyMaterial& key, const std::vector<std::string>& expected) {
    EncryptedFileReader file(path, Cipher, key.passPhrase, key.salt);
    ReadOutcome outcome;
    for (const std::string& line : expected) {
        std::string read = ReadLine(file.GetReader(), KindOf(line));
        // The state is tested before the line is stored, so a record cut off halfway is dropped.
        // If opening already failed, as with a wrong key, no lines are returned at all.
        if (file.GetReader().fail()) break;
        outcome.lines.push_back(read);
    }
    outcome.failed = file.GetReader().fail();
    outcome.closedWell = file.Close();
    return outcome;
}

// Every record kind with its extreme values, as the helper writes them.
const std::vector<std::string> EveryKind = {
    "bool 1", "bool 0",
    "i32 -2147483648", "i32 2147483647", "i32 0", "i32 -1", "u32 4294967295",
    "i64 -9223372036854775808", "i64 9223372036854775807", "u64 18446744073709551615",
    "f32 7f7fffff", "f32 00000001", "f32 80000000", "f32 ff800000", "f32 7fc00123",
    "f64 7fefffffffffffff", "f64 0000000000000001", "f64 8000000000000000", "f64 7ff0000000000000",
    "f64 7ff8000000000abc", "f64 400921fb54442d18",
    "str", "str 616263", "str 00ff000a",
    "color 10 20 30 40", "color 0 0 0 0", "color 255 255 255 255",
};

// A string longer than one read step of ReadString.
std::vector<std::string> EveryKindAndLongString() {
    std::vector<std::string> lines = EveryKind;
    lines.push_back("str " + Hex(RandomBytes<std::string>(1'200'000, 7)));
    // A record behind the long string shows that reading it in steps stopped at its exact end; one
    // byte too many or too few would change this number.
    lines.push_back("i32 77");
    return lines;
}

const KeyMaterial Sample{"Element catalogue", "ab12"};

// The mask files' form: a 40-digit content hash as pass phrase and a
// 64-digit SHA-256 text as salt.
const KeyMaterial MaskForm{"9F86D081884C7D659A2FEAA0C55AD015A3BF4F1B",
                           "2C26B46B68FFC68FF99B453C1D30413413422D706483BFA0F98A5E886266E7AE"};

// A case that leaves longString out runs with EveryKind alone; setting it adds a record line of
// 2.4 million hex digits.
struct InteropCase {
    const char* name;
    KeyMaterial key;
    bool longString = false;
};

// GoogleTest finds this by argument lookup and prints the name in failure messages instead of the
// bytes of the struct.
void PrintTo(const InteropCase& c, std::ostream* out) { *out << c.name; }

class EncryptedFileInterop : public ::testing::TestWithParam<InteropCase> {};

// Checks three ways: the helper reads our file, the helper writes the same records to a file with
// identical bytes, and our reader reads that file. Identical bytes ask for more than readable
// records, since the compressed stream has to agree as well.
TEST_P(EncryptedFileInterop, IndependentWriterProducesOurBytesAndReaderOurRecords) {
    const KeyMaterial key = GetParam().key;
    const std::vector<std::string> lines = GetParam().longString ? EveryKindAndLongString() : EveryKind;
    WriteRecords("ours.dat", key, lines);

    ToolRun read = RunTool("read", key, "ours.dat", Kinds(lines));
    ASSERT_EQ(read.exitCode, 0);
    // Compared inside EXPECT_TRUE, since EXPECT_EQ would print both texts on failure, and with the
    // long string these run to millions of characters.
    EXPECT_TRUE(read.output == Joined(lines)) << "the helper reads other records from our file";

    ASSERT_EQ(RunTool("write", key, "theirs.dat", "", Joined(lines)).exitCode, 0);
    std::string ours = testsupport::ReadFileText("ours.dat");
    EXPECT_EQ(ours.size() % 16, 0u);
    EXPECT_TRUE(testsupport::ReadFileText("theirs.dat") == ours) << "same records, different file bytes";

    ReadOutcome outcome = ReadRecords("theirs.dat", key, lines);
    EXPECT_TRUE(outcome.lines == lines);
    EXPECT_FALSE(outcome.failed);
    EXPECT_TRUE(outcome.closedWell);
}

// The salts are empty, shorter than eight bytes, exactly eight, and longer (24 and 64), so
// repeating and folding are both covered. Texts with NULs are given an explicit length, as a plain
// literal would end at the first NUL. The lambda supplies test names, which must be unique and
// free of spaces.
INSTANTIATE_TEST_SUITE_P(Keys, EncryptedFileInterop,
                         ::testing::Values(InteropCase{"NoSalt", {"no salt", ""}},
                                           InteropCase{"ShortSaltRepeats", {"short salt", "ab"}},
                                           InteropCase{"EightByteSalt", {"eight", "12345678"}},
                                           InteropCase{"EmptyPassPhrase", {"", "salt without pass phrase"}},
                                           InteropCase{"NulAndHighBytes", {String(std::string("n\0ul\xff", 5)),
                                                                           String(std::string("\x80\0z", 3))}},
                                           InteropCase{"MaskFileFormAndLongString", MaskForm, true}),
                         [](const ::testing::TestParamInfo<InteropCase>& info) { return std::string(info.param.name); });

// Uses our writer and reader alone, so it runs without the Python helper.
TEST(EncryptedFile, RoundTripKeepsEveryRecordKindBitForBit) {
    const std::vector<std::string> lines = EveryKindAndLongString();
    WriteRecords("roundtrip.dat", Sample, lines);
    ReadOutcome outcome = ReadRecords("roundtrip.dat", Sample, lines);
    EXPECT_TRUE(outcome.lines == lines);
    EXPECT_FALSE(outcome.failed);
    EXPECT_TRUE(outcome.closedWell);
}

TEST(EncryptedFile, StringsReadBackWithOneTrailingNulAndReferenceTextsWithout) {
    struct Case { String stored; std::string read; };
    const std::vector<Case> cases = {
        {"abc", std::string("abc\0", 4)}, {"", std::string("\0", 1)}, {String(std::string("a\0b", 3)), std::string("a\0b\0", 4)}};
    {
        EncryptedFileWriter file("strings.dat", Cipher, Sample.passPhrase, Sample.salt);
        // One copy of the three records for each read function tried below. All nine are read in
        // order through one reader, so the number of copies has to match the number of read loops.
        for (int copy = 0; copy < 3; ++copy)
            for (const Case& c : cases) WriteString(file.GetWriter(), c.stored);
    }
    EncryptedFileReader file("strings.dat", Cipher, Sample.passPhrase, Sample.salt);
    for (const Case& c : cases) {
        // The old content shows that reading replaces the text instead of appending to it;
        // otherwise the empty record would give "old" and a NUL.
        String text = "old";
        ReadString(file.GetReader(), text);
        EXPECT_EQ(std::string(text), c.read);
    }
    for (const Case& c : cases) {
        std::string text = "old";
        ReadStdString(file.GetReader(), text);
        EXPECT_EQ(text, c.read);
    }
    // Reference texts come back as stored: a NUL inside stays, none is added.
    for (const Case& c : cases) {
        String text = "old";
        ReadReferenceText(file.GetReader(), text);
        EXPECT_EQ(std::string(text), std::string(c.stored));
    }
    EXPECT_TRUE(file.Close());
}

// The bytes come from the helper as raw data, independent of WriteColor: 0a 14 1e 28 is 10, 20,
// 30, 40. Four different values reveal any swapped channel.
TEST(EncryptedFile, ColorBytesAreRedGreenBlueAlpha) {
    ASSERT_EQ(RunTool("write", Sample, "color.dat", "", "raw 0a141e28\n").exitCode, 0);
    EncryptedFileReader file("color.dat", Cipher, Sample.passPhrase, Sample.salt);
    Color color;
    ReadColor(file.GetReader(), color);
    EXPECT_EQ(color, Color(10, 20, 30, 40));
}

TEST(EncryptedFile, WriterClosedAtOnceLeavesMarkAndNoRecords) {
    { EncryptedFileWriter file("empty.dat", Cipher, Sample.passPhrase, Sample.salt); }
    ToolRun plain = RunTool("plain", Sample, "empty.dat");
    ASSERT_EQ(plain.exitCode, 0);
    // The plain content is just the two-byte mark. The reader's constructor consumes it, which is
    // why a reader on this file starts out good with nothing left to read.
    EXPECT_EQ(plain.output, "\xFF\xFE");

    EncryptedFileReader intact("empty.dat", Cipher, Sample.passPhrase, Sample.salt);
    EXPECT_TRUE(intact.GetReader().good());
    EXPECT_TRUE(intact.Close());

    // Needs a reader of its own, as the first one has been closed. Going past the end must set the
    // fail state, keep 1234 and make Close() report false.
    EncryptedFileReader pastEnd("empty.dat", Cipher, Sample.passPhrase, Sample.salt);
    int32_t value = 1234;
    ReadInt32(pastEnd.GetReader(), value);
    EXPECT_TRUE(pastEnd.GetReader().fail());
    EXPECT_EQ(value, 1234);
    EXPECT_FALSE(pastEnd.Close());
}

TEST(EncryptedFile, ReadPastTheRecordsKeepsTheDestination) {
    ASSERT_EQ(RunTool("write", Sample, "short.dat", "", "raw 010203\n").exitCode, 0);
    EncryptedFileReader file("short.dat", Cipher, Sample.passPhrase, Sample.salt);
    int32_t value = -5;
    ReadInt32(file.GetReader(), value);
    EXPECT_EQ(value, -5) << "three bytes must not be taken as an int32";
    Color color(1, 2, 3, 4);
    // The reader has failed by now, so this read must leave the color alone whatever bytes remain.
    ReadColor(file.GetReader(), color);
    EXPECT_EQ(color, Color(1, 2, 3, 4));
    EXPECT_TRUE(file.GetReader().fail());
}

TEST(EncryptedFile, WrongPassPhraseOrSaltFailsAtTheMark) {
    WriteRecords("keyed.dat", Sample, EveryKind);
    // Near misses come first: a salt with one character changed, and further on a pass phrase that
    // differs in the case of one letter. The others are empty or unrelated texts.
    const std::vector<KeyMaterial> wrong = {
        {Sample.passPhrase, "ab13"}, {Sample.passPhrase, ""}, {Sample.passPhrase, MaskForm.salt},
        {"element catalogue", Sample.salt}, {"", Sample.salt}, {MaskForm.passPhrase, MaskForm.salt}};
    for (const KeyMaterial& key : wrong) {
        SCOPED_TRACE("pass '" + key.passPhrase + "' salt '" + key.salt + "'");
        EncryptedFileReader file("keyed.dat", Cipher, key.passPhrase, key.salt);
        // The reader has failed before any record is read, because the constructor checks the
        // mark. Callers can thus detect a wrong key right after opening.
        EXPECT_TRUE(file.GetReader().fail());
        int32_t value = 99;
        ReadInt32(file.GetReader(), value);
        EXPECT_EQ(value, 99);
        EXPECT_FALSE(file.Close());

        // The same records under the other key must give other file bytes, which proves that both
        // texts really enter the key.
        WriteRecords("rekeyed.dat", key, EveryKind);
        EXPECT_NE(testsupport::ReadFileText("rekeyed.dat"), testsupport::ReadFileText("keyed.dat"));
    }
}

TEST(EncryptedFile, SaltTextsThatFoldToTheSameEightBytesShareTheKey) {
    // "ab" repeats to "abababab"; NUL bytes past the eighth XOR in nothing.
    const std::string path = "folded.dat";
    WriteRecords(path, {"pass", "ab"}, EveryKind);
    // The second salt needs its length of 10, or it would end at the first NUL. Its ninth and
    // tenth bytes fold onto the first two, and x ^ 0 = x.
    for (const std::string& salt : {std::string("abababab"), std::string("abababab\0\0", 10)}) {
        ReadOutcome outcome = ReadRecords(path, {"pass", String(salt)}, EveryKind);
        EXPECT_TRUE(outcome.lines == EveryKind) << salt.size();
    }
    // Seven letters repeated to eight end in "aa" where the others end in "ab", so one byte
    // differs and with it the key.
    ReadOutcome other = ReadRecords(path, {"pass", "abababa"}, EveryKind);
    EXPECT_TRUE(other.failed);
}

// A sample whose records span several cipher blocks and compress partly.
std::vector<std::string> DamageSample() {
    std::vector<std::string> lines = EveryKind;
    // The random ends hardly compress while the 1500 equal characters shrink to a few bytes, so
    // damage can land in either sort of compressed data.
    lines.push_back("str " + Hex(RandomBytes<std::string>(600, 3) + std::string(1500, 'x') + RandomBytes<std::string>(600, 4)));
    lines.push_back("f64 3ff0000000000000");
    return lines;
}

// A damaged file must never read as a whole, good file; records read while
// the reader was good are the ones written, unless Close() rejects the file.
void ExpectCleanFailure(const std::string& path, const std::vector<std::string>& lines, const std::string& what) {
    ReadOutcome outcome = ReadRecords(path, Sample, lines);
    // Either sign is enough. Some damage shows up during a read, and some not before Close()
    // checks the end of the file.
    EXPECT_TRUE(outcome.failed || !outcome.closedWell) << what << " read as a good file";
    // When Close() rejects the file, the records read earlier may be wrong and are not compared.
    // When it accepts, each record read before the failure must be the one written. The index
    // stays in range because ReadRecords returns no more lines than it was given.
    if (outcome.closedWell) {
        for (std::size_t i = 0; i < outcome.lines.size(); ++i)
            EXPECT_EQ(outcome.lines[i], lines[i]) << what << ", record " << i;
    }
}

TEST(EncryptedFile, TruncatedFileIsACleanFailure) {
    const std::vector<std::string> lines = DamageSample();
    WriteRecords("whole.dat", Sample, lines);
    const std::string whole = testsupport::ReadFileText("whole.dat");
    ASSERT_GT(whole.size(), 256u);
    // Every length is tried within the first 64 and the last 63 bytes, and every seventh in
    // between. The loop stops short of the full size, since the uncut file would read well.
    for (std::size_t length = 0; length < whole.size(); length += (length < 64 || whole.size() - length < 64) ? 1 : 7) {
        SetFileBytes("cut.dat", whole.substr(0, length));
        ExpectCleanFailure("cut.dat", lines, "file cut to " + std::to_string(length) + " bytes");
    }
}

TEST(EncryptedFile, FlippedByteIsACleanFailure) {
    const std::vector<std::string> lines = DamageSample();
    WriteRecords("whole.dat", Sample, lines);
    const std::string whole = testsupport::ReadFileText("whole.dat");
    for (std::size_t at = 0; at < whole.size(); ++at) {
        std::string damaged = whole;
        // Flips one bit, at a position that moves with the offset: byte 0 gets bit 0, byte 9 gets
        // bit 9 % 8 = 1. Each round starts from a new copy, so damage does not add up.
        damaged[at] = static_cast<char>(damaged[at] ^ (1 << (at % 8)));
        SetFileBytes("flipped.dat", damaged);
        ExpectCleanFailure("flipped.dat", lines, "byte " + std::to_string(at) + " flipped");
    }
}

TEST(EncryptedFile, HostileStringLengthYieldsEmptyTextAndFailedReader) {
    struct Case { const char* records; const char* what; };
    // Each case forges the length in front of a string: far more than the three bytes present,
    // just one more than them, or a length field with two of its four bytes.
    const std::vector<Case> cases = {
        {"u32 4294967295\nraw 616263\n", "length 0xFFFFFFFF"},
        {"u32 2147483648\nraw 616263\n", "length 2 GiB"},
        {"u32 4\nraw 616263\n", "one byte short"},
        {"raw 0100\n", "length itself cut"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(RunTool("write", Sample, "hostile.dat", "", c.records).exitCode, 0);
        {
            EncryptedFileReader file("hostile.dat", Cipher, Sample.passPhrase, Sample.salt);
            String text = "old";
            ReadString(file.GetReader(), text);
            EXPECT_TRUE(text.empty());
            EXPECT_TRUE(file.GetReader().fail());
            // After the refused string the reader stays failed, so later reads keep their
            // destinations as well.
            int32_t next = 3;
            ReadInt32(file.GetReader(), next);
            EXPECT_EQ(next, 3);
        }
        EncryptedFileReader file("hostile.dat", Cipher, Sample.passPhrase, Sample.salt);
        std::string text = "old";
        ReadStdString(file.GetReader(), text);
        EXPECT_TRUE(text.empty());
        EXPECT_TRUE(file.GetReader().fail());
    }
}

TEST(EncryptedFile, HostileLengthBehindMegabytesOfDataStillFails) {
    // Here 1.5 million bytes really follow the length, so the first steps of the read succeed and
    // the shortage shows up later.
    ASSERT_EQ(RunTool("write", Sample, "hostile-long.dat", "",
                      "u32 4294967295\nraw " + Hex(RandomBytes<std::string>(1'500'000, 11)) + "\n").exitCode, 0);
    EncryptedFileReader file("hostile-long.dat", Cipher, Sample.passPhrase, Sample.salt);
    std::string text;
    ReadStdString(file.GetReader(), text);
    EXPECT_TRUE(text.empty());
    // Clearing a string usually keeps its memory, so an empty text alone would not show that the
    // bytes already read were released.
    EXPECT_LT(text.capacity(), 1'000'000u) << "the refused bytes are not kept";
    EXPECT_TRUE(file.GetReader().fail());
}

// The constructors themselves must throw, so the caller never holds a half-open object. This
// differs from a wrong key, which opens normally and leaves a failed reader.
TEST(EncryptedFile, OpeningFailuresThrowPocoExceptions) {
    EXPECT_THROW(EncryptedFileReader("no-such-file.dat", Cipher, "p", "s"), Poco::Exception);
    EXPECT_THROW(EncryptedFileWriter("no-such-folder\\file.dat", Cipher, "p", "s"), Poco::Exception);
    EXPECT_THROW(EncryptedFileWriter("cipher.dat", "no-such-cipher", "p", "s"), Poco::Exception);
}

// On Linux, /dev/full opens like any file but refuses writes with "no space left". The random
// block does not compress, so plenty of data has to go out. The second Close() must repeat the
// failure and not report success because the file is already closed.
TEST(EncryptedFile, WriterReportsAFileThatCouldNotBeWritten) {
    EncryptedFileWriter file("/dev/full", Cipher, Sample.passPhrase, Sample.salt);
    std::string block = RandomBytes<std::string>(100'000, 5);
    file.GetWriter().writeRaw(block.data(), static_cast<std::streamsize>(block.size()));
    EXPECT_FALSE(file.Close());
    EXPECT_FALSE(file.Close());
}

TEST(EncryptedFile, FilesAreReadAndWrittenOnSeveralThreadsAtOnce) {
    const std::vector<std::string> lines = DamageSample();
    // Each thread touches its own element, so no lock is needed, and the sums are read after all
    // threads are joined.
    std::vector<int> good(4, 0);
    std::vector<std::thread> threads;
    for (int i = 0; i < 4; ++i) {
        // The index is captured by value because the loop changes it while the threads run;
        // everything else outlives them and is shared by reference.
        threads.emplace_back([&, i] {
            const std::string path = "thread" + std::to_string(i) + ".dat";
            const KeyMaterial key{"thread", String(i)};
            for (int round = 0; round < 5; ++round) {
                {
                    EncryptedFileWriter file(path, Cipher, key.passPhrase, key.salt);
                    for (const std::string& line : lines) WriteLine(file.GetWriter(), line);
                }
                ReadOutcome outcome = ReadRecords(path, key, lines);
                // Adds 1 for a perfect round, so each thread ends at 5. Results are counted here
                // and checked once after the join.
                good[i] += outcome.lines == lines && outcome.closedWell;
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(good, std::vector<int>(4, 5));
}

}  // namespace
