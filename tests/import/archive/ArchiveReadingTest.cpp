// Reading index documents of the local archive into a tree: the table of
// documents and what they file, archives read back whole, and index
// documents or study UIDs that try to reach outside the archive folder.
#include <gtest/gtest.h>
#include <itkImage.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <fstream>
#include <thread>

#include "ArchiveFiles.h"
#include "foundation/codec/Hash.h"
#include "import/archive/ArchiveNames.h"
#include "import/dicom/ImageRecord.h"
#include "import/tree/DicomDirectory.h"

namespace {

using namespace archivetest;
using importtest::ScratchFolder;

// The temporary stream is destroyed at the end of its statement, which flushes and closes the
// file, so a reader that opens it right afterwards sees the whole text. Missing parent folders are
// made first, since an output stream creates the file but no folder; folders that exist already
// are left as they are.
void WriteText(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path) << text;
}

// The extra attributes go in straight after the closing quote of PatientName, so a caller has to
// begin them with a space, as in " ArchiveDate=\"\"". Nothing is escaped: attributes and body must
// already be valid XML, except where a test wants a broken document.
std::string Index(const std::string& patientAttributes, const std::string& body) {
    return "<Patient PatientUID=\"KEY\" PatientID=\"P1\" PatientName=\"Name\"" + patientAttributes + ">\n" + body +
           "</Patient>\n";
}

// The UID and the series text are pasted in unescaped, so a UID with a quote, an ampersand or an
// angle bracket would change the document's structure.
std::string Study(const std::string& uid, const std::string& series) {
    return "<Study StudyInstanceUID=\"" + uid + "\">" + series + "</Study>\n";
}

// The first series names its file and the second leaves Filename out, so both forms are read
// wherever this text is used. The file name keeps 1.2 even where the text is put into study 1.3;
// the tests using it count patients, studies and series or read the archive date, and do not look
// at image paths.
const std::string TwoSeries = "<Series SeriesInstanceUID=\"1\"><Image SOPInstanceUID=\"1\" Filename=\"KEY\\1.2\\1\\1.dcm\"/>"
                              "</Series><Series SeriesInstanceUID=\"2\"><Image SOPInstanceUID=\"1\"/></Series>";

// One row of the table. The answer belongs to the last document read, while the counts describe
// the whole directory, including what an earlier document left there.
struct ReaderCase {
    const char* name;
    std::string document;
    bool answer;
    // Patients, studies of the first patient, series of its last study, after reading.
    std::size_t patients;
    std::size_t studies;
    std::size_t series;
    // The document read first into the same directory, if any.
    std::string before;
};

// GoogleTest finds this by argument-dependent lookup and prints the case name in its messages
// instead of a dump of the object's bytes.
void PrintTo(const ReaderCase& c, std::ostream* out) { *out << c.name; }

class ArchiveReaderTable : public testing::TestWithParam<ReaderCase> {};

// Reads the optional earlier document and then the one under test into a single directory, and
// checks the answer before the tree. The answer and the tree are separate facts: a refused
// document may still have added something.
TEST_P(ArchiveReaderTable, AnswersAndFilesAsTheDocumentAllows) {
    const ReaderCase& c = GetParam();
    ScratchFolder scratch(std::string("reader-") + c.name);
    const auto directory = importtest::NewDirectory();
    const String folder(scratch.Native("Archive").string());
    // The earlier document only prepares the tree, so its failure ends the test here; otherwise
    // the counts below would be blamed on the second document.
    if (!c.before.empty()) {
        WriteText(scratch.Native("Archive/before.xml"), c.before);
        ASSERT_TRUE(directory->LoadArchiveIndex(folder, scratch.Text("Archive/before.xml")));
    }
    WriteText(scratch.Native("Archive/index.xml"), c.document);
    // This check does not end the test when it fails, so the tree is still examined. That matters
    // for the rows expecting false, whose counts show what a stopped reading leaves behind.
    EXPECT_EQ(directory->LoadArchiveIndex(folder, scratch.Text("Archive/index.xml")), c.answer);
    const auto patients = directory->GetPatients();
    ASSERT_EQ(patients.size(), c.patients);
    // Rows expecting no patient end here, because there is no first patient to index. The size
    // check above has already made sure that an empty tree was the expected one.
    if (patients.empty()) return;
    const auto studies = patients[0]->GetStudies();
    ASSERT_EQ(studies.size(), c.studies);
    // New studies are expected at the end of the list. With 1.2 read first and 1.3 second, the
    // last study is 1.3, so its series count tells how far the second document was read.
    EXPECT_EQ(studies.back()->GetSeriesCount(), c.series);
}

// The rows with a comment node belong together. When the patient is already there, study 1.3 is
// added with the one series read before the comment, giving two studies, one series and the answer
// false. When the patient is new, the same stop leaves the directory empty. The row names become
// part of the test names, so they must be unique and free of spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(
    Documents, ArchiveReaderTable,
    testing::Values(
        ReaderCase{"WholeDocument", Index("", Study("1.2", TwoSeries)), true, 1, 1, 2, ""},
        ReaderCase{"NotXml", "this is no document <", false, 0, 0, 0, ""},
        ReaderCase{"NoPatient", "<Other/>", false, 0, 0, 0, ""},
        ReaderCase{"NoStudy", Index("", "<Other/>"), false, 0, 0, 0, ""},
        ReaderCase{"MatchingPatientGetsTheStudy", Index("", Study("1.3", TwoSeries)), true, 1, 2, 2,
                   Index("", Study("1.2", TwoSeries))},
        ReaderCase{"SameIndexTwiceAddsNothing", Index("", Study("1.2", TwoSeries)), true, 1, 1, 2,
                   Index("", Study("1.2", TwoSeries))},
        ReaderCase{"CommentBetweenSeriesStopsAfterTheFirst",
                   Index("", Study("1.3", "<Series SeriesInstanceUID=\"1\"/><!-- note --><Series "
                                          "SeriesInstanceUID=\"2\"/>")),
                   false, 1, 2, 1, Index("", Study("1.2", TwoSeries))},
        ReaderCase{"CommentOfANewPatientAddsNoPatient",
                   Index("", Study("1.3", "<Series SeriesInstanceUID=\"1\"/><!-- note -->")), false, 0, 0, 0, ""}),
    [](const testing::TestParamInfo<ReaderCase>& info) { return std::string(info.param.name); });

// Covers an absent attribute and one that is present but empty; both must give the same fixed
// date, and a given date must come through unchanged.
TEST(ArchiveReading, MissingOrEmptyDateGivesTheDefault) {
    for (const std::string& attributes : {std::string(), std::string(" ArchiveDate=\"\"")}) {
        ScratchFolder scratch("reader-date");
        WriteText(scratch.Native("index.xml"), Index(attributes, Study("1.2", TwoSeries)));
        const auto directory = importtest::NewDirectory();
        // Nothing here creates the folder "a" or the image files, and the reading is still
        // expected to succeed: an index can be filed without its images being on disk.
        ASSERT_TRUE(directory->LoadArchiveIndex(scratch.Text("a"), scratch.Text("index.xml")));
        EXPECT_EQ(directory->GetPatients()[0]->GetArchiveDate(), "2015-01-01 00:00:00") << attributes;
    }
    ScratchFolder scratch("reader-date-given");
    WriteText(scratch.Native("index.xml"), Index(" ArchiveDate=\"2026-01-02 03:04:05\"", Study("1.2", TwoSeries)));
    const auto directory = importtest::NewDirectory();
    ASSERT_TRUE(directory->LoadArchiveIndex(scratch.Text("a"), scratch.Text("index.xml")));
    EXPECT_EQ(directory->GetPatients()[0]->GetArchiveDate(), "2026-01-02 03:04:05");
}

// The path is built from the archive folder, the patient, study and series UIDs and the image's
// own UID, joined by backslashes. For the third image that is Arch, KEY, 1.2, 4 and 3, followed by
// .dcm.
TEST(ArchiveReading, ImageWithoutFilenameIsFoundThroughTheOrdinals) {
    ScratchFolder scratch("reader-ordinals");
    // Three images: the classification reads the middle one (and so empties
    // its path), the other two keep theirs.
    WriteText(scratch.Native("index.xml"),
              Index("", Study("1.2", "<Series SeriesInstanceUID=\"4\"><Image SOPInstanceUID=\"1\"/>"
                                     "<Image SOPInstanceUID=\"2\"/><Image SOPInstanceUID=\"3\"/></Series>")));
    const auto directory = importtest::NewDirectory();
    ASSERT_TRUE(directory->LoadArchiveIndex("Arch", scratch.Text("index.xml")));
    const auto images = directory->GetPatients()[0]->GetStudies()[0]->GetSeries().at(0)->GetImages();
    ASSERT_EQ(images.size(), 3u);
    EXPECT_EQ(images[0]->GetPath(), "Arch\\KEY\\1.2\\4\\1.dcm");
    EXPECT_EQ(images[2]->GetPath(), "Arch\\KEY\\1.2\\4\\3.dcm");
}

// Source and archive as volumes, voxel for voxel.
TEST(ArchiveReading, ArchivedStudyLoadsAsTheSourceVolume) {
    ScratchFolder scratch("reader-round-trip");
    const auto source = WriteStudy(scratch.Native("source"), "1.2.3", {3, 2});
    const auto study = source->GetPatients().at(0)->GetStudies().at(0);
    // Anonymising comes before archiving, and both get the same ID and description. The volumes
    // compared below therefore belong to an anonymised study and must still match.
    study->Anonymise("A1", "Trip");
    const String folder(scratch.Native("Archive").string());
    const String index = study->Archive(folder, "A1", "Trip");
    ASSERT_FALSE(index.empty());
    const auto reread = importtest::NewDirectory();
    // Archive returns only the index's file name, so the folder is put in front. The backslash is
    // the separator used within the archive's own paths as well.
    ASSERT_TRUE(reread->LoadArchiveIndex(folder, folder + "\\" + index));
    const auto sourceSeries = study->GetSeries();
    const auto readSeries = reread->GetPatients().at(0)->GetStudies().at(0)->GetSeries();
    // Equal counts are required before the loop, since one index runs through both lists.
    ASSERT_EQ(readSeries.size(), sourceSeries.size());
    for (std::size_t s = 0; s < readSeries.size(); ++s) {
        const auto expected = sourceSeries[s]->LoadVolume();
        const auto actual = readSeries[s]->LoadVolume();
        // Both pointers are tested before either is used, so a volume that fails to load ends the
        // test instead of crashing it.
        ASSERT_TRUE(expected && actual);
        // The regions must agree before the pixels are compared. The comparison below takes its
        // length from the expected volume alone and would run past the end of a smaller one.
        ASSERT_EQ(expected->GetLargestPossibleRegion(), actual->GetLargestPossibleRegion());
        const std::size_t count = expected->GetLargestPossibleRegion().GetNumberOfPixels();
        EXPECT_TRUE(std::equal(expected->GetBufferPointer(), expected->GetBufferPointer() + count,
                               actual->GetBufferPointer()));
        EXPECT_EQ(expected->GetOrigin(), actual->GetOrigin());
    }
}

// The UID is handed to the study writer as it stands; the name serves for the scratch folder and
// the test name, where the UID's own characters could not be used.
struct HostileUid {
    const char* name;
    std::string uid;
};
void PrintTo(const HostileUid& c, std::ostream* out) { *out << c.name; }

class HostileStudyUid : public testing::TestWithParam<HostileUid> {};

// Whatever the UID looks like, the archive must have the same harmless shape: the key takes the
// place of the UID in the folder names, and series and images are numbered from 1.
TEST_P(HostileStudyUid, IsArchivedUnderTheKeyAndReadsBackWhole) {
    ScratchFolder scratch(std::string("hostile-uid-") + GetParam().name);
    const auto source = WriteStudy(scratch.Native("work/source"), GetParam().uid, {2});
    const auto study = source->GetPatients().at(0)->GetStudies().at(0);
    // Read from the tree, not taken from the parameter, because the two can differ: a backslash
    // separates the values of a DICOM element.
    const String uid = study->GetTag(DicomTags::StudyInstanceUID);
    // Taken before archiving and used in the total below. The four entries added there are the
    // folders work, work/source, work/deep and work/deep/Archive, which belong to neither of the
    // two listings.
    const auto sourceListing = Listing(scratch.Native("work/source"));
    // The archive lies deep enough for an escape to be noticed. From the key's folder,
    // "..\..\evil" would lead to work/deep/evil, which is still inside the scratch folder and so
    // would raise the total.
    const String folder(scratch.Native("work/deep/Archive").string());
    const String index = study->Archive(folder, "A1", "Name");
    // A SHA-1 in hexadecimal has 40 digits and ".xml" adds 4. Stopping here also keeps an empty
    // name, the sign of a failed archiving, from being taken apart below.
    ASSERT_EQ(index.size(), 44u) << index;
    const std::string key = std::string(index).substr(0, 40);
    ASSERT_EQ(index, key + ".xml");
    // A key of a random UID: not the hash of the source's text.
    EXPECT_NE(key, std::string(Sha1Hex(uid)));
    // Nothing beside the archive and the source; inside, only the key's files.
    EXPECT_EQ(Listing(scratch.Native("")).size(),
              Listing(scratch.Native("work/deep/Archive")).size() + sourceListing.size() + 4);
    // The key appears twice in each image path, once as the patient's folder and once in place of
    // the study UID.
    const std::set<std::string> expected = {key + ".xml", key, key + "/" + key, key + "/" + key + "/1",
                                            key + "/" + key + "/1/1.dcm", key + "/" + key + "/1/2.dcm"};
    EXPECT_EQ(Listing(scratch.Native("work/deep/Archive")), expected);
    const auto reread = importtest::NewDirectory();
    ASSERT_TRUE(reread->LoadArchiveIndex(folder, folder + "\\" + index));
    const auto images = reread->GetPatients().at(0)->GetStudies().at(0)->GetSeries().at(0)->GetImages();
    ASSERT_EQ(images.size(), 2u);
    // Looks at the datasets too, because a count of two would also be met by entries whose files
    // cannot be opened.
    for (const auto& image : images) EXPECT_TRUE(image->GetRecord()->HasDataset());
}

// The row with 65 digits is one character over the DICOM limit of 64, so it is made of permitted
// characters and fails by its length alone.
INSTANTIATE_TEST_SUITE_P(Uids, HostileStudyUid,
                         testing::Values(HostileUid{"ParentFolders", "..\\..\\evil"},
                                         HostileUid{"SecondValue", "1.2\\3.4"}, HostileUid{"Slash", "a/b"},
                                         HostileUid{"SixtyFiveDigits", std::string(65, '1')},
                                         HostileUid{"Empty", ""}),
                         [](const testing::TestParamInfo<HostileUid>& info) { return std::string(info.param.name); });

// The lengths 64 and 65 mark the two sides of the limit. The refused texts cover empty components
// (".1", "1.", "1..2"), both kinds of slash, a letter and the empty text.
TEST(ArchiveNames, UidRuleTable) {
    EXPECT_TRUE(IsArchivableUid("1.2.3"));
    EXPECT_TRUE(IsArchivableUid(String(std::string(64, '9'))));
    for (const char* bad : {"", ".1", "1.", "1..2", "1/2", "..", "1.2\\3", "a"}) EXPECT_FALSE(IsArchivableUid(bad)) << bad;
    EXPECT_FALSE(IsArchivableUid(String(std::string(65, '9'))));
}

// Reading succeeds as a whole while single images are turned away: of six file names in the first
// series one is kept, and the second series is filed without images.
TEST(ArchiveReading, IndexesPointingOutsideFileNothingFromThere) {
    ScratchFolder scratch("reader-outside");
    // A sound DICOM file outside the archive folder, where each path would lead.
    WriteImage(scratch.Native("x.dcm"), {"6.6", "6.6.1", 1});
    // The file's own study UID, 9.9, differs from the outside file's 6.6 and from the index's
    // "..", so the tag read at the end shows which file was filed.
    WriteImage(scratch.Native("Archive/inside/1.dcm"), {"9.9", "9.9.1", 1});
    const std::string absolute = scratch.Native("x.dcm").string();
    // The first two names climb out of the archive, the second only after entering a real folder.
    // The next three are an absolute path, a path from the root and one with a drive letter. Image
    // 6 stays inside. The last series has no file name, so its path would be built from UIDs that
    // climb.
    const std::string series =
        "<Series SeriesInstanceUID=\"1\">"
        "<Image SOPInstanceUID=\"1\" Filename=\"..\\x.dcm\"/>"
        "<Image SOPInstanceUID=\"2\" Filename=\"inside\\..\\..\\x.dcm\"/>"
        "<Image SOPInstanceUID=\"3\" Filename=\"" + absolute + "\"/>"
        "<Image SOPInstanceUID=\"4\" Filename=\"\\x.dcm\"/>"
        "<Image SOPInstanceUID=\"5\" Filename=\"C:\\x.dcm\"/>"
        "<Image SOPInstanceUID=\"6\" Filename=\"inside\\1.dcm\"/>"
        "</Series>"
        "<Series SeriesInstanceUID=\"..\\..\\..\"><Image SOPInstanceUID=\"x\"/></Series>";
    const std::string document = "<Patient PatientUID=\"..\" PatientID=\"P\" PatientName=\"N\">"
                                 "<Study StudyInstanceUID=\"..\">" + series + "</Study></Patient>";
    WriteText(scratch.Native("Archive/index.xml"), document);
    const auto directory = importtest::NewDirectory();
    const String folder(scratch.Native("Archive").string());
    ASSERT_TRUE(directory->LoadArchiveIndex(folder, folder + "\\index.xml"));
    const auto read = directory->GetPatients().at(0)->GetStudies().at(0)->GetSeries();
    ASSERT_EQ(read.size(), 2u);
    const auto images = read[0]->GetImages();
    ASSERT_EQ(images.size(), 1u);
    EXPECT_EQ(images[0]->GetTagString(DicomTags::StudyInstanceUID), "9.9") << "the file inside was filed";
    EXPECT_EQ(read[1]->GetImageCount(), 0u);
}

// Two readers of two indexes of one patient at once: one patient, both studies.
TEST(ArchiveReading, TwoThreadsReadingOnePatientMakeOnePatient) {
    ScratchFolder scratch("reader-threads");
    WriteText(scratch.Native("a.xml"), Index("", Study("1.2", TwoSeries)));
    WriteText(scratch.Native("b.xml"), Index("", Study("1.3", TwoSeries)));
    // Whether the two readings overlap depends on timing, so the race is repeated, each time with
    // a fresh directory in which the patient does not exist yet.
    for (int round = 0; round < 40; ++round) {
        const auto directory = importtest::NewDirectory();
        // The answer is dropped, as a failed reading would show up as a missing study below.
        // Capturing by reference is sound because both threads are joined before the directory
        // goes out of scope.
        std::thread first([&] { directory->LoadArchiveIndex("A", scratch.Text("a.xml")); });
        std::thread second([&] { directory->LoadArchiveIndex("A", scratch.Text("b.xml")); });
        first.join();
        second.join();
        const auto patients = directory->GetPatients();
        ASSERT_EQ(patients.size(), 1u) << "round " << round;
        ASSERT_EQ(patients[0]->GetStudyCount(), 2u) << "round " << round;
        // Counts alone would miss a study that sits in the list but still points to a second
        // patient object made by the slower thread.
        for (const auto& study : patients[0]->GetStudies()) EXPECT_EQ(study->GetPatient(), patients[0]);
    }
}

// A save cut short by the file-size limit, in a child process, leaves the
// earlier index whole.
TEST(ArchiveWriting, IndexCutShortLeavesTheEarlierOneReadable) {
    ScratchFolder scratch("archive-cut");
    // Thirty images make the index, which has an entry for each of them, longer than a single
    // image file. The size limit below depends on that.
    const auto source = WriteStudy(scratch.Native("source"), "1.2.3", {30});
    const auto study = source->GetPatients().at(0)->GetStudies().at(0);
    const String folder(scratch.Native("Archive").string());
    const String index = study->Archive(folder, "A1", "Name");
    ASSERT_FALSE(index.empty());
    const auto indexSize = fs::file_size(scratch.Native("Archive/" + index));
    // This study is not anonymised, so its key is the hash of the source UID and the study folder
    // bears that UID.
    const auto imageSize = fs::file_size(scratch.Native("Archive/" + Sha1Hex("1.2.3") + "/1.2.3/1/1.dcm"));
    // The limit applies to each file separately and is set 100 bytes above the image size. This
    // margin lets an image file of that size be written in full, while the index exceeds the limit
    // by more than 100 bytes.
    ASSERT_GT(indexSize, imageSize + 200);
    const pid_t child = fork();
    if (child == 0) {
        // By default this signal would kill the child at the first write beyond the limit.
        // Ignored, it lets the write fail with an error, so that Archive can return and give its
        // answer.
        std::signal(SIGXFSZ, SIG_IGN);
        const rlim_t limit = rlim_t(imageSize + 100);
        const rlimit bound{limit, limit};
        setrlimit(RLIMIT_FSIZE, &bound);
        // Leaves without running destructors or exit handlers, so the child neither cleans up the
        // scratch folder the parent still needs nor finishes the test run a second time. Status 0
        // means that Archive returned an empty name.
        _exit(study->Archive(folder, "A1", "Name").empty() ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the cut save was reported as done";
    // A complete second save could give the same size, so this check counts only together with the
    // exit status above.
    EXPECT_EQ(fs::file_size(scratch.Native("Archive/" + index)), indexSize);
    const auto reread = importtest::NewDirectory();
    ASSERT_TRUE(reread->LoadArchiveIndex(folder, folder + "\\" + index));
    EXPECT_EQ(reread->GetPatients().at(0)->GetStudies().at(0)->GetSeries().at(0)->GetImageCount(), 30u);
}

}  // namespace
