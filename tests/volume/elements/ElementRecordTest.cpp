// The element record: defaults, names by uid, the search term, and reading
// one record of the element table from files written by the independent
// record writer (tests/tools/encrypted_records.py).
#include <gtest/gtest.h>

#include <Poco/BinaryReader.h>
#include <Poco/BinaryWriter.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/codec/EncryptedFile.h"
#include "foundation/codec/EncryptedRecords.h"
#include "support/PythonTool.h"
#include "volume/elements/Element.h"

namespace {

// Checks what an element holds when nothing but its uid is given. Other tests build on these
// values: the magenta colour reappears in the custom element and status cases, and a parent uid of
// -1 in the registry's FindOrCreate case.
TEST(ElementRecord, FreshElementHasTheRecordDefaults) {
    const Element e(5);
    EXPECT_EQ(e.GetUid(), 5);
    EXPECT_EQ(e.GetParentUid(), -1);
    EXPECT_EQ(e.GetName(), "");
    EXPECT_EQ(e.GetSearchTerm(), "");
    EXPECT_TRUE(e.GetSynonyms().empty());
    EXPECT_TRUE(e.IsSearchable());
    EXPECT_EQ(e.GetTag(), 0);
    EXPECT_EQ(e.GetColor(), Color(255, 0, 255, 255));
    EXPECT_EQ(e.GetOutlineColor(), Color(0, 0, 0, 255));
    // The table colour starts out different from the element's colour, so a fresh element looks
    // recoloured to CollectStatuses until the two are set equal. A record that is read gives both
    // the same colour.
    EXPECT_EQ(e.GetTableColor(), Color(255, 255, 255, 255));
    EXPECT_EQ(e.GetKind(), 0);
    EXPECT_FALSE(e.shownLeft || e.shownRight || e.highlighted);
    const ElementBillboard billboard = e.GetBillboard();
    EXPECT_EQ(billboard.image, "");
    EXPECT_EQ(billboard.orientation, glm::dmat4(1.0));
    EXPECT_EQ(billboard.offset, glm::dvec3(0.0));
    EXPECT_EQ(billboard.scale, glm::dvec2(1.0, 1.0));
    EXPECT_EQ(billboard.tilt, 0);
    EXPECT_EQ(billboard.rotation, 0);
    EXPECT_EQ(billboard.strength, 0);
    EXPECT_EQ(billboard.opacity, 1);
}

// NameOf answers an unknown uid with the literal text "ERROR". Finding the uid still absent
// afterwards shows that the lookup left no empty entry behind.
TEST(ElementRecord, NameOfTrimsAndAMissingUidIsAnErrorThatCreatesNothing) {
    const std::int32_t missing = 55501;
    // The registry is shared by the process, so the uid has to be absent beforehand or the check
    // after NameOf would prove nothing.
    ASSERT_EQ(Element::Find(missing), nullptr);
    EXPECT_EQ(Element::NameOf(missing), "ERROR");
    EXPECT_EQ(Element::Find(missing), nullptr);
    const Element* named = Element::CreateCustom(" A ");
    EXPECT_EQ(Element::NameOf(named->GetUid()), "A");
    // Uses 55502 so that 55501 itself stays unregistered. A registered element without a name
    // gives an empty text, which keeps it distinct from the "ERROR" of a missing one.
    EXPECT_EQ(Element::NameOf(Element::FindOrCreate(missing + 1)->GetUid()), "");
}

// The bytes of records, written with the foundation's writer.
std::string Records(const std::function<void(Poco::BinaryWriter&)>& write) {
    std::ostringstream out;
    // The byte order has to match the one ReadBytes uses, or the integers and lengths would be
    // read back wrongly.
    Poco::BinaryWriter writer(out, Poco::BinaryWriter::NATIVE_BYTE_ORDER);
    write(writer);
    // Flushed before the string is taken, so that out holds everything the callback wrote.
    writer.flush();
    return out.str();
}

// Reads one record from memory and hands its ownership to the caller; a null result means the
// record failed. The reader ends with this call, so a test that needs its fail state builds its
// own.
std::unique_ptr<Element> ReadBytes(const std::string& bytes) {
    std::istringstream in(bytes);
    Poco::BinaryReader reader(in, Poco::BinaryReader::NATIVE_BYTE_ORDER);
    return Element::Read(reader);
}

// The three cases are an empty term, a term with spaces around it, and a term of spaces only. The
// last shows that trimming comes before the test for emptiness: "   " becomes "" and the name
// "Liver" is used.
TEST(ElementRecord, SearchTermFallsBackToTheName) {
    struct Case {
        const char* name;
        const char* searchTerm;
        const char* expected;
    };
    for (const Case& c : {Case{" Liver ", "", "Liver"}, Case{"Liver", " hepar ", "hepar"},
                          Case{"Liver", "   ", "Liver"}}) {
        const auto e = ReadBytes(Records([&](Poco::BinaryWriter& w) {
            // Uid, parent uid and tag, in the order Read takes them. Their values play no part in
            // this test.
            WriteInt32(w, 1);
            WriteInt32(w, 0);
            WriteInt32(w, 0);
            WriteColor(w, Color(1, 2, 3, 4));
            WriteBool(w, true);
            WriteString(w, c.name);
            WriteString(w, c.searchTerm);
            // The synonym count. Zero ends the record here.
            WriteInt32(w, std::uint32_t(0));
        }));
        // Stops the test before a null element is dereferenced below.
        ASSERT_TRUE(e) << c.name << "/" << c.searchTerm;
        EXPECT_EQ(e->GetSearchTerm(), c.expected) << c.name << "/" << c.searchTerm;
    }
}

// Gives two lower-case digits per byte, high half first: 'k' is 0x6b and becomes "6b". In this
// form spaces and quotes in a text cannot break the tool's command line or its line-based input.
std::string Hex(const std::string& text) {
    static const char* digits = "0123456789abcdef";
    std::string hex;
    // The unsigned type keeps c >> 4 within 0 to 15. A signed char of 0x80 or more would be
    // negative and index outside the digits.
    for (unsigned char c : text) {
        hex += digits[c >> 4];
        hex += digits[c & 15];
    }
    return hex;
}

// Writes the record lines with the independent writer and reads the file.
struct WrittenFile {
    std::string path;
    std::string passPhrase = "element pass phrase";
    std::string salt = "element salt";
};

// Each entry becomes one newline-ended line of the tool's input. The path goes into single quotes
// without hex coding, so it must not contain a single quote itself.
bool WriteWithTool(const WrittenFile& file, const std::vector<std::string>& lines) {
    std::string input;
    for (const std::string& line : lines) input += line + "\n";
    const testsupport::ToolRun run = testsupport::RunPythonTool(
        "encrypted_records.py",
        "write --pass-hex '" + Hex(file.passPhrase) + "' --salt-hex '" + Hex(file.salt) + "' '" + file.path + "'",
        input);
    return run.exitCode == 0;
}

// An empty text is sent as the bare keyword, with no blank or argument after it; the second
// record's search term takes this form.
std::string Str(const std::string& text) { return text.empty() ? "str" : "str " + Hex(text); }

TEST(ElementRead, FieldsComeInOrderFromAFileOfTheIndependentWriter) {
    const WrittenFile file{"element-records.ykd"};
    // Two records back to back, then a marker: each read takes exactly its record.
    ASSERT_TRUE(WriteWithTool(file, {
                                        "i32 1234", "i32 -1", "i32 77", "color 10 20 30 40", "raw 02",
                                        Str(" Left kidney"), Str("kidney"), "u32 2", Str("ren"), Str("nephros "),
                                        "i32 -5", "i32 1234", "i32 0", "color 255 255 255 255", "bool 0",
                                        Str("Cortex"), Str(""), "u32 0", "i32 999",
                                    }));
    // Opens with the same pass phrase and salt that WriteWithTool passed on, both taken from the
    // one WrittenFile.
    EncryptedFileReader reader(file.path, "aes-256-cbc", file.passPhrase, file.salt);
    const auto first = Element::Read(reader.GetReader());
    ASSERT_TRUE(first);
    EXPECT_EQ(first->GetUid(), 1234);
    EXPECT_EQ(first->GetParentUid(), -1);
    EXPECT_EQ(first->GetTag(), 77);
    EXPECT_EQ(first->GetColor(), Color(10, 20, 30, 40));
    // The record holds a single colour, and Read stores it as the table colour too.
    EXPECT_EQ(first->GetTableColor(), Color(10, 20, 30, 40));
    // Any byte but 0 is true.
    EXPECT_TRUE(first->IsSearchable());
    // The name loses its leading blank on reading, while the synonym "nephros " below keeps its
    // trailing one.
    EXPECT_EQ(first->GetName(), "Left kidney");
    EXPECT_EQ(first->GetSearchTerm(), "kidney");
    // Stored without the NUL the string reader appends: the texts are the
    // bytes written, untrimmed.
    EXPECT_EQ(first->GetSynonyms(), (std::vector<String>{"ren", "nephros "}));
    EXPECT_EQ(first->GetSynonyms()[0].size(), 3u);

    const auto second = Element::Read(reader.GetReader());
    ASSERT_TRUE(second);
    EXPECT_EQ(second->GetUid(), -5);
    EXPECT_EQ(second->GetParentUid(), 1234);
    EXPECT_EQ(second->GetTableColor(), Color(255, 255, 255, 255));
    EXPECT_FALSE(second->IsSearchable());
    EXPECT_EQ(second->GetName(), "Cortex");
    EXPECT_EQ(second->GetSearchTerm(), "Cortex");
    EXPECT_TRUE(second->GetSynonyms().empty());

    std::int32_t marker = 0;
    ReadInt32(reader.GetReader(), marker);
    EXPECT_EQ(marker, 999);
    EXPECT_TRUE(reader.Close());
    // The element read is nobody's but the caller's until it is registered.
    EXPECT_EQ(Element::Find(-5), nullptr);
}

// A record's fields up to its name: uid 3, parent 4, tag 5, a colour, searchable, "Name".
void WriteRecordHead(Poco::BinaryWriter& w) {
    WriteInt32(w, 3);
    WriteInt32(w, 4);
    WriteInt32(w, 5);
    WriteColor(w, Color(1, 2, 3, 4));
    WriteBool(w, true);
    WriteString(w, "Name");
}

TEST(ElementRead, ARecordCutShortGivesNoElementAndAFailedReader) {
    const std::string whole = Records([](Poco::BinaryWriter& w) {
        WriteRecordHead(w);
        WriteString(w, "Term");
        WriteInt32(w, std::uint32_t(2));
        WriteString(w, "One");
        WriteString(w, "Two");
    });
    // The uncut record has to be readable, otherwise the failures below could come from a bad
    // record instead of the cut.
    ASSERT_TRUE(ReadBytes(whole));
    // Every cut, the synonyms' included, fails the record.
    for (std::size_t length = 0; length < whole.size(); ++length) {
        // Builds its own stream and reader because ReadBytes would hide the fail state checked
        // below. Length 0 covers an empty stream.
        std::istringstream in(whole.substr(0, length));
        Poco::BinaryReader reader(in, Poco::BinaryReader::NATIVE_BYTE_ORDER);
        EXPECT_FALSE(Element::Read(reader)) << length;
        EXPECT_TRUE(reader.fail()) << length;
    }
}

TEST(ElementRead, AHugeSynonymCountEndsWithTheData) {
    const std::string bytes = Records([](Poco::BinaryWriter& w) {
        WriteRecordHead(w);
        WriteString(w, "");
        // Announces 4294967295 synonyms while one follows. Read has to give up when the data ends
        // at the second; looping or allocating by the count alone would stall or exhaust memory.
        WriteInt32(w, std::uint32_t(0xFFFFFFFFu));
        WriteString(w, "Only");
    });
    EXPECT_FALSE(ReadBytes(bytes));
}

}  // namespace
