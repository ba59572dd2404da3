// The ".presets" description file: what is written, what reads back, and
// every way a load is refused with the presets left as they were.
#include <gtest/gtest.h>
#include <tinyxml2.h>

#include <fstream>
#include <string>
#include <vector>

#include "volume/transfer/TransferFunction.h"
#include "volume/transfer/TransferFunctionFile.h"
#include "support/FileText.h"
#include "support/KilledBeforeRename.h"

namespace {

// A CT-like value range: fractions map onto -1024 .. 3071.
constexpr double kMinimum = -1024.0;
// The range is 4095 wide, so the fraction 0.5 stands for -1024 + 2047.5 = 1023.5. The tests below
// use that value because it converts back to exactly 0.5.
constexpr double kMaximum = 3071.0;

// This preset is put in place before each load that must fail. None of the refused documents
// contains it, so finding it unchanged afterwards proves that nothing was replaced or appended.
const std::vector<TransferFunctionPreset> kKept = {{0.5f, 0.5f, Color(9, 9, 9)}};

// The stream is a temporary that closes at the end of the statement, so the file is complete
// before a load opens it. Binary mode keeps the bytes as given, which the later comparison with
// the file's text relies on. An empty text still creates an empty file.
void WriteText(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// Only the wrapper elements are added, so a case can put any elements, well formed or not, where
// the preset points belong.
std::string Document(const std::string& points) {
    return "<TransferFunctionDescription><Presets>" + points + "</Presets></TransferFunctionDescription>";
}

}  // namespace

// The comparisons are exact on purpose: both ends of the range must come back as the bounds
// themselves, with no rounding error.
TEST(TransferFunctionFile, ValueMappingRunsInDoubles) {
    EXPECT_EQ(FractionToDataValue(0.0, 1000.0, 0.5f), 500.0f);
    EXPECT_EQ(DataValueToFraction(0.0, 1000.0, 250.0f), 0.25f);
    EXPECT_EQ(FractionToDataValue(kMinimum, kMaximum, 0.0f), -1024.0f);
    EXPECT_EQ(FractionToDataValue(kMinimum, kMaximum, 1.0f), 3071.0f);
}

TEST(TransferFunctionFile, WritesDataValueLocationsAndFullColours) {
    const std::vector<TransferFunctionPreset> presets = {{0.0f, 0.25f, Color(255, 128, 0, 64)},
                                                         {1.0f, 1.0f, Color(0, 0, 255)}};
    ASSERT_TRUE(SaveTransferFunctionFile("written.presets", presets, kMinimum, kMaximum));
    const std::string text = testsupport::ReadFileText("written.presets");
    // With a start position of 0, rfind can match only at the very beginning, so npos means that
    // the text does not open with an XML declaration.
    EXPECT_EQ(text.rfind("<?xml", 0), std::string::npos) << "no declaration";

    tinyxml2::XMLDocument document;
    ASSERT_EQ(document.Parse(text.c_str()), tinyxml2::XML_SUCCESS);
    const tinyxml2::XMLElement* point = document.FirstChildElement("TransferFunctionDescription")
                                            ->FirstChildElement("Presets")
                                            ->FirstChildElement("PresetPoint");
    ASSERT_NE(point, nullptr);
    const tinyxml2::XMLAttribute* attribute = point->FirstAttribute();
    // Attributes are compared in document order, so a changed order fails as well as a changed
    // value. Location 0.0 is written as the data value -1024, and the colour as red, green, blue,
    // alpha in hex: 255, 128, 0, 64 gives FF 80 00 40.
    const std::pair<const char*, const char*> expected[] = {
        {"location", "-1024.000000"}, {"alpha", "0.250000"}, {"color", "FF800040"}};
    for (const auto& [name, value] : expected) {
        ASSERT_NE(attribute, nullptr) << name;
        EXPECT_STREQ(attribute->Name(), name);
        EXPECT_STREQ(attribute->Value(), value);
        attribute = attribute->Next();
    }
    // After the three expected attributes the walk must have run out, so an extra attribute fails
    // here.
    EXPECT_EQ(attribute, nullptr);
    point = point->NextSiblingElement("PresetPoint");
    ASSERT_NE(point, nullptr);
    EXPECT_STREQ(point->Attribute("location"), "3071.000000");
    // The colour was built without an alpha, and its full opacity is still written out as the
    // trailing FF.
    EXPECT_STREQ(point->Attribute("color"), "0000FFFF");
    EXPECT_EQ(point->NextSiblingElement(), nullptr);
}

// Each location goes out as a data value and comes back as a fraction, so it is compared with a
// tolerance. Alpha is written directly with six decimals, which bounds its error by half of the
// last one, 5e-7. Colours are whole bytes and must match exactly, translucent ones included.
TEST(TransferFunctionFile, SavedPresetsLoadBack) {
    const std::vector<TransferFunctionPreset> presets = {
        {0.0f, 0.0f, Color(0, 0, 255)},      {0.1f, 0.05f, Color(10, 20, 30, 40)},
        {0.333333f, 0.5f, Color(0, 255, 0)}, {0.75f, 0.875f, Color(255, 255, 0, 200)},
        {1.0f, 1.0f, Color(255, 0, 0)},
    };
    ASSERT_TRUE(SaveTransferFunctionFile("roundtrip.presets", presets, kMinimum, kMaximum));
    TransferFunction tf;
    ASSERT_TRUE(LoadTransferFunctionFile("roundtrip.presets", tf, kMinimum, kMaximum));
    const auto loaded = tf.GetPresets();
    ASSERT_EQ(loaded.size(), presets.size());
    for (std::size_t i = 0; i < presets.size(); ++i) {
        // Six decimals of a data value in a range of 4095 keep the fraction to about 1e-7.
        EXPECT_NEAR(loaded[i].location, presets[i].location, 1e-6) << i;
        EXPECT_NEAR(loaded[i].alpha, presets[i].alpha, 5e-7) << i;
        EXPECT_EQ(loaded[i].color, presets[i].color) << i;
    }
}

TEST(TransferFunctionFile, ReadsEverySiblingAndStopsPastTheTopOfTheRange) {
    WriteText("siblings.presets",
              Document("<PresetPoint location=\"-1024\" alpha=\"0.5\" color=\"FF0000\"/>"
                       "<Note location=\"1023.5\" alpha=\"1\" color=\"00FF00FF\"/>"
                       "<PresetPoint location=\"5000\" alpha=\"1\" color=\"0000FF\"/>"
                       "<PresetPoint location=\"0\" alpha=\"1\" color=\"FFFFFF\"/>"));
    TransferFunction tf;
    // The first element must be a PresetPoint, but its siblings count whatever their name, so Note
    // is read too. The value 5000 maps to 6024 / 4095, about 1.47. That preset is kept and ends
    // the reading, so the fourth element, although in range, is dropped.
    ASSERT_TRUE(LoadTransferFunctionFile("siblings.presets", tf, kMinimum, kMaximum));
    const auto loaded = tf.GetPresets();
    ASSERT_EQ(loaded.size(), 3u) << "reading stops after the preset beyond 3071";
    EXPECT_EQ(loaded[0].location, 0.0f);
    EXPECT_EQ(loaded[1].location, 0.5f);
    EXPECT_EQ(loaded[1].color, Color(0, 255, 0, 255));
    EXPECT_GT(loaded[2].location, 1.0f);
}

TEST(TransferFunctionFile, RefusedLoadsLeaveThePresetsAlone) {
    struct Case {
        const char* name;
        std::string text;  // empty: no file is written
        double minimum = kMinimum;
        double maximum = kMaximum;
    };
    // A valid point placed ahead of the broken one shows that a load is all or nothing: a preset
    // already read must not reach the list when a later one fails.
    const std::string good = "<PresetPoint location=\"0\" alpha=\"1\" color=\"FFFFFF\"/>";
    const Case cases[] = {
        {"location abc", Document(good + "<PresetPoint location=\"abc\" alpha=\"1\" color=\"FFFFFF\"/>")},
        {"alpha missing", Document(good + "<PresetPoint location=\"2\" color=\"FFFFFF\"/>")},
        {"colour empty", Document(good + "<PresetPoint location=\"2\" alpha=\"1\" color=\"\"/>")},
        {"location nan", Document("<PresetPoint location=\"nan\" alpha=\"1\" color=\"FFFFFF\"/>")},
        {"alpha inf", Document("<PresetPoint location=\"1\" alpha=\"inf\" color=\"FFFFFF\"/>")},
        {"not XML", "<TransferFunctionDescription><Presets>"},
        {"no description", "<Other><Presets>" + good + "</Presets></Other>"},
        {"no presets", "<TransferFunctionDescription>" + good + "</TransferFunctionDescription>"},
        {"no preset point", Document("<Point location=\"0\" alpha=\"1\" color=\"FFFFFF\"/>")},
        {"zero-width value range", Document(good), 100.0, 100.0},
        {"missing file", ""},
    };
    for (const Case& c : cases) {
        const std::string path = std::string("refused ") + c.name + ".presets";
        if (!c.text.empty())
            WriteText(path, c.text);
        // Each case gets its own function object, so presets that slipped in during one case
        // cannot affect the next.
        TransferFunction tf;
        tf.SetPresets(kKept);
        EXPECT_FALSE(LoadTransferFunctionFile(path, tf, c.minimum, c.maximum)) << c.name;
        EXPECT_EQ(tf.GetPresets(), kKept) << c.name;
    }
    TransferFunction tf;
    tf.SetPresets(kKept);
    // An empty path is refused like a missing file, without touching the presets.
    EXPECT_FALSE(LoadTransferFunctionFile("", tf, kMinimum, kMaximum));
    EXPECT_EQ(tf.GetPresets(), kKept);
}

namespace {

// Unlike the cases above, an empty text here is written as an empty file, so that the parser's own
// complaint about it can be checked.
struct ReasonCase {
    const char* name;
    std::string text;
    std::string reason;
};

}  // namespace

// A refused file is named with why and where, and stays as the user had it.
TEST(TransferFunctionFile, RefusalsSayWhyWithTheLineAndLeaveTheFile) {
    const std::string good = "  <PresetPoint location=\"0\" alpha=\"1\" color=\"FFFFFF\"/>\n";
    const std::string whole = "<TransferFunctionDescription>\n <Presets>\n" + good + good +
                              " </Presets>\n</TransferFunctionDescription>\n";
    const ReasonCase cases[] = {
        {"bad location", "<TransferFunctionDescription>\n <Presets>\n" + good +
                             "  <PresetPoint location=\"abc\" alpha=\"1\" color=\"FFFFFF\"/>\n </Presets>\n"
                             "</TransferFunctionDescription>\n",
         "line 4: a preset without a numeric location and alpha and a colour"},
        {"infinite alpha", "<TransferFunctionDescription>\n <Presets>\n" + good +
                               "  <PresetPoint location=\"1\" alpha=\"inf\" color=\"FFFFFF\"/>\n </Presets>\n"
                               "</TransferFunctionDescription>\n",
         "line 4: a preset whose location or alpha is not finite"},
        {"cut", whole.substr(0, whole.find("alpha")), "line 3: XML_ERROR_PARSING_ELEMENT"},
        {"cut to nothing", "", "XML_ERROR_EMPTY_DOCUMENT"},
        {"no presets", "<TransferFunctionDescription/>", "no element Presets in TransferFunctionDescription"},
    };
    for (const ReasonCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = std::string("reason ") + c.name + ".presets";
        WriteText(path, c.text);
        TransferFunction tf;
        tf.SetPresets(kKept);
        String reason;
        EXPECT_FALSE(LoadTransferFunctionFile(path, tf, kMinimum, kMaximum, &reason));
        // Only the start of the reason is compared, so further detail may follow the expected
        // words.
        EXPECT_EQ(reason.rfind(c.reason, 0), 0u) << reason;
        EXPECT_EQ(tf.GetPresets(), kKept);
        // A refused load must not rewrite, truncate or remove the file it was given.
        EXPECT_EQ(testsupport::ReadFileText(path), c.text);
    }
}

TEST(TransferFunctionFile, ASaveKilledBeforeItsRenameLeavesTheOldFileWhole) {
    const std::vector<TransferFunctionPreset> old = {{0.0f, 0.5f, Color(1, 2, 3)}, {1.0f, 1.0f, Color(4, 5, 6)}};
    ASSERT_TRUE(SaveTransferFunctionFile("killed.presets", old, kMinimum, kMaximum));
    const std::string before = testsupport::ReadFileText("killed.presets");
    // The interrupted save carries a single different preset. Had it reached the target, the text
    // would differ and the list would hold one preset instead of two. Its return value is dropped
    // because only the file left behind counts.
    testsupport::SaveKilledBeforeRename([] {
        static_cast<void>(SaveTransferFunctionFile("killed.presets", {{0.25f, 0.1f, Color(9, 9, 9)}}, kMinimum, kMaximum));
    });
    EXPECT_EQ(testsupport::ReadFileText("killed.presets"), before);
    TransferFunction tf;
    ASSERT_TRUE(LoadTransferFunctionFile("killed.presets", tf, kMinimum, kMaximum));
    EXPECT_EQ(tf.GetPresets().size(), old.size());
}
