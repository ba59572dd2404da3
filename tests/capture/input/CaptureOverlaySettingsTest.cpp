// "OverlaySettings.xml": the pure reading and writing, and the card's
// loading and saving of the file in the working directory.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <ostream>
#include <string>
#include <vector>

#include "capture/input/CaptureOverlaySettings.h"
#include "capture/input/CaptureRGB.h"
#include "capture/input/CardLibrary.h"
#include "support/GLTestWindow.h"
#include "support/LogCapture.h"

namespace {

// The six values differ from one another and from those in the texts below, so a value that was
// kept can be told from one that was read or put in the wrong field.
const CaptureOverlaySettings kCurrent{10, 20, 300, 200, 640, 480};

// One text, and what reading it over kCurrent must give. The name becomes part of the test's name,
// so it may hold only letters and digits.
struct ReadingCase {
    const char* name;
    const char* text;
    // False only for text that is not well-formed XML or is empty; an attribute with an unusable
    // value still leaves this true.
    bool parsed;
    CaptureOverlaySettings expected;
};

// GoogleTest finds this by its name and parameter types; without it a failure would print the
// struct's raw bytes.
void PrintTo(const ReadingCase& c, std::ostream* out) { *out << c.name; }

class OverlaySettingsReading : public ::testing::TestWithParam<ReadingCase> {};

TEST_P(OverlaySettingsReading, ReadsEachAttributeThatParsesOverTheCurrentValues) {
    const ReadingCase& c = GetParam();
    const CaptureOverlayReading reading = ReadCaptureOverlaySettings(c.text, kCurrent);
    EXPECT_EQ(reading.parsed, c.parsed);
    EXPECT_EQ(reading.settings, c.expected);
}

// Each attribute stands alone: one that is refused keeps its current value while the others are
// still read. Positions may be negative, sizes may not. 2147483648 is one more than a 32-bit int
// holds, and "12abc" and "1e3" are refused whole, not read up to the first letter. "Settings"
// counts at the top level only, though it need not come first there.
INSTANTIATE_TEST_SUITE_P(
    Texts, OverlaySettingsReading,
    ::testing::Values(
        ReadingCase{"Whole",
                    R"(<Settings Left="-5" Top="7" OutputWidth="320" OutputHeight="240" InputWidth="1920" InputHeight="1080"/>)",
                    true, {-5, 7, 320, 240, 1920, 1080}},
        ReadingCase{"Partial", R"(<Settings Top="3" InputHeight="720"/>)", true, {10, 3, 300, 200, 640, 720}},
        ReadingCase{"NegativeSize", R"(<Settings OutputWidth="-5" InputWidth="-1"/>)", true, kCurrent},
        ReadingCase{"TooLargeSize", R"(<Settings OutputWidth="4294967295" OutputHeight="2147483648"/>)", true,
                    kCurrent},
        ReadingCase{"NotANumber", R"(<Settings Left="12abc" Top="" OutputWidth="1e3"/>)", true, kCurrent},
        ReadingCase{"Nested", R"(<Root><Settings Left="1" Top="1"/></Root>)", true, kCurrent},
        ReadingCase{"SecondTopElement", R"(<Other Left="1"/><Settings Left="2"/>)", true,
                    {2, 20, 300, 200, 640, 480}},
        ReadingCase{"Broken", R"(<Settings Left="1")", false, kCurrent},
        ReadingCase{"Empty", "", false, kCurrent}),
    [](const ::testing::TestParamInfo<ReadingCase>& info) { return std::string(info.param.name); });

TEST(OverlaySettingsText, IsOneIndentedElementWithoutDeclarationInItsOrder) {
    EXPECT_EQ(CaptureOverlaySettingsText({-3, 4, 1280, 720, 1920, 1080}),
              "<Settings Left=\"-3\" Top=\"4\" OutputWidth=\"1280\" OutputHeight=\"720\" InputWidth=\"1920\" "
              "InputHeight=\"1080\"/>\n");
}

TEST(OverlaySettingsText, ATextOverOneMebibyteIsBroken) {
    std::string text = R"(<Settings Left="1"/>)";
    // The element has 20 characters, so with the blanks the text is 20 bytes over the limit. The
    // XML itself stays well formed, which leaves the size as the only ground for refusal.
    text.append(MaxCaptureOverlaySettingsBytes, ' ');
    EXPECT_FALSE(ReadCaptureOverlaySettings(text, kCurrent).parsed);
    // Cut to exactly the limit, which is still accepted.
    text.resize(MaxCaptureOverlaySettingsBytes);
    const CaptureOverlayReading reading = ReadCaptureOverlaySettings(text, kCurrent);
    EXPECT_TRUE(reading.parsed);
    EXPECT_EQ(reading.settings.left, 1);
}

// Reads the bytes unchanged, for exact comparison. A missing file gives an empty string, the same
// as an empty one.
std::string FileText(const char* path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// Replaces what the file held. The stream closes on return, so a card started next reads the whole
// text.
void WriteFile(const char* path, const std::string& text) {
    std::ofstream file(path, std::ios::binary);
    file << text;
}

class CaptureRGBOverlayFile : public ::testing::Test {
protected:
    // The window is made only for its effect, hence the discarded result. The script then gives
    // the card a size of 800 by 600 and limits of 320 to 1920 for the width and 240 to 1080 for
    // the height, the numbers the tests below count on.
    void SetUp() override {
        static_cast<void>(testsupport::TestWindow());
        ASSERT_EQ(cardtest::Script("size 800 600\nlimits 320 1920 240 1080"), 0u);
    }

    // As a member it exists before SetUp and outlives the cards, which are local to the test
    // bodies.
    cardtest::CardScope scope_;
};

// Position 0,0 and the card's own 800 by 600 for both output and input; starting the capture is
// enough to write the file.
TEST_F(CaptureRGBOverlayFile, AMissingFileGivesTheDefaultsAndIsWritten) {
    CaptureRGB card;
    ASSERT_TRUE(card.StartCapture());
    EXPECT_EQ(card.GetOverlaySettings(), (CaptureOverlaySettings{0, 0, 800, 600, 800, 600}));
    EXPECT_EQ(FileText("OverlaySettings.xml"),
              "<Settings Left=\"0\" Top=\"0\" OutputWidth=\"800\" OutputHeight=\"600\" InputWidth=\"800\" "
              "InputHeight=\"600\"/>\n");
}

// Only Left and InputWidth are usable. The output width stays at 0, its value before the file was
// read, and the capture height at the card's 600, while the width 1024 reaches the card.
TEST_F(CaptureRGBOverlayFile, APartialFileKeepsTheOtherValuesAndAppliesTheCaptureSize) {
    WriteFile("OverlaySettings.xml", R"(<Settings Left="40" OutputWidth="-5" InputWidth="1024"/>)");
    CaptureRGB card;
    ASSERT_TRUE(card.StartCapture());
    EXPECT_EQ(card.left.load(), 40);
    EXPECT_EQ(card.top.load(), 0);
    EXPECT_EQ(card.outputWidth.load(), 0) << "a negative width keeps the earlier one";
    EXPECT_EQ(cardtest::Counter("width"), 1024u);
    EXPECT_EQ(cardtest::Counter("height"), 600u);
    EXPECT_EQ(card.captureWidth.load(), 1024u);
}

// The reader accepts both numbers; the limits take effect when the size is set, turning 5000 into
// 1920 and 10 into 240.
TEST_F(CaptureRGBOverlayFile, AnOutOfRangeCaptureSizeIsClampedWhenApplied) {
    WriteFile("OverlaySettings.xml", R"(<Settings InputWidth="5000" InputHeight="10"/>)");
    CaptureRGB card;
    ASSERT_TRUE(card.StartCapture());
    EXPECT_EQ(cardtest::Counter("width"), 1920u);
    EXPECT_EQ(cardtest::Counter("height"), 240u);
}

// The files "OverlaySettings.xml.bad-<time>" a save moved aside.
std::vector<std::filesystem::path> MovedAside() {
    std::vector<std::filesystem::path> found;
    // Searching backwards from position 0 can match only at the start, so this tests for the
    // prefix.
    for (const auto& entry : std::filesystem::directory_iterator("."))
        if (entry.path().filename().string().rfind("OverlaySettings.xml.bad-", 0) == 0) found.push_back(entry.path());
    return found;
}

// MovedAside() returns a finished list, so no file is removed while the directory is still being
// walked.
void RemoveMovedAside() {
    for (const std::filesystem::path& path : MovedAside()) std::filesystem::remove(path);
}

// Written exactly as a save writes it, so files can be compared byte for byte, and with values
// that differ from the 800 by 600 defaults.
const std::string kWholeFile =
    "<Settings Left=\"40\" Top=\"30\" OutputWidth=\"640\" OutputHeight=\"360\" InputWidth=\"1024\" "
    "InputHeight=\"768\"/>\n";

struct UnreadableCase {
    const char* name;
    std::string text;
    const char* reason;
};

// Unlike a missing file, an unreadable one is not replaced at the start. Only a save writes a new
// file, and it first moves the old one aside with its bytes unchanged.
TEST_F(CaptureRGBOverlayFile, AnUnreadableFileIsKeptAndTheCardRunsWithTheDefaults) {
    // The cut at 50 bytes falls inside the name OutputHeight, which leaves an attribute without a
    // value. The large text is a valid element followed by blanks, so only its size is wrong.
    const std::vector<UnreadableCase> cases = {
        {"one unclosed element", "<Settings Left=\"40\" InputWidth=\"1024\">\n<Note>\n</Settings>\n",
         "XML_ERROR_MISMATCHED_ELEMENT at line 2"},
        {"a file cut short", kWholeFile.substr(0, 50), "XML_ERROR_PARSING_ATTRIBUTE at line 1"},
        {"an empty file", "", "empty"},
        {"a file too large", "<Settings Left=\"40\"/>" + std::string(MaxCaptureOverlaySettingsBytes, ' '),
         "larger than 1048576 bytes"},
    };
    for (const UnreadableCase& test : cases) {
        SCOPED_TRACE(test.name);
        // Clears what the case before moved aside; the check for exactly one such file depends on
        // it.
        RemoveMovedAside();
        WriteFile("OverlaySettings.xml", test.text);
        testsupport::LogCapture log;
        CaptureRGB card;
        ASSERT_TRUE(card.StartCapture());
        EXPECT_EQ(card.GetOverlaySettings(), (CaptureOverlaySettings{0, 0, 800, 600, 800, 600}));
        EXPECT_EQ(FileText("OverlaySettings.xml"), test.text) << "the user's bytes are kept";
        EXPECT_TRUE(log.HasMessage(std::string("Unable to read OverlaySettings.xml (") + test.reason +
                                   "): running with the defaults, the file is kept as it is"))
            << testing::PrintToString(log.Messages());

        // A change the user makes is saved, the unreadable file kept beside.
        card.SetOutput(5, 6, 320, 180);
        card.SaveOverlaySettings();
        const std::vector<std::filesystem::path> aside = MovedAside();
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_EQ(FileText(aside[0].c_str()), test.text);
        EXPECT_TRUE(log.HasMessage("Moved the unreadable OverlaySettings.xml aside as " + aside[0].filename().string()));
        EXPECT_EQ(FileText("OverlaySettings.xml"),
                  "<Settings Left=\"5\" Top=\"6\" OutputWidth=\"320\" OutputHeight=\"180\" InputWidth=\"800\" "
                  "InputHeight=\"600\"/>\n");
    }
    RemoveMovedAside();
}

// A save writes "OverlaySettings.xml.part" and then renames it over the real file. A directory of
// that name blocks the first step, so the old file must stay as it was.
TEST_F(CaptureRGBOverlayFile, ASaveStoppedBeforeTheRenameLeavesTheOldFileWhole) {
    WriteFile("OverlaySettings.xml", kWholeFile);
    CaptureRGB card;
    ASSERT_TRUE(card.StartCapture());
    // The temporary file cannot be written: the write stops before the
    // rename, as a program killed during it would.
    std::filesystem::create_directory("OverlaySettings.xml.part");
    card.SetOutput(1, 2, 3, 4);
    card.SaveOverlaySettings();
    std::filesystem::remove("OverlaySettings.xml.part");
    EXPECT_EQ(FileText("OverlaySettings.xml"), kWholeFile);
    // The same save again, now with the way free: the failed one did not lose the card's values.
    card.SaveOverlaySettings();
    EXPECT_EQ(FileText("OverlaySettings.xml"),
              "<Settings Left=\"1\" Top=\"2\" OutputWidth=\"3\" OutputHeight=\"4\" InputWidth=\"1024\" "
              "InputHeight=\"768\"/>\n");
    EXPECT_FALSE(std::filesystem::exists("OverlaySettings.xml.part")) << "no temporary file is left";
}

// A size the card refused must not reach the file, or the next start would ask for it again.
TEST_F(CaptureRGBOverlayFile, AFailedCaptureSizeChangeKeepsTheLastGoodSizeThroughARestart) {
    WriteFile("OverlaySettings.xml", kWholeFile);
    // The start sets the width once; the user's change is the second set.
    ASSERT_EQ(cardtest::Script("size 800 600\nlimits 64 1920 64 1080\nfail RGBSetCaptureWidth 5 2"), 0u);
    {
        // The inner block ends this card before the script is changed and the next one starts.
        CaptureRGB card;
        ASSERT_TRUE(card.StartCapture());
        ASSERT_EQ(card.captureWidth.load(), 1024u);
        testsupport::LogCapture log;
        card.SetCaptureSize(640, card.captureHeight);
        // Asks for a new height with the width unchanged; the height, too, is expected to stay at
        // 768.
        card.SetCaptureSize(card.captureWidth, 480);
        card.SaveOverlaySettings();
        EXPECT_TRUE(log.HasMessage("RGBSetCaptureWidth failed: 5")) << testing::PrintToString(log.Messages());
        EXPECT_EQ(card.captureWidth.load(), 1024u);
        EXPECT_EQ(card.captureHeight.load(), 768u);
        EXPECT_EQ(FileText("OverlaySettings.xml"), kWholeFile) << "the last good values";
    }
    // The next start, with a card that works.
    ASSERT_EQ(cardtest::Script("size 800 600\nlimits 64 1920 64 1080"), 0u);
    // A restart as the user would see it: a new card reads the file the first one saved.
    CaptureRGB card;
    ASSERT_TRUE(card.StartCapture());
    EXPECT_EQ(cardtest::Counter("width"), 1024u);
    EXPECT_EQ(cardtest::Counter("height"), 768u);
}

// The start succeeds, but neither value is taken: the position stays 0 and the width the card's
// 800.
TEST_F(CaptureRGBOverlayFile, ANestedSettingsElementIsNotRead) {
    WriteFile("OverlaySettings.xml", R"(<Root><Settings Left="40" InputWidth="1024"/></Root>)");
    CaptureRGB card;
    ASSERT_TRUE(card.StartCapture());
    EXPECT_EQ(card.left.load(), 0);
    EXPECT_EQ(cardtest::Counter("width"), 800u);
}

// The new size lies within the card's limits, so 1024 by 768 is saved as asked, in place of the
// 800 by 600 the start had written. The negative position is kept.
TEST_F(CaptureRGBOverlayFile, SavingWritesTheCardsCurrentCaptureSize) {
    CaptureRGB card;
    ASSERT_TRUE(card.StartCapture());
    card.SetOutput(-7, 9, 300, 150);
    card.SetCaptureSize(1024, 768);
    card.SaveOverlaySettings();
    EXPECT_EQ(FileText("OverlaySettings.xml"),
              "<Settings Left=\"-7\" Top=\"9\" OutputWidth=\"300\" OutputHeight=\"150\" InputWidth=\"1024\" "
              "InputHeight=\"768\"/>\n");
}

}  // namespace
