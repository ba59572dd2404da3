// The checked values of "SliceThicknesses.xml": what a scan can have is
// taken, what it cannot is refused with a log line naming the file, the
// attribute and the value, and a document writes out and reads back equal.
#include <gtest/gtest.h>

#include <locale.h>

#include <cmath>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include "support/LogCapture.h"
#include "volume/bodyarea/ScanSettings.h"

namespace {

// Feeds short XML texts to ParseScanSettings and compares the records it returns with expected
// ones, in which an empty optional stands for an attribute that is absent or was refused. The
// refusal table also looks for the log line. The document tests pass records through
// WriteScanSettings and parse the text again, demanding equality without tolerance. File is handed
// over beside the text as the name that the log lines must quote.
const String File = "C:\\Viewer\\Scans\\SliceThicknesses.xml";

// Adds the root element, so a caller passes only "BodyArea" elements. The records come back in the
// order of the elements.
std::vector<BodyAreaScanSettings> Parse(const std::string& entries) {
    return ParseScanSettings("<SliceThicknesses>" + entries + "</SliceThicknesses>", File);
}

// The whole record is compared with kept, so a refusal that also disturbed a neighbouring
// attribute would fail. The name ends up in the test name and must be unique, made of letters,
// digits or underscores.
struct RefusalCase {
    const char* name;
    const char* entry;         // one "BodyArea" element
    const char* attribute;     // the one refused
    const char* value;         // its text
    BodyAreaScanSettings kept;  // what is taken (area "3")
};

void PrintTo(const RefusalCase& c, std::ostream* out) { *out << c.name; }

// Arguments left out stay absent in the expected record. Kept({}, 300.0) describes an entry whose
// thickness was refused while its ScaleX was taken. The area is fixed because every row of the
// table uses "3".
BodyAreaScanSettings Kept(std::optional<double> thickness = {}, std::optional<double> scaleX = {},
                          std::optional<double> scaleY = {}) {
    BodyAreaScanSettings s;
    s.area = "3";
    s.sliceThickness = thickness;
    s.scaleX = scaleX;
    s.scaleY = scaleY;
    return s;
}

// hasTexture is set even when all four values are empty, because a "Texture" element counts as
// present after its attributes are refused. The thickness and scales start absent; callers that
// need them set them on the result.
BodyAreaScanSettings KeptTexture(std::optional<float> center, std::optional<float> width,
                                 std::optional<float> lower = {}, std::optional<float> upper = {}) {
    BodyAreaScanSettings s = Kept();
    s.hasTexture = true;
    s.windowCenter = center;
    s.windowWidth = width;
    s.scanThreshold = lower;
    s.scanThresholdHigh = upper;
    return s;
}

class ScanSettingsRefusal : public testing::TestWithParam<RefusalCase> {};

}  // namespace

TEST_P(ScanSettingsRefusal, RefusedValueIsLoggedAndTreatedAsAbsent) {
    // The capture has to exist before the parse, whose messages it is there to collect.
    testsupport::LogCapture log;
    const std::vector<BodyAreaScanSettings> settings = Parse(GetParam().entry);
    // One bad value must not drop the entry: the record still arrives with its other attributes.
    ASSERT_EQ(settings.size(), 1u);
    EXPECT_EQ(settings[0], GetParam().kept);
    bool logged = false;
    // File name, attribute and quoted value must all stand in the same message, such as ScaleX
    // "0". Further messages are allowed.
    for (const std::string& message : log.Messages())
        logged = logged || (message.find(std::string(File)) != std::string::npos &&
                            message.find(std::string(GetParam().attribute) + " \"" + GetParam().value + "\"") !=
                                std::string::npos);
    EXPECT_TRUE(logged) << testing::PrintToString(log.Messages());
}

// Several rows carry a good attribute beside the bad one to show that it survives. 1e999 is too
// large for a double, while 1e39 fits a double but exceeds the largest float, about 3.4e38, so the
// window values need a check in their own type. In the last row 0.8 and 0.3 are each acceptable
// alone; as a lower threshold above the upper one they are both refused.
INSTANTIATE_TEST_SUITE_P(
    Values, ScanSettingsRefusal,
    testing::Values(
        RefusalCase{"ThicknessZero", "<BodyArea Area=\"3\" SliceThickness=\"0\" ScaleX=\"300\"/>", "SliceThickness",
                    "0", Kept({}, 300.0)},
        RefusalCase{"ThicknessNegative", "<BodyArea Area=\"3\" SliceThickness=\"-2.5\"/>", "SliceThickness", "-2.5",
                    Kept()},
        RefusalCase{"ThicknessNaN", "<BodyArea Area=\"3\" SliceThickness=\"nan\" ScaleY=\"200\"/>", "SliceThickness",
                    "nan", Kept({}, {}, 200.0)},
        RefusalCase{"ThicknessInfinite", "<BodyArea Area=\"3\" SliceThickness=\"inf\"/>", "SliceThickness", "inf",
                    Kept()},
        RefusalCase{"ThicknessOverflowing", "<BodyArea Area=\"3\" SliceThickness=\"1e999\"/>", "SliceThickness",
                    "1e999", Kept()},
        RefusalCase{"ScaleXZero", "<BodyArea Area=\"3\" SliceThickness=\"2\" ScaleX=\"0\"/>", "ScaleX", "0",
                    Kept(2.0)},
        RefusalCase{"ScaleYZero", "<BodyArea Area=\"3\" ScaleX=\"300\" ScaleY=\"0.0\"/>", "ScaleY", "0.0",
                    Kept({}, 300.0)},
        RefusalCase{"ScaleYInfinite", "<BodyArea Area=\"3\" ScaleY=\"-inf\"/>", "ScaleY", "-inf", Kept()},
        RefusalCase{"ScaleNotANumber", "<BodyArea Area=\"3\" ScaleX=\"wide\"/>", "ScaleX", "wide", Kept()},
        RefusalCase{"CentreNaN", "<BodyArea Area=\"3\"><Texture WindowCenter=\"NaN\" WindowWidth=\"0.2\"/></BodyArea>",
                    "WindowCenter", "NaN", KeptTexture({}, 0.2f)},
        RefusalCase{"WidthNegative",
                    "<BodyArea Area=\"3\"><Texture WindowCenter=\"0.5\" WindowWidth=\"-0.4\"/></BodyArea>",
                    "WindowWidth", "-0.4", KeptTexture(0.5f, {})},
        RefusalCase{"WidthInfinite",
                    "<BodyArea Area=\"3\"><Texture WindowCenter=\"0.5\" WindowWidth=\"INF\"/></BodyArea>",
                    "WindowWidth", "INF", KeptTexture(0.5f, {})},
        RefusalCase{"WidthOverflowingAFloat",
                    "<BodyArea Area=\"3\"><Texture WindowCenter=\"0.5\" WindowWidth=\"1e39\"/></BodyArea>",
                    "WindowWidth", "1e39", KeptTexture(0.5f, {})},
        RefusalCase{"LowerThresholdNegative",
                    "<BodyArea Area=\"3\"><Texture ScanThreshold=\"-0.1\" ScanThresholdHigh=\"0.9\"/></BodyArea>",
                    "ScanThreshold", "-0.1", KeptTexture({}, {}, {}, 0.9f)},
        RefusalCase{"UpperThresholdNaN",
                    "<BodyArea Area=\"3\"><Texture ScanThreshold=\"0.1\" ScanThresholdHigh=\"nan\"/></BodyArea>",
                    "ScanThresholdHigh", "nan", KeptTexture({}, {}, 0.1f, {})},
        RefusalCase{"InvertedThresholdsBothRefused",
                    "<BodyArea Area=\"3\"><Texture WindowCenter=\"0.5\" ScanThreshold=\"0.8\" "
                    "ScanThresholdHigh=\"0.3\"/></BodyArea>",
                    "ScanThreshold", "0.8", KeptTexture(0.5f, {}, {}, {})}),
    [](const testing::TestParamInfo<RefusalCase>& info) { return std::string(info.param.name); });

// These values sit on the edge of what is taken. A window centre may be negative, and a window
// width may be 0, unlike a thickness or a scale. Equal thresholds do not count as inverted. The
// second entry shows that absent attributes cause no log line.
TEST(ScanSettingsValues, SoundValuesAreTakenWithoutALogLine) {
    testsupport::LogCapture log;
    const std::vector<BodyAreaScanSettings> settings =
        Parse("<BodyArea Area=\"3\" SliceThickness=\"2.5\" ScaleX=\"300\" ScaleY=\"250.5\"><Texture "
              "WindowCenter=\"-0.25\" WindowWidth=\"0\" ScanThreshold=\"0\" ScanThresholdHigh=\"0\"/></BodyArea>"
              "<BodyArea Area=\"4\"/>");
    ASSERT_EQ(settings.size(), 2u);
    BodyAreaScanSettings expected = KeptTexture(-0.25f, 0.0f, 0.0f, 0.0f);
    expected.sliceThickness = 2.5;
    expected.scaleX = 300.0;
    expected.scaleY = 250.5;
    EXPECT_EQ(settings[0], expected);
    BodyAreaScanSettings bare;
    bare.area = "4";
    EXPECT_EQ(settings[1], bare);
    EXPECT_TRUE(log.Messages().empty()) << testing::PrintToString(log.Messages());
}

TEST(ScanSettingsDocument, WrittenSettingsReadBackEqual) {
    BodyAreaScanSettings first = KeptTexture(0.3f, 0.2f, 0.15f, 1.0f);
    // The sum is 0.30000000000000004, which needs 17 significant digits; written shorter it would
    // come back as another double.
    first.sliceThickness = 0.1 + 0.2;  // not a short decimal: every digit must survive
    first.scaleX = 1.0 / 3.0;
    BodyAreaScanSettings second;
    // These characters have a meaning in XML, so the writer must escape them inside the attribute
    // for the area to return unchanged.
    second.area = "a\"<&>b";
    // The smallest positive double, about 4.9e-324. If writing or reading rounded it to 0, the
    // scale would be refused and come back absent.
    second.scaleY = std::numeric_limits<double>::denorm_min();
    // The width and lower threshold are left out on purpose: 0 is a valid value for both, so
    // absent must not come back as 0.
    BodyAreaScanSettings third = KeptTexture(std::nextafter(0.5f, 1.0f), {}, {}, 0.75f);
    third.area = "";
    const std::vector<BodyAreaScanSettings> settings{first, second, third};
    const std::string text = WriteScanSettings(settings);
    EXPECT_EQ(ParseScanSettings(text, File), settings) << text;
}

// A threshold of 23 digits, far more than a float holds: the float read
// from it is written with enough digits to come back as the same float.
TEST(ScanSettingsDocument, LongThresholdReadsBackAsTheSameFloat) {
    // The leading zero must not change how the number is read: it is decimal, about 1.1e21. That
    // is beyond a 64-bit integer but well within a float's range.
    const std::vector<BodyAreaScanSettings> settings =
        Parse("<BodyArea Area=\"2\"><Texture ScanThreshold=\"01111111111122222222222\"/></BodyArea>");
    ASSERT_EQ(settings.size(), 1u);
    // Stops the test before the next line would dereference an empty optional.
    ASSERT_TRUE(settings[0].scanThreshold);
    EXPECT_EQ(*settings[0].scanThreshold, 1111111111122222222222.0f);
    const std::string text = WriteScanSettings(settings);
    EXPECT_EQ(ParseScanSettings(text, File), settings) << text;
}

// Floats and doubles one step from short decimals, which only their full
// digits tell apart.
TEST(ScanSettingsDocument, NeighboursOfShortDecimalsReadBackEqual) {
    std::vector<BodyAreaScanSettings> settings;
    // Each value must be positive, because its neighbour also serves as a slice thickness, and a
    // window width or threshold may not be negative.
    for (const float value : {0.15f, 1.0f / 3.0f, 123456.79f, 3.0e-38f}) {
        // The lower threshold is one float step below the value and the upper one a step above, so
        // the pair is never inverted and neither is refused.
        BodyAreaScanSettings s = KeptTexture(std::nextafter(value, 0.0f), std::nextafter(value, 1e30f),
                                             std::nextafter(value, 0.0f), std::nextafter(value, 1e30f));
        // The step is taken after widening to double, so it is far smaller than a float step and
        // tests the digits written for doubles.
        s.sliceThickness = std::nextafter(double(value), 1e300);
        settings.push_back(s);
    }
    const std::string text = WriteScanSettings(settings);
    EXPECT_EQ(ParseScanSettings(text, File), settings) << text;
}

// Number text stays in the C locale when a library has switched the thread
// to one that writes "0,5": the values are read whole and written with a
// decimal point.
TEST(ScanSettingsDocument, GermanLocaleReadsAndWritesDecimalPoints) {
    // newlocale returns null where the system lacks this locale; the test is then skipped before
    // the thread's locale has been touched.
    const locale_t german = newlocale(LC_ALL_MASK, "de_DE.UTF-8", locale_t(0));
    if (!german) GTEST_SKIP() << "no de_DE locale";
    // uselocale changes the calling thread only and returns the locale to put back. Both the
    // parses and the write have to run before that happens.
    const locale_t previous = uselocale(german);
    const std::vector<BodyAreaScanSettings> settings =
        Parse("<BodyArea Area=\"3\" SliceThickness=\"2.5\"><Texture WindowCenter=\"0.25\" "
              "ScanThreshold=\" +0.125\"/></BodyArea>");
    const std::string text = WriteScanSettings(settings);
    const std::vector<BodyAreaScanSettings> again = ParseScanSettings(text, File);
    // The locale is restored before any check, so an ASSERT that leaves the test early cannot
    // carry German number text into later tests. It is freed only once the thread has stopped
    // using it.
    uselocale(previous);
    freelocale(german);
    ASSERT_EQ(settings.size(), 1u);
    // The threshold text " +0.125" has a leading space and a plus sign, and both are accepted.
    BodyAreaScanSettings expected = KeptTexture(0.25f, {}, 0.125f);
    expected.sliceThickness = 2.5;
    EXPECT_EQ(settings[0], expected);
    // The text itself is searched because a writer and a reader that both used commas would still
    // agree with each other in the comparison below.
    EXPECT_NE(text.find("SliceThickness=\"2.5\""), std::string::npos) << text;
    EXPECT_EQ(again, settings) << text;
}
