// The status's XML form: what the writers put down, the round trip, the
// readers' defaults and cursor, and counted lists whose "Count" does not
// match their children.
#include <gtest/gtest.h>

#include <tinyxml2.h>

#include <ostream>
#include <string>

#include "volume/set/VolumeTextureStatus.h"

namespace {

using tinyxml2::XMLDocument;
using tinyxml2::XMLElement;

// The index 5 lies beyond the two settings, and the round trip still returns it: neither writer
// nor reader checks it against the list. The settings differ in hidden flag and in having presets,
// so both forms of each get written.
VolumeTextureStatus TwoSettings() {
    VolumeTextureStatus status;
    status.TextureIndex = 5;
    status.TextureSettings.push_back(TextureSetting{String("AAAA"), true, 0.01f, 0.5f, 0.25f, 0.75f,
                                                    {{0.0f, 0.5f, Color(1, 2, 3)}, {1.0f, 1.0f, Color(250, 251, 252)}}});
    status.TextureSettings.push_back(TextureSetting{String("BBBB"), false, 0.125f, 1.0f, 0.0f, 1.0f, {}});
    return status;
}

// The root of a document whose "PresentationSetting" element holds `body`.
const XMLElement* Parse(XMLDocument& document, const std::string& body) {
    // The returned element belongs to the caller's document and is valid only as long as that
    // lives. The check is an EXPECT because ASSERT macros work only in functions returning void.
    // The wrapping element lets a body hold several siblings, which one XML root could not.
    EXPECT_EQ(document.Parse(("<PresentationSetting>" + body + "</PresentationSetting>").c_str()),
              tinyxml2::XML_SUCCESS);
    return document.RootElement();
}

// The first status of the body; whether its reader succeeded.
bool ReadFirstStatus(const std::string& body, VolumeTextureStatus& status) {
    XMLDocument document;
    // A null cursor makes the reader start at the parent's first matching child. The document ends
    // with this call, so the filled status is all that reaches the caller.
    const XMLElement* cursor = nullptr;
    return VolumeTextureStatus::ReadXml(status, Parse(document, body), cursor);
}

TEST(VolumeStatusXml, WritesTheElementsAndAttributesAsStored) {
    XMLDocument document;
    XMLElement* root = document.NewElement("PresentationSetting");
    document.InsertEndChild(root);
    ASSERT_TRUE(VolumeTextureStatus::WriteXml(TwoSettings(), document, root));

    const XMLElement* status = root->FirstChildElement("VolumeTextureStatus");
    ASSERT_NE(status, nullptr);
    // Attributes are compared as text, which pins the stored format: floats carry six decimals, so
    // 0.01 becomes "0.010000", and flags are written as 1 or 0.
    EXPECT_STREQ(status->Attribute("TextureIndex"), "5");
    const XMLElement* settings = status->FirstChildElement("TextureSettings");
    ASSERT_NE(settings, nullptr);
    EXPECT_STREQ(settings->Attribute("Count"), "2");
    const XMLElement* first = settings->FirstChildElement("TextureSetting");
    ASSERT_NE(first, nullptr);
    EXPECT_STREQ(first->Attribute("TextureHash"), "AAAA");
    EXPECT_STREQ(first->Attribute("Hidden"), "1");
    EXPECT_STREQ(first->Attribute("ScanThreshold"), "0.010000");
    EXPECT_STREQ(first->Attribute("ScanThresholdHigh"), "0.500000");
    EXPECT_STREQ(first->Attribute("WindowMinimum"), "0.250000");
    EXPECT_STREQ(first->Attribute("WindowMaximum"), "0.750000");
    const XMLElement* presets = first->FirstChildElement("TransferFunctionPresets");
    ASSERT_NE(presets, nullptr);
    EXPECT_STREQ(presets->Attribute("Count"), "2");
    EXPECT_NE(presets->FirstChildElement("Preset"), nullptr);
    EXPECT_STREQ(first->NextSiblingElement("TextureSetting")->Attribute("Hidden"), "0");
}

TEST(VolumeStatusXml, RoundTripGivesTheSameStatus) {
    XMLDocument document;
    XMLElement* root = document.NewElement("PresentationSetting");
    // NewElement only allocates the element. Until it is inserted, it is no part of the tree, and
    // Print would leave out everything written below it.
    document.InsertEndChild(root);
    ASSERT_TRUE(VolumeTextureStatus::WriteXml(TwoSettings(), document, root));
    tinyxml2::XMLPrinter printer;
    document.Print(&printer);

    // Reading from a second document, parsed from the printed text, makes the values pass through
    // their text form. 0.01 survives its six decimals because "0.010000" parses to the same float.
    XMLDocument reread;
    ASSERT_EQ(reread.Parse(printer.CStr()), tinyxml2::XML_SUCCESS);
    VolumeTextureStatus status;
    const XMLElement* cursor = nullptr;
    ASSERT_TRUE(VolumeTextureStatus::ReadXml(status, reread.RootElement(), cursor));
    EXPECT_EQ(status, TwoSettings());
    // The cursor still stands on the status just read, so this call looks for a following sibling
    // and finds none.
    EXPECT_FALSE(VolumeTextureStatus::ReadXml(status, reread.RootElement(), cursor)) << "only one status";
}

TEST(VolumeStatusXml, NothingSelectedIsWrittenUnsignedAndReadsBackAsZero) {
    VolumeTextureStatus none;
    none.TextureIndex = -1;
    XMLDocument document;
    XMLElement* root = document.NewElement("PresentationSetting");
    document.InsertEndChild(root);
    ASSERT_TRUE(VolumeTextureStatus::WriteXml(none, document, root));
    const XMLElement* element = root->FirstChildElement("VolumeTextureStatus");
    // The index -1 is written as a 64-bit unsigned number, 2^64 - 1. That does not fit the integer
    // the reader expects, so it falls back to 0, and -1 does not survive a round trip.
    EXPECT_STREQ(element->Attribute("TextureIndex"), "18446744073709551615");

    VolumeTextureStatus read;
    // Starts at 9 to show that the reader overwrites the old value with its default instead of
    // leaving it.
    read.TextureIndex = 9;
    const XMLElement* cursor = nullptr;
    ASSERT_TRUE(VolumeTextureStatus::ReadXml(read, root, cursor));
    EXPECT_EQ(read.TextureIndex, 0);
}

TEST(VolumeStatusXml, MissingAndMalformedAttributesReadAsDefaults) {
    VolumeTextureStatus status;
    ASSERT_TRUE(ReadFirstStatus("<VolumeTextureStatus TextureIndex='-3'><TextureSettings Count='2'>"
                                "<TextureSetting Hidden='true' WindowMaximum='0.5'><TransferFunctionPresets/></TextureSetting>"
                                "<TextureSetting TextureHash='X' Hidden='2' ScanThreshold='abc' ScanThresholdHigh='x'>"
                                "<TransferFunctionPresets Count='0'/></TextureSetting>"
                                "</TextureSettings></VolumeTextureStatus>",
                                status));
    // A negative index written with its sign is read as it stands, unlike the unsigned form the
    // writer gives -1.
    EXPECT_EQ(status.TextureIndex, -3);
    ASSERT_EQ(status.TextureSettings.size(), 2u);
    EXPECT_EQ(status.TextureSettings[0], TextureSetting({String(), false, 0.0f, 1.0f, 0.0f, 0.5f, {}}))
        << "\"true\" is no integer: not hidden";
    // Any integer other than zero hides, so "2" counts as true. Unreadable numbers give the same
    // defaults as missing ones: 0 for the lower threshold, 1 for the upper, and 0 for both window
    // ends.
    EXPECT_EQ(status.TextureSettings[1], TextureSetting({String("X"), true, 0.0f, 1.0f, 0.0f, 0.0f, {}}));
}

// The count decides, not the children: one record is present, yet none is read, and an empty list
// is still a success.
TEST(VolumeStatusXml, CountZeroGivesAnEmptyList) {
    VolumeTextureStatus status;
    EXPECT_TRUE(ReadFirstStatus("<VolumeTextureStatus TextureIndex='1'><TextureSettings Count='0'>"
                                "<TextureSetting TextureHash='ignored'><TransferFunctionPresets/></TextureSetting>"
                                "</TextureSettings></VolumeTextureStatus>",
                                status));
    EXPECT_TRUE(status.TextureSettings.empty());
}

struct CountCase {
    const char* name;
    // Null leaves the attribute out altogether, which differs from writing an empty one.
    const char* count;
    // The smaller of the count and the three children in the test's document, or 0 when the count
    // is negative or missing. A count of 4 gives 3, and a count of 2 gives 2.
    std::size_t records;
};

// Names the case in the test name, where GoogleTest would dump its bytes.
void PrintTo(const CountCase& c, std::ostream* os) { *os << c.name; }

const CountCase countCases[] = {
    {"ForgedHugeCountStopsAtTheLastChild", "2147483647", 3},
    {"CountOneMoreThanTheChildren", "4", 3},
    {"CountAsWritten", "3", 3},
    {"SmallerCountReadsOnlyThatMany", "2", 2},
    {"NegativeCountReadsNothing", "-5", 0},
    {"MissingCountReadsNothing", nullptr, 0},
};

class VolumeStatusCount : public testing::TestWithParam<CountCase> {};

TEST_P(VolumeStatusCount, ReadsNoMoreRecordsThanPresent) {
    const CountCase& c = GetParam();
    const std::string count = c.count ? std::string(" Count='") + c.count + "'" : std::string();
    XMLDocument document;
    // Only the first record has a presets child, so reading the second and third fails. The list
    // must go on past such a failure, or the cases expecting three records would end early.
    const XMLElement* root = Parse(document, "<TextureSettings" + count +
                                                 "><TextureSetting TextureHash='1'><TransferFunctionPresets "
                                                 "Count='9'><Preset Location='0.5' Alpha='1' Color='FF0000'/>"
                                                 "</TransferFunctionPresets></TextureSetting>"
                                                 "<TextureSetting TextureHash='2'/><TextureSetting TextureHash='3'/>"
                                                 "</TextureSettings>");
    std::vector<TextureSetting> settings;
    ReadCountedList(settings, root->FirstChildElement("TextureSettings"));
    ASSERT_EQ(settings.size(), c.records);
    // The hashes number the records from 1 in document order, so this also shows that none was
    // skipped or read twice.
    for (std::size_t i = 0; i < settings.size(); ++i) EXPECT_EQ(settings[i].TextureHash, String(std::to_string(i + 1)));
    // Two cases read nothing, so the first record may be looked at only when there is one.
    if (!settings.empty()) {
        // The presets' forged count stops at their one child too.
        ASSERT_EQ(settings[0].TransferFunctionPresets.size(), 1u);
        // The colour is stored as six hexadecimal digits, red first: FF0000 gives 255, 0, 0.
        EXPECT_EQ(settings[0].TransferFunctionPresets[0], (TransferFunctionPreset{0.5f, 1.0f, Color(255, 0, 0)}));
    }
    // A record missing its presets child is still appended, as far as it was read.
    if (settings.size() > 1) {
        EXPECT_TRUE(settings[1].TransferFunctionPresets.empty());
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, VolumeStatusCount, testing::ValuesIn(countCases),
                         [](const testing::TestParamInfo<CountCase>& info) { return std::string(info.param.name); });

// A reader takes an element's own attributes before it looks for the child it requires. The false
// result therefore does not mean an untouched object: index 4 and the hash are already in place.
TEST(VolumeStatusXml, MissingChildGivesFalseAndKeepsWhatWasRead) {
    XMLDocument document;
    const XMLElement* root = Parse(document,
                                   "<VolumeTextureStatus TextureIndex='4'/>"
                                   "<TextureSetting TextureHash='H' ScanThreshold='0.5'/>");
    VolumeTextureStatus status;
    const XMLElement* cursor = nullptr;
    EXPECT_FALSE(VolumeTextureStatus::ReadXml(status, root, cursor));
    EXPECT_EQ(status.TextureIndex, 4);

    TextureSetting setting;
    // The cursor served the search for a status, so it goes back to null to let the search for a
    // setting start at the first child.
    cursor = nullptr;
    EXPECT_FALSE(TextureSetting::ReadXml(setting, root, cursor));
    EXPECT_EQ(setting.TextureHash, "H");
    EXPECT_EQ(setting.ScanThreshold, 0.5f);
}

// The reader matches by element name, so the leading unrelated element is passed over. Each
// success leaves the cursor on the element read, which is how the second call reaches index 2 and
// the third finds nothing.
TEST(VolumeStatusXml, CursorWalksSiblingsAndNullParentsFail) {
    XMLDocument document;
    const XMLElement* root = Parse(document,
                                   "<Other/><VolumeTextureStatus TextureIndex='1'><TextureSettings/></VolumeTextureStatus>"
                                   "<VolumeTextureStatus TextureIndex='2'><TextureSettings/></VolumeTextureStatus>");
    const XMLElement* cursor = nullptr;
    VolumeTextureStatus first, second, third;
    ASSERT_TRUE(VolumeTextureStatus::ReadXml(first, root, cursor));
    ASSERT_TRUE(VolumeTextureStatus::ReadXml(second, root, cursor));
    EXPECT_EQ(first.TextureIndex, 1);
    EXPECT_EQ(second.TextureIndex, 2);
    EXPECT_FALSE(VolumeTextureStatus::ReadXml(third, root, cursor));

    cursor = nullptr;
    EXPECT_FALSE(VolumeTextureStatus::ReadXml(third, nullptr, cursor));
    TextureSetting setting;
    EXPECT_FALSE(TextureSetting::ReadXml(setting, nullptr, cursor));
    XMLDocument out;
    EXPECT_FALSE(VolumeTextureStatus::WriteXml(TwoSettings(), out, nullptr));
    EXPECT_FALSE(TextureSetting::WriteXml(TextureSetting{}, out, nullptr));
    // A write without a parent must fail before it links anything, so the document stays empty.
    EXPECT_EQ(out.FirstChild(), nullptr);
}

}  // namespace
