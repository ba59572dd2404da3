// A body area's settings: the window and thresholds its "Texture" entry in
// "SliceThicknesses.xml" gives the series, and the UID its folder names.
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>

#include "foundation/files/File.h"
#include "import/bodyarea/SeriesSet.h"
#include "support/LogCapture.h"
#include "support/WorkingDirectoryScope.h"

namespace {

// Relative to the working directory, so each test creates its WorkingDirectoryScope before writing
// here.
const std::string SettingsFile = "Viewer/Scans/SliceThicknesses.xml";

// What a series shows before its settings are read.
constexpr float WindowMinimumBefore = 0.1f;
// The window before the read is 0.1 to 0.9, not the full 0 to 1, so an untouched window can be
// told from one that was clamped or reset.
constexpr float WindowMaximumBefore = 0.9f;
// The thresholds are those a series has after a load without settings.
constexpr float LowerBefore = 0.15f;
constexpr float UpperBefore = 1.0f;

// One row: the XML to read and the four values expected afterwards. The rows are filled by
// position, so the order of the fields matters.
struct SettingsCase {
    const char* name;
    const char* entries;  // the children of "SliceThicknesses"
    float windowMinimum, windowMaximum, lower, upper;
};

// gtest finds this by argument-dependent lookup and prints the case's name in a failure instead of
// the struct's bytes.
void PrintTo(const SettingsCase& c, std::ostream* out) { *out << c.name; }

// The name becomes part of the test's name, so it has to be unique in its suite and made of
// letters and digits.
std::string CaseName(const testing::TestParamInfo<SettingsCase>& info) { return info.param.name; }

class SeriesSetSettings : public testing::TestWithParam<SettingsCase> {};

}  // namespace

// An entry with a "Texture" sets both window edges, with a missing centre or width counting as 0.
// A threshold changes only where a usable value is given. Without a "Texture" for the area, all
// four values stay.
TEST_P(SeriesSetSettings, AreaThreeTakesItsTextureEntry) {
    testsupport::WorkingDirectoryScope work;
    work.WriteText(SettingsFile, std::string("<SliceThicknesses>") + GetParam().entries + "</SliceThicknesses>");
    auto set = std::make_shared<SeriesSet>();
    // Set before the read, because many cases expect some of these values to come through it
    // unchanged.
    set->transferFunction.SetWindowMinimum(WindowMinimumBefore);
    set->transferFunction.SetWindowMaximum(WindowMaximumBefore);
    set->lowerThreshold = LowerBefore;
    set->upperThreshold = UpperBefore;

    set->ReadSliceThicknesses(3);
    // The window edges are calculated from centre and width and may be off by rounding, hence the
    // tolerance. The thresholds are either parsed or kept, so they must match exactly.
    EXPECT_NEAR(set->transferFunction.GetWindowMinimum(), GetParam().windowMinimum, 1e-6);
    EXPECT_NEAR(set->transferFunction.GetWindowMaximum(), GetParam().windowMaximum, 1e-6);
    EXPECT_EQ(set->lowerThreshold.load(), GetParam().lower);
    EXPECT_EQ(set->upperThreshold.load(), GetParam().upper);
}

// Centre 0.5 with width 1.4 gives -0.2 to 1.2, clamped to 0 and 1. A NaN centre counts as 0, so
// width 0.2 gives -0.1 to 0.1, clamped to 0 and 0.1. A negative or infinite width counts as 0 and
// closes the window at its centre. Thresholds are judged as a pair, with the kept value standing
// in for an absent one: 0.8 with 0.3 changes neither, and 1.5 alone is refused against the kept 1.
// The area is compared as text, so "03" is not area 3.
INSTANTIATE_TEST_SUITE_P(
    Entries, SeriesSetSettings,
    testing::Values(
        SettingsCase{"FirstEntryWithoutTextureIsPassedOver",
                     "<BodyArea Area=\"3\" SliceThickness=\"2\"/>"
                     "<BodyArea Area=\"3\"><Texture WindowCenter=\"0.3\" WindowWidth=\"0.2\"/></BodyArea>",
                     0.2f, 0.4f, LowerBefore, UpperBefore},
        SettingsCase{"FirstTextureWins",
                     "<BodyArea Area=\"3\"><Texture WindowCenter=\"0.3\" WindowWidth=\"0.2\"/></BodyArea>"
                     "<BodyArea Area=\"3\"><Texture WindowCenter=\"0.7\" WindowWidth=\"0.2\"/></BodyArea>",
                     0.2f, 0.4f, LowerBefore, UpperBefore},
        SettingsCase{"WindowClampedToTheUnitRange",
                     "<BodyArea Area=\"3\"><Texture WindowCenter=\"0.5\" WindowWidth=\"1.4\"/></BodyArea>", 0.0f,
                     1.0f, LowerBefore, UpperBefore},
        SettingsCase{"ThresholdsWhereGiven",
                     "<BodyArea Area=\"3\"><Texture WindowCenter=\"0.5\" WindowWidth=\"0.5\" ScanThreshold=\"0.05\" "
                     "ScanThresholdHigh=\"0.8\"/></BodyArea>",
                     0.25f, 0.75f, 0.05f, 0.8f},
        SettingsCase{"UpperThresholdAlone",
                     "<BodyArea Area=\"3\"><Texture WindowCenter=\"0.5\" WindowWidth=\"0.5\" "
                     "ScanThresholdHigh=\"0.6\"/></BodyArea>",
                     0.25f, 0.75f, LowerBefore, 0.6f},
        SettingsCase{"ThresholdThatDoesNotParseIsKept",
                     "<BodyArea Area=\"3\"><Texture WindowCenter=\"0.5\" WindowWidth=\"0.5\" ScanThreshold=\"low\" "
                     "ScanThresholdHigh=\"0.7\"/></BodyArea>",
                     0.25f, 0.75f, LowerBefore, 0.7f},
        SettingsCase{"AbsentWindowIsZeroWide",
                     "<BodyArea Area=\"3\"><Texture ScanThreshold=\"0.2\"/></BodyArea>", 0.0f, 0.0f, 0.2f,
                     UpperBefore},
        SettingsCase{"CentreAloneGivesAClosedWindow",
                     "<BodyArea Area=\"3\"><Texture WindowCenter=\"0.6\"/></BodyArea>", 0.6f, 0.6f, LowerBefore,
                     UpperBefore},
        SettingsCase{"LeadingZeroNamesAnotherArea",
                     "<BodyArea Area=\"03\"><Texture WindowCenter=\"0.3\" WindowWidth=\"0.2\" "
                     "ScanThreshold=\"0.5\"/></BodyArea>",
                     WindowMinimumBefore, WindowMaximumBefore, LowerBefore, UpperBefore},
        SettingsCase{"OtherAreasEntriesAreNotRead",
                     "<BodyArea Area=\"4\"><Texture WindowCenter=\"0.3\" WindowWidth=\"0.2\"/></BodyArea>",
                     WindowMinimumBefore, WindowMaximumBefore, LowerBefore, UpperBefore},
        // Values no scan can have are refused and count as absent.
        SettingsCase{"NaNCentreCountsAsAbsent",
                     "<BodyArea Area=\"3\"><Texture WindowCenter=\"nan\" WindowWidth=\"0.2\"/></BodyArea>", 0.0f,
                     0.1f, LowerBefore, UpperBefore},
        SettingsCase{"NegativeWidthCountsAsAbsent",
                     "<BodyArea Area=\"3\"><Texture WindowCenter=\"0.5\" WindowWidth=\"-0.4\"/></BodyArea>", 0.5f,
                     0.5f, LowerBefore, UpperBefore},
        SettingsCase{"InfiniteWidthCountsAsAbsent",
                     "<BodyArea Area=\"3\"><Texture WindowCenter=\"0.5\" WindowWidth=\"inf\"/></BodyArea>", 0.5f,
                     0.5f, LowerBefore, UpperBefore},
        SettingsCase{"NegativeOrNaNThresholdsAreKept",
                     "<BodyArea Area=\"3\"><Texture ScanThreshold=\"-0.2\" ScanThresholdHigh=\"nan\"/></BodyArea>",
                     0.0f, 0.0f, LowerBefore, UpperBefore},
        SettingsCase{"InvertedThresholdsAreKept",
                     "<BodyArea Area=\"3\"><Texture ScanThreshold=\"0.8\" ScanThresholdHigh=\"0.3\"/></BodyArea>",
                     0.0f, 0.0f, LowerBefore, UpperBefore},
        SettingsCase{"LowerThresholdAboveTheKeptUpperIsRefused",
                     "<BodyArea Area=\"3\"><Texture ScanThreshold=\"1.5\"/></BodyArea>", 0.0f, 0.0f, LowerBefore,
                     UpperBefore},
        SettingsCase{"NoTextureChangesNothing", "<BodyArea Area=\"3\" SliceThickness=\"2\" ScaleX=\"300\"/>",
                     WindowMinimumBefore, WindowMaximumBefore, LowerBefore, UpperBefore}),
    CaseName);

TEST(SeriesSetSettingsFile, RefusedThresholdIsLoggedWithTheFile) {
    testsupport::WorkingDirectoryScope work;
    work.WriteText(SettingsFile,
                   "<SliceThicknesses><BodyArea Area=\"3\"><Texture ScanThreshold=\"1.5\"/></BodyArea>"
                   "</SliceThicknesses>");
    auto set = std::make_shared<SeriesSet>();
    // Fixes the upper value the message must quote. The entry gives no upper threshold, so the 1.5
    // is held against this one.
    set->upperThreshold = 1.0f;
    testsupport::LogCapture log;
    set->ReadSliceThicknesses(3);
    // The message carries the full path of the file and both thresholds with six decimals, the
    // refused one first.
    EXPECT_TRUE(log.HasMessage("Scan settings " + std::string(WorkingDirectory) +
                               "\\Viewer\\Scans\\SliceThicknesses.xml: thresholds 1.500000 to 1.000000 refused "
                               "(lower above upper)"))
        << testing::PrintToString(log.Messages());
}

TEST(SeriesSetSettingsFile, MissingOrMalformedChangesNothing) {
    testsupport::WorkingDirectoryScope work;
    auto set = std::make_shared<SeriesSet>();
    set->transferFunction.SetWindowMinimum(WindowMinimumBefore);
    set->transferFunction.SetWindowMaximum(WindowMaximumBefore);
    // The first read finds no file, the second a document that breaks off after a complete
    // WindowCenter. The checks at the end cover both, and the 0.3 must not have been taken from
    // the broken text.
    set->ReadSliceThicknesses(3);
    work.WriteText(SettingsFile, "<SliceThicknesses><BodyArea Area=\"3\"><Texture WindowCenter=\"0.3\"");
    set->ReadSliceThicknesses(3);
    EXPECT_EQ(set->transferFunction.GetWindowMinimum(), WindowMinimumBefore);
    EXPECT_EQ(set->transferFunction.GetWindowMaximum(), WindowMaximumBefore);
}

// What a folder's UID file holds, the UID expected from it, and whether the read leaves its log
// line. An empty uid stands for none found.
struct UidCase {
    const char* name;
    const char* document;  // nullptr: no file
    const char* uid;
    // Separate from uid, because a file with the right root but no attribute is logged although
    // its UID is empty.
    bool logged;
};

void PrintTo(const UidCase& c, std::ostream* out) { *out << c.name; }

std::string UidCaseName(const testing::TestParamInfo<UidCase>& info) { return info.param.name; }

class SeriesInstanceUidFile : public testing::TestWithParam<UidCase> {};

TEST_P(SeriesInstanceUidFile, NamesTheAreasSeries) {
    testsupport::WorkingDirectoryScope work;
    // A null document writes nothing, which leaves area 7 without a UID file.
    if (GetParam().document) work.WriteText("Viewer/Scans/7/SeriesInstanceUID.xml", GetParam().document);
    testsupport::LogCapture log;
    EXPECT_EQ(SeriesSet::ReadSeriesInstanceUid(7), GetParam().uid);
    // Compares two booleans, so a case with logged set to false fails if the line does appear.
    EXPECT_EQ(log.HasMessage("Series Instance UID: " + std::string(GetParam().uid)), GetParam().logged);
}

// An empty result comes about in two ways. With a "DicomSeries" root that lacks the attribute, the
// read gets as far as logging. With no file, another root or XML that does not parse, it stops
// earlier and logs nothing. Other attributes and an XML declaration do not disturb it.
INSTANTIATE_TEST_SUITE_P(
    Files, SeriesInstanceUidFile,
    testing::Values(UidCase{"Present", "<DicomSeries SeriesInstanceUID=\"1.2.840.5\"/>", "1.2.840.5", true},
                    UidCase{"WithDeclarationAndOtherAttributes",
                            "<?xml version=\"1.0\"?><DicomSeries Area=\"7\" SeriesInstanceUID=\"9.8.7\"/>", "9.8.7",
                            true},
                    UidCase{"AttributeAbsent", "<DicomSeries/>", "", true},
                    UidCase{"NoFile", nullptr, "", false},
                    UidCase{"OtherRoot", "<Series SeriesInstanceUID=\"1.2.840.5\"/>", "", false},
                    UidCase{"Malformed", "<DicomSeries SeriesInstanceUID=\"1.2.840.5\"", "", false}),
    UidCaseName);

TEST(SeriesSetConstruction, StartsWithAnEmptyRangeInItsOwnGroup) {
    // A set on the stack is enough here: construction needs no shared owner, only Load does.
    SeriesSet set;
    EXPECT_EQ(set.GetElementGroup().GetName(), "Body Area Series");
    // The largest finite float, held as a double, with its negative as the maximum. The minimum
    // lies above the maximum, so the range is empty, and any ordinary value compared with the two
    // would replace both.
    EXPECT_EQ(set.dataMinimum, 3.4028234663852886e38);
    EXPECT_EQ(set.dataMaximum, -3.4028234663852886e38);
    EXPECT_TRUE(set.voxels.empty());
}
