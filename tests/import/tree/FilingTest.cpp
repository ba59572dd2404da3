// Filing files into the tree: identities of patients, studies and series,
// the files a scan passes over, the series key, and the process-wide counts.
#include <gtest/gtest.h>

#include <ostream>

#include <fstream>
#include <string>
#include <vector>

#include "import/support/DicomFixtures.h"

using namespace importtest;

namespace {

// The prefix shared by the fixtures' UIDs. It must stay above KeyCases: both are initialised at
// start-up in order of definition, and that table joins its keys from this string.
const std::string Root = "1.2.826.0.1.3680043.10.1447.";

// Node counts of a whole tree, in the order the case tables list them: {1, 1, 2, 3} is one
// patient, one study, two series and three images. The defaulted comparison lets a test check all
// four at once.
struct Totals {
    std::size_t patients = 0, studies = 0, series = 0, images = 0;
    bool operator==(const Totals&) const = default;
};

// Counts by walking the tree from the patients down, independently of the process-wide record
// counts, so the two can be checked against each other.
Totals Count(const DicomDirectory& directory) {
    Totals totals;
    for (const auto& patient : directory.GetPatients()) {
        ++totals.patients;
        for (const auto& study : patient->GetStudies()) {
            ++totals.studies;
            for (const auto& series : study->GetSeries()) {
                ++totals.series;
                totals.images += series->GetImageCount();
            }
        }
    }
    return totals;
}

// GoogleTest finds this by argument type and prints the counts in words when a comparison fails.
void PrintTo(const Totals& t, std::ostream* out) {
    *out << t.patients << " patients, " << t.studies << " studies, " << t.series << " series, " << t.images
         << " images";
}

struct FilingCase {
    const char* name;
    std::vector<std::string> files;
    Totals totals;
    // Entries the case adds to the study and series registries.
    std::int64_t registeredStudies;
    // Kept apart from totals.series because the two can differ: a series with an empty UID is in
    // the tree but adds nothing here.
    std::int64_t registeredSeries;
};

void PrintTo(const FilingCase& c, std::ostream* out) { *out << c.name; }

class FilingTable : public ::testing::TestWithParam<FilingCase> {};

// Files the case's files into a new directory, then compares the tree with the expected totals and
// the process-wide counts with their values from before. The directory must live until the second
// reading, since its nodes are what is being counted.
TEST_P(FilingTable, GivesTheNodesOfTheIdentityRules) {
    const FilingCase& c = GetParam();
    // The counts cover the whole process, so the checks use differences and do not depend on
    // starting from zero.
    const DicomRecordCounts before = GetDicomRecordCounts();
    std::vector<String> files;
    for (const std::string& file : c.files) files.push_back(Fixture(file));
    const DicomDirectory::Pointer directory = FiledDirectory(files);

    EXPECT_EQ(Count(*directory), c.totals);
    const DicomRecordCounts after = GetDicomRecordCounts();
    EXPECT_EQ(after.patients - before.patients, std::int64_t(c.totals.patients));
    EXPECT_EQ(after.images - before.images, std::int64_t(c.totals.images));
    EXPECT_EQ(after.studies - before.studies, c.registeredStudies);
    EXPECT_EQ(after.series - before.series, c.registeredSeries);
}

// Where the totals are less obvious: five name files give four patients but five studies, since
// the last file joins the first patient. Two files without a study UID share one study yet keep
// two series, while two with an empty series UID share one series.
const FilingCase FilingCases[] = {
    {"OneFileTwiceIsTwoImagesOfOneSeries", {"ct/slice0000.dcm", "ct/slice0000.dcm"}, {1, 1, 1, 2}, 1, 1},
    // Case and inner spaces make other patients; the trailing space of the
    // last name is padding, so it joins the first patient with a second study.
    {"SamePatientIdWithOtherNamesIsAnotherPatient",
     {"filing/names/name0.dcm", "filing/names/name1.dcm", "filing/names/name2.dcm", "filing/names/name3.dcm",
      "filing/names/name4.dcm"},
     {4, 5, 5, 5},
     5,
     5},
    {"NoStudyUidGoesIntoTheCountedEmptyUidStudy",
     {"filing/no-study-uid/file0.dcm", "filing/no-study-uid/file1.dcm"},
     {1, 1, 2, 2},
     1,
     2},
    {"EmptySeriesUidIsOneUncountedSeries",
     {"filing/empty-series-uid/file0.dcm", "filing/empty-series-uid/file1.dcm"},
     {1, 1, 1, 2},
     1,
     0},
    {"TwoSeriesOfOneStudy", {"ct/slice0000.dcm", "ct-second/slice0000.dcm", "ct/slice0001.dcm"}, {1, 1, 2, 3}, 1, 2},
};

// The case names become part of the test names, so they must be unique and made of letters and
// digits.
INSTANTIATE_TEST_SUITE_P(Filing, FilingTable, ::testing::ValuesIn(FilingCases),
                         [](const ::testing::TestParamInfo<FilingCase>& info) { return info.param.name; });

TEST(Filing, EmptyUidStudyAnswersTheEmptyUid) {
    const DicomDirectory::Pointer directory =
        FiledDirectory({Fixture("filing/no-study-uid/file0.dcm"), Fixture("filing/no-study-uid/file1.dcm")});
    const auto patient = directory->FindPatient("FX-NOSTUDY", "Fixture^Patient");
    ASSERT_TRUE(patient);
    ASSERT_TRUE(patient->FindStudy(""));
    // Both files land in the one study found under the empty text, each with a series of its own.
    EXPECT_EQ(patient->FindStudy("")->GetSeriesCount(), 2u);
    // The empty UID is a key like others in the study registry, unlike an empty series UID, which
    // is not counted.
    EXPECT_TRUE(ImportDicomStudy::Registry().Find(""));
}

TEST(Filing, PatientNamesCompareExactly) {
    const DicomDirectory::Pointer directory = FiledDirectory(
        {Fixture("filing/names/name0.dcm"), Fixture("filing/names/name1.dcm"), Fixture("filing/names/name4.dcm")});
    ASSERT_TRUE(directory->FindPatient("FX-NAMES", "Doe^Jane"));
    // One study comes from name0 and one from name4, whose padding space was dropped on filing.
    EXPECT_EQ(directory->FindPatient("FX-NAMES", "Doe^Jane")->GetStudyCount(), 2u);
    EXPECT_TRUE(directory->FindPatient("FX-NAMES", "DOE^JANE"));
    EXPECT_FALSE(directory->FindPatient("FX-NAMES", "doe^jane"));
    // The lookup does not trim its argument: the space that filing removed still prevents a match
    // here.
    EXPECT_FALSE(directory->FindPatient("FX-NAMES", "Doe^Jane "));
}

TEST(Filing, ScanPassesOverFilesWithoutSopInstanceUidNonDicomAndDotFiles) {
    const DicomDirectory::Pointer directory = NewDirectory();
    // The result is the number of files filed, not of files seen; the folder's text may end in a
    // backslash.
    EXPECT_EQ(FileDicomFolder(*directory, Fixture("filing/skipped") + "\\", true), 1u);
    EXPECT_EQ(Count(*directory), (Totals{1, 1, 1, 1}));
    ASSERT_TRUE(OnlySeries(*directory));
    EXPECT_EQ(OnlySeries(*directory)->GetImage(0)->GetTagString(DicomTags::SeriesInstanceUID), Root + "6.1");
}

TEST(Filing, UnreadableFilesAreNotFiled) {
    // Holds a file of zero bytes, closed before it is read; missing.dcm is never created, so the
    // loop meets both an empty file and an absent one.
    ScratchFolder scratch("unreadable");
    { std::ofstream(scratch.Native("empty.dcm")); }
    const DicomDirectory::Pointer directory = NewDirectory();
    for (const String& path : {Fixture("filing/skipped/empty-sop.dcm"), Fixture("filing/skipped/not-dicom.txt"),
                               scratch.Text("empty.dcm"), scratch.Text("missing.dcm")})
        EXPECT_FALSE(FileDicomPath(*directory, path)) << path;
    // A refused file must not leave an empty patient node behind.
    EXPECT_EQ(directory->GetPatientCount(), 0u);
}

struct KeyCase {
    const char* name;
    const char* file;
    std::string key;
};

void PrintTo(const KeyCase& c, std::ostream* out) { *out << c.name; }

class SeriesKeyTable : public ::testing::TestWithParam<KeyCase> {};

// Builds the key from a filed series and looks the series up by it; the lookup must answer the
// very same node, not an equal one.
TEST_P(SeriesKeyTable, JoinsStudyUidNumberDateTimeAndModality) {
    const DicomDirectory::Pointer directory = FiledDirectory({Fixture(GetParam().file)});
    const ImportDicomSeries::Pointer series = OnlySeries(*directory);
    ASSERT_TRUE(series);
    EXPECT_EQ(series->GetSeriesKey(), GetParam().key);
    EXPECT_EQ(directory->FindSeriesByKey(String(GetParam().key)), series);
}

// Five parts are joined by four underscores, and an empty part keeps its separators. With number,
// date and time missing, study UID Root + "7" and modality MR therefore give "7____MR" after the
// prefix.
const KeyCase KeyCases[] = {
    {"AllParts", "ct/slice0003.dcm", Root + "1_3_20240102_101500_CT"},
    {"MissingNumberDateAndTimeLeaveEmptyParts", "filing/sparse/sparse.dcm", Root + "7____MR"},
};

INSTANTIATE_TEST_SUITE_P(Filing, SeriesKeyTable, ::testing::ValuesIn(KeyCases),
                         [](const ::testing::TestParamInfo<KeyCase>& info) { return info.param.name; });

TEST(Filing, FindsSeriesByUidAcrossPatients) {
    const DicomDirectory::Pointer directory =
        FiledDirectory({Fixture("filing/names/name0.dcm"), Fixture("filing/names/name1.dcm"),
                        Fixture("ct/slice0000.dcm"), Fixture("ct-second/slice0000.dcm")});
    // This series shares its patient and study with the first CT series, while the one looked up
    // next belongs to another patient, so the search has to go through the whole tree.
    const ImportDicomSeries::Pointer second = directory->FindSeries(String(Root + "1.2"));
    ASSERT_TRUE(second);
    EXPECT_EQ(second->GetTag(DicomTags::SeriesNumber), "4");
    ASSERT_TRUE(directory->FindSeries(String(Root + "2.1.1")));
    EXPECT_EQ(directory->FindSeries(String(Root + "2.1.1"))->GetTag(DicomTags::PatientName), "DOE^JANE");
    // An unknown UID answers a null pointer.
    EXPECT_FALSE(directory->FindSeries(String(Root + "404")));
}

TEST(Filing, NodesKeepTheAttributesOfTheirFirstFile) {
    const DicomDirectory::Pointer directory = FiledDirectory(FixtureFiles("ct"));
    const auto patient = directory->GetPatients().at(0);
    EXPECT_EQ(patient->GetTag(DicomTags::PatientAge), "042Y");
    // A node keeps the attributes of its own level: the patient answers an empty text for a
    // study's tag, although its first file has that UID.
    EXPECT_EQ(patient->GetTag(DicomTags::StudyInstanceUID), "");
    const auto study = patient->GetStudies().at(0);
    EXPECT_EQ(study->GetTag(DicomTags::StudyDescription), "Fixture study");
    EXPECT_EQ(study->GetTag(DicomTags::AccessionNumber), "ACC1");
    const auto series = study->GetSeries().at(0);
    EXPECT_EQ(series->GetTag(DicomTags::WindowWidth), "400");
    EXPECT_EQ(series->GetTag(DicomTags::SeriesDescription), "Fixture series");
    EXPECT_EQ(series->GetImageCount(), 12u);
    // The links upwards must lead to the same nodes the walk down went through.
    EXPECT_EQ(series->GetStudy(), study);
    EXPECT_EQ(study->GetPatient(), patient);
    EXPECT_EQ(patient->GetDirectory(), directory);
}

TEST(Filing, CountsReturnToZeroAfterClear) {
    // The numbers below are absolute, so nothing may be left over from earlier tests.
    ExpectNoRecordsLeft();
    const DicomDirectory::Pointer directory = FiledDirectory(FixtureFiles("ct"));
    for (const String& file : FixtureFiles("filing/names")) FileDicomPath(*directory, file);
    const DicomRecordCounts filled = GetDicomRecordCounts();
    // The CT folder gives 1 patient, 1 study, 1 series and 12 images; the five name files add 4,
    // 5, 5 and 5, making 5, 6, 6 and 17.
    EXPECT_EQ(filled.patients, 5);
    EXPECT_EQ(filled.studies, 6);
    EXPECT_EQ(filled.series, 6);
    EXPECT_EQ(filled.images, 17);

    // The directory itself stays alive and no node is held here, so the counts can fall to zero
    // through Clear alone.
    directory->Clear();
    EXPECT_EQ(directory->GetPatientCount(), 0u);
    ExpectNoRecordsLeft();
}

TEST(Filing, ArchiveStyleAdditionsSkipTwinUids) {
    const DicomDirectory::Pointer directory = FiledDirectory({Fixture("ct/slice0000.dcm")});
    const auto patient = directory->GetPatients().at(0);
    const auto study = patient->GetStudies().at(0);
    int announced = 0;
    // Connected after the CT file was filed, so the counter sees just the additions made by hand;
    // both signals share it.
    study->NewSeries.connect([&](const ImportDicomSeries::Pointer&) { ++announced; });
    patient->NewStudy.connect([&](const ImportDicomStudy::Pointer&) { ++announced; });

    auto twinSeries = std::make_shared<ImportDicomSeries>();
    // The UID of the CT series already in the study, so this node is dropped without a signal. The
    // study added next is likewise a twin of the patient's own.
    twinSeries->SetTag(DicomTags::SeriesInstanceUID, String(Root + "1.1"));
    study->AddSeries(twinSeries);
    auto twinStudy = std::make_shared<ImportDicomStudy>();
    twinStudy->SetTag(DicomTags::StudyInstanceUID, String(Root + "1"));
    patient->AddStudy(twinStudy);
    EXPECT_EQ(announced, 0);
    EXPECT_EQ(study->GetSeriesCount(), 1u);
    EXPECT_EQ(patient->GetStudyCount(), 1u);

    auto otherSeries = std::make_shared<ImportDicomSeries>();
    otherSeries->SetTag(DicomTags::SeriesInstanceUID, "9.9");
    study->AddSeries(otherSeries);
    // The new UID raises the counter from 0 to 1, which also shows that the slot was connected
    // while the twins were being refused.
    EXPECT_EQ(announced, 1);
    EXPECT_EQ(study->FindSeries("9.9"), otherSeries);
}

}  // namespace
