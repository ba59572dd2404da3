// The statistics JSON export: two records against a document written by
// hand, read back by Python's reader (which keeps both "histograms"
// members) and by jq; 101 samples at i * M / 100 whatever M, interpolated
// between keys and 0 outside them; ".json" appended to a path without
// "json"; nothing written without records; an unwritable path reported.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <regex>
#include <string>
#include <vector>

#include "platform/dialogs/SaveFileDialog.h"
#include "gui/widgets/Button.h"
#include "support/FileText.h"
#include "support/LogCapture.h"
#include "support/PythonTool.h"
#include "volumeforms/statistics/SaveHistograms.h"
#include "volumeforms/support/StatisticsFixture.h"

namespace {

using statisticstest::Record;
using statisticstest::Structure;

// The export writes these uids without their leading 5000000: the expected output below has 1234
// for 5001234 and 77 for 5000077.
constexpr std::int32_t HeartWall = 5001234;
constexpr std::int32_t EmptyStructure = 5000077;

// The shell returns 0 when it finds the command. The jq checks depend on this, so a machine
// without jq skips them instead of failing.
bool HasJq() { return std::system("command -v jq > /dev/null 2>&1") == 0; }

// Runs the command through the shell and joins what it prints, in pieces of up to 255 characters.
// A pipe that cannot be opened gives an empty string and the exit status is not looked at, so a
// failing command shows up as text that differs from the expected one.
std::string Output(const std::string& command) {
    std::string output;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[256];
        while (std::fgets(buffer, sizeof buffer, pipe)) output += buffer;
        pclose(pipe);
    }
    return output;
}

// The "%.5lf" samples of a document with one record, in order.
std::vector<std::string> Samples(const std::string& document) {
    // Matches a whole line made of leading spaces, one quoted number with exactly five decimals
    // and an optional comma. Lines of the form "name": value do not fit, so the list entries are
    // what is left. With several records their samples would run together, hence one record per
    // document.
    static const std::regex sample(R"re(^ +"(-?[0-9]+\.[0-9]{5})",?$)re");
    std::vector<std::string> samples;
    std::istringstream lines(document);
    std::smatch match;
    for (std::string line; std::getline(lines, line);)
        if (std::regex_match(line, match, sample)) samples.push_back(match[1]);
    return samples;
}

class StatisticsExportTest : public statisticstest::StatisticsFixture {
protected:
    static std::string Path(const char* name) { return (std::filesystem::current_path() / name).string(); }
    // remove_all does not mind a path that is not there, so it can be called before a test as well
    // as after it.
    static void Remove(const std::string& path) { std::filesystem::remove_all(path); }
};

// The exported volume comes from the structure's size, 10 x 20 x 30 = 6000, not from the 0.6 set
// in the record. The colour 255, 0, 128, 255 appears as FF0080FF. The second record has a maximum
// dose of 0 and is still written, with all its samples 0, because the first gives the document a
// maximum of 2.
TEST_F(StatisticsExportTest, TwoRecordsMatchTheDocumentWrittenByHand) {
    Element* const heart = Structure(HeartWall, "Heart/Wall", Color(255, 0, 128, 255), {10, 20, 30});
    Element* const empty = Structure(EmptyStructure, "Empty", Color(255, 255, 255, 255));
    auto first = Record(heart, 2.0, {{0.5, 1.0}, {1.5, 0.5}, {2.0, 0.0}}, {{0.5, 0.25}, {2.0, 1.0}});
    first->mean = 1.25;
    first->stddev = 0.5;
    first->binSize = 0.25;
    first->binCount = 8;
    first->voxelCount = 4000;
    first->minimumDose = 0.5;
    first->volume = 0.6;
    first->peak = 2;
    Produce({first, Record(empty, 0.0)});
    const std::string path = Path("two-histograms");
    // An old file is deleted first; otherwise the check for existence could pass on the output of
    // an earlier run.
    Remove(path + ".json");
    form->SaveHistograms(path);

    const std::string file = path + ".json";
    ASSERT_TRUE(std::filesystem::exists(file));
    const std::string written = testsupport::ReadFileText(file);
    // The comparison is of the whole text, so spacing, member order and number format all count. A
    // change to any of them needs the file in the test data changed too.
    EXPECT_EQ(written, testsupport::ReadFileText(VELKORA_TEST_DATA_DIR "/statistics/two-histograms.json"));

    // Python's reader, keeping every pair: the count first, the array last.
    const testsupport::ToolRun python = testsupport::RunPythonTool("statistics_json.py", "'" + file + "'");
    ASSERT_EQ(python.exitCode, 0) << python.output;
    EXPECT_EQ(python.output,
              "members histograms,minimum_dose,maximum_dose,dose_increment,histograms\n"
              "first histograms=\"2\"\n"
              "last histograms records=2\n"
              "record Heart/Wall id=1234 color=FF0080FF volume=6000 samples=101 last=0.00000\n"
              "record Empty id=77 color=FFFFFFFF volume=0 samples=101 last=0.00000\n");

    // jq keeps the last member of a name: the array.
    if (!HasJq()) GTEST_SKIP() << "jq is not installed (scripts/install-deps installs it)";
    EXPECT_EQ(Output("jq -c '.histograms | map(.structure.id)' '" + file + "'"), "[\"1234\",\"77\"]\n");
    EXPECT_EQ(Output("jq -r '.histograms[1] | [.minimum_cumulative, .maximum_cumulative, .minimum_differential, "
                  ".maximum_differential] | join(\",\")' '" + file + "'"),
              "0,0,0,0\n");
    // unique folds equal entries together, so this single "0.00000" stands for all 101 samples of
    // the empty record.
    EXPECT_EQ(Output("jq -r '.histograms[1].cumulative | unique | join(\",\")' '" + file + "'"), "0.00000\n");
}

struct SampleCase {
    const char* name;
    double maximumDose;
    std::map<double, double> cumulative;
    // Sample index and its text.
    std::vector<std::pair<int, std::string>> expected;
};

void PrintTo(const SampleCase& c, std::ostream* os) { *os << c.name; }

class Sampling : public ::testing::TestWithParam<SampleCase> {};

// The doses are checked first, then the text made from them. The last dose is compared exactly,
// not within a tolerance: a sample that landed just above M would lie past the last key and come
// out as 0 instead of the curve's end value.
TEST_P(Sampling, HundredAndOneSamplesFromZeroToTheMaximum) {
    const SampleCase& c = GetParam();
    const std::vector<double> doses = StatisticsExport::SampleDoses(c.maximumDose);
    ASSERT_EQ(doses.size(), 101u);
    EXPECT_EQ(doses.front(), 0.0);
    EXPECT_EQ(doses.back(), c.maximumDose) << "the last sample lies at M";
    // The record gets nothing but its curve, as the samples depend on that and on the maximum dose
    // passed in.
    auto record = std::make_shared<DoseVolumeHistogram>();
    record->cumulative = c.cumulative;
    const std::vector<std::string> samples = Samples(StatisticsExport::DocumentText({record}, c.maximumDose));
    ASSERT_EQ(samples.size(), 101u);
    for (const auto& [index, text] : c.expected) EXPECT_EQ(samples.at(std::size_t(index)), text) << index;
}

// Sample i lies at i * M / 100. With M = 10, sample 25 is at 2.5, a quarter of the way from key 2
// to key 4, so 1.0 - 0.25 * 0.5 = 0.875. With M = 2, sample 50 is at 1.0, right on the last key,
// and gives 0.5, while sample 51 at 1.02 is past it and gives 0. With M = 10 and a first key of 5,
// sample 49 at 4.9 still gives 1.
INSTANTIATE_TEST_SUITE_P(
    Doses, Sampling,
    ::testing::Values(
        // Repeated addition of 0.01 overshoots 1 and would lose this one.
        SampleCase{"MaximumOne", 1.0, {{0.0, 1.0}, {1.0, 0.5}}, {{0, "1.00000"}, {99, "0.50500"}, {100, "0.50000"}}},
        SampleCase{"MaximumHundred", 100.0, {{0.0, 1.0}, {100.0, 0.0}}, {{50, "0.50000"}, {100, "0.00000"}}},
        SampleCase{"BetweenTwoKeysInterpolated", 10.0, {{2.0, 1.0}, {4.0, 0.5}}, {{25, "0.87500"}, {30, "0.75000"}}},
        SampleCase{"AboveTheLastKeyZero", 2.0, {{0.0, 1.0}, {1.0, 0.5}}, {{50, "0.50000"}, {51, "0.00000"}, {100, "0.00000"}}},
        // The cumulative histogram is the whole volume at dose 0.
        SampleCase{"FromZeroBelowEveryKey", 10.0, {{5.0, 1.0}, {10.0, 0.2}}, {{0, "1.00000"}, {49, "1.00000"}, {50, "1.00000"}, {100, "0.20000"}}},
        SampleCase{"AwkwardMaximum", 0.7, {{0.0, 1.0}, {0.7, 0.3}}, {{100, "0.30000"}}}),
    [](const ::testing::TestParamInfo<SampleCase>& info) { return std::string(info.param.name); });

// The search is for "json" anywhere in the path and minds the case: "my_json_file" is left without
// an extension, while "OUT.JSON" gets a second one.
TEST(StatisticsFileNames, JsonIsAppendedUnlessThePathHoldsIt) {
    const std::pair<const char*, const char*> cases[] = {
        {"out", "out.json"},
        {"my_json_file", "my_json_file"},
        {"x.json.bak", "x.json.bak"},
        {"C:\\Saved\\dvh", "C:\\Saved\\dvh.json"},
        {"OUT.JSON", "OUT.JSON.json"},
    };
    for (const auto& [chosen, written] : cases) EXPECT_EQ(StatisticsExport::FileName(chosen), written) << chosen;
}

struct EmptyCase {
    const char* name;
    bool withRecord;  // one record whose maximum dose is 0
};

void PrintTo(const EmptyCase& c, std::ostream* os) { *os << c.name; }

class NothingToExport : public StatisticsExportTest, public ::testing::WithParamInterface<EmptyCase> {};

// A record whose maximum dose is 0 counts as nothing to export when no other record has a dose.
// The button is disabled by hand, as it would be after a dialog, because SaveHistograms has to
// enable it again even on the way out that writes nothing.
TEST_P(NothingToExport, NothingIsWrittenAndSaveIsEnabledAgain) {
    if (GetParam().withRecord) Produce({Record(Structure(EmptyStructure, "Empty", Color(0, 0, 255, 255)), 0.0)});
    const std::string path = Path("nothing");
    Remove(path + ".json");
    form->buttonSave->disabled = true;
    form->SaveHistograms(path);
    EXPECT_FALSE(std::filesystem::exists(path + ".json"));
    EXPECT_FALSE(form->buttonSave->disabled.load());
    EXPECT_FALSE(TheMessageBoxForm->IsShown()) << "nothing to export is no failure";
}

INSTANTIATE_TEST_SUITE_P(Lists, NothingToExport,
                         ::testing::Values(EmptyCase{"NoRecords", false}, EmptyCase{"MaximumDoseZero", true}),
                         [](const ::testing::TestParamInfo<EmptyCase>& info) { return std::string(info.param.name); });

// A plain file stands where the path needs a directory, so the write must fail. The record has a
// dose of 2, which takes the export past its check for nothing to do and as far as the file.
TEST_F(StatisticsExportTest, APathBelowAPlainFileIsReportedAndWritesNothing) {
    Produce({Record(Structure(HeartWall, "Heart/Wall", Color(255, 0, 128, 255)), 2.0, {{0.0, 1.0}})});
    const std::string plain = Path("plain-file");
    // The stream is a temporary, closed at the end of this statement, so the text is on disk
    // before the export starts.
    std::ofstream(plain, std::ios::trunc) << "kept";
    form->buttonSave->disabled = true;
    testsupport::LogCapture log;
    // The system's own spelling, with a backslash.
    form->SaveHistograms(String(plain + "\\dvh"));
    // The log line and the message box both name the path as it was chosen, backslash included,
    // with the extension added.
    const std::string file = plain + "\\dvh.json";
    EXPECT_FALSE(form->buttonSave->disabled.load());
    EXPECT_TRUE(std::filesystem::is_regular_file(plain));
    EXPECT_EQ(testsupport::ReadFileText(plain), "kept");
    EXPECT_TRUE(log.HasMessage("Unable to write " + file));
    ASSERT_TRUE(TheMessageBoxForm->IsShown());
    EXPECT_EQ(TheMessageBoxForm->GetTitle(), "Save DVH(s)");
    EXPECT_EQ(TheMessageBoxForm->GetMessage(), "Unable to write " + file);
    Remove(plain);
}

}  // namespace
