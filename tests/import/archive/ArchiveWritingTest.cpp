// Archiving a study: the folders and files, the index document as Python's
// XML reader sees it, and what dcmdump shows of the written files.
#include <gtest/gtest.h>

#include <dcmtk/dcmdata/dcdatset.h>

#include <set>
#include <sstream>

#include "ArchiveFiles.h"
#include "import/dicom/ImageRecord.h"
#include "import/tree/DicomDirectory.h"

namespace {

using namespace archivetest;
using importtest::CommandOutput;
using importtest::ScratchFolder;

// Has the system's sha1sum compute the digest, so the expected key does not depend on the
// program's own hash function. The text goes into single quotes in a shell command, so it must not
// contain one itself.
std::string Sha1Upper(const std::string& text) {
    // printf with %s adds no line end; echo would add one, and the digest would be that of a
    // different text.
    std::string digest = CommandOutput("printf %s '" + text + "' | sha1sum");
    // sha1sum prints the file name after the digest, so only the 40 hexadecimal digits are kept.
    // They are then turned to upper case, the form the archive's keys have.
    digest = digest.substr(0, 40);
    for (char& c : digest) c = char(std::toupper(static_cast<unsigned char>(c)));
    return digest;
}

// Gives null unless there is exactly one patient with exactly one study, so a source that was read
// wrongly does not pass for a sound one.
ImportDicomStudy::Pointer OnlyStudy(const DicomDirectory& directory) {
    const auto patients = directory.GetPatients();
    return patients.size() == 1 && patients[0]->GetStudyCount() == 1 ? patients[0]->GetStudies()[0] : nullptr;
}

// The one study folder below the key: named after the study's new UID.
std::string StudyFolder(const fs::path& archive, const std::string& key) {
    // Only folders are collected; files beside them do not count. The result is empty when there
    // is no folder or more than one. The key's folder is checked before the loop, because
    // iterating over a missing folder would throw.
    std::vector<std::string> names;
    if (fs::is_directory(archive / key))
        for (const fs::directory_entry& entry : fs::directory_iterator(archive / key))
            if (entry.is_directory()) names.push_back(entry.path().filename().string());
    return names.size() == 1 ? names[0] : std::string();
}

// The key of an index document's name: its folder below the archive.
std::string KeyOf(const String& index) {
    // Cuts off the last four characters without looking at them, so "AB.xml" gives "AB". A name of
    // four characters or fewer, including the empty one from a failed archiving, gives an empty
    // key.
    const std::string name = index;
    return name.size() > 4 ? name.substr(0, name.size() - 4) : std::string();
}

// The order matters: Anonymise gives the study its new UID, and Archive then derives the key and
// the folder from it. Both calls get the same ID and description. Without a single study the
// result is empty, just as when the archiving fails.
String AnonymiseAndArchive(const DicomDirectory& directory, const fs::path& archive) {
    const ImportDicomStudy::Pointer study = OnlyStudy(directory);
    if (!study) return {};
    study->Anonymise("ANON7", "Left Occipital");
    return study->Archive(String(archive.string()), "ANON7", "Left Occipital");
}

TEST(ArchiveWriting, GivesOneFilePerImageBelowTheKeyAndTheNewUid) {
    ScratchFolder scratch("archive-layout");
    const auto directory = WriteStudy(scratch.Native("source"), "1.2.3", {3, 2}, true);
    const fs::path archive = scratch.Native("Archive");
    const std::string key = KeyOf(AnonymiseAndArchive(*directory, archive));

    const std::string uid = StudyFolder(archive, key);
    // Searching backwards from position 0 can match only at the start, so this tests for a prefix.
    // UIDs below 2.25 are those DICOM lets be derived from a UUID.
    EXPECT_EQ(uid.rfind("2.25.", 0), 0u) << "the study's new UID names its folder, not the original: " << uid;
    // Whoever holds the source study cannot find its archive by its UID.
    EXPECT_EQ(key, Sha1Upper(uid)) << "the key comes from the new UID";
    EXPECT_NE(key, Sha1Upper("1.2.3"));
    // Series and images are numbered from 1 within their parent, so none of their source UIDs
    // appears in a path.
    const std::set<std::string> expected = {key + ".xml",
                                            key,
                                            key + "/" + uid,
                                            key + "/" + uid + "/1",
                                            key + "/" + uid + "/1/1.dcm",
                                            key + "/" + uid + "/1/2.dcm",
                                            key + "/" + uid + "/1/3.dcm",
                                            key + "/" + uid + "/2",
                                            key + "/" + uid + "/2/1.dcm",
                                            key + "/" + uid + "/2/2.dcm"};
    // The sets are compared as wholes, so a stray file, such as a leftover temporary one, fails
    // the test just as a missing one does.
    EXPECT_EQ(Listing(archive), expected);
}

TEST(ArchiveWriting, IndexHasTheElementsInOrderWithTheirValues) {
    ScratchFolder scratch("archive-index");
    const auto directory = WriteStudy(scratch.Native("source"), "1.2.3", {3, 2});
    const fs::path archive = scratch.Native("Archive");
    const String index = AnonymiseAndArchive(*directory, archive);
    ASSERT_FALSE(index.empty());
    // Prints one line per element, indented by its depth, with the attributes in document order.
    // ArchiveDate differs from run to run, so it is left out there; the last line reports only
    // whether it has the form of a date and time.
    const std::string script =
        "import sys, xml.etree.ElementTree as E\n"
        "def show(e, depth):\n"
        "    print(' ' * depth + e.tag + ' ' + ' '.join(k + '=' + v for k, v in e.attrib.items()"
        " if k != 'ArchiveDate'))\n"
        "    for c in e: show(c, depth + 1)\n"
        "root = E.parse(sys.argv[1]).getroot()\n"
        "show(root, 0)\n"
        "import re; print(bool(re.fullmatch(r'\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d', root.get('ArchiveDate'))))\n";
    const fs::path scriptPath = scratch.Native("show.py");
    { std::ofstream(scriptPath) << script; }
    const std::string shown = CommandOutput("python3 " + scriptPath.string() + " " + (archive / std::string(index)).string());
    const std::string key = KeyOf(index);
    EXPECT_NE(key, Sha1Upper("1.2.3"));
    const std::string uid = StudyFolder(archive, key);
    // Ends the test if the folder was not found, because the expected text below is built with
    // this name.
    ASSERT_EQ(uid.rfind("2.25.", 0), 0u) << uid;
    // Only the given ID and description identify the study; its texts from
    // the source (sex, age, date, description) stay out of the index.
    std::ostringstream expected;
    // The empty values are deliberate: an attribute without a value still has to be present, so
    // "PatientSex=" is followed directly by the space before the next one.
    expected << "Patient PatientUID=" << key << " PatientID=ANON7 PatientName=Left Occipital PatientSex= "
             << "PatientAge=\n"
             << " Study StudyInstanceUID=" << uid << " StudyDate= StudyTime= StudyDescription= StudyID= "
             << "AccessionNumber=\n";
    for (int s = 1; s <= 2; ++s) {
        expected << "  Series SeriesInstanceUID=" << s << " SeriesNumber=" << s
                 << " SeriesDate= SeriesTime= Modality=CT SeriesDescription= PatientPosition=\n";
        // Follows the source study, which has three images in its first series and two in its
        // second.
        for (int i = 1; i <= (s == 1 ? 3 : 2); ++i)
            expected << "   Image SOPInstanceUID=" << i << " Filename=" << key << "\\" << uid << "\\" << s << "\\"
                     << i << ".dcm\n";
    }
    expected << "True\n";
    // Comparing the whole text also catches additional elements or attributes and a changed order,
    // which single searches would miss.
    EXPECT_EQ(shown, expected.str());
    // No declaration: the document starts with its root element.
    std::ifstream in(archive / std::string(index));
    // Read as raw text, because the XML parser accepts a declaration without showing it in the
    // tree.
    std::string first;
    std::getline(in, first);
    EXPECT_EQ(first.rfind("<Patient ", 0), 0u) << first;
}

TEST(ArchiveWriting, DeletesIdentifyingElementsReplacesReferencesAndKeepsPixels) {
    ScratchFolder scratch("archive-anonymous");
    const auto directory = WriteStudy(scratch.Native("source"), "1.2.3", {3, 2}, true);
    const fs::path archive = scratch.Native("Archive");
    const std::string key = KeyOf(AnonymiseAndArchive(*directory, archive));
    ASSERT_FALSE(key.empty());
    const fs::path written = archive / key / StudyFolder(archive, key) / "1" / "1.dcm";
    // The tags are recognised by their indentation in this output: an element of the dataset
    // itself starts in the first column, and one inside a sequence item is set in by four spaces.
    const std::string dump = CommandOutput("dcmdump -q " + written.string());
    std::istringstream lines(dump);
    std::string line;
    std::set<std::string> topLevel;
    std::string nestedName, nestedId, referenced;
    while (std::getline(lines, line)) {
        // Takes the nine characters after the bracket, so "(0010,0010)" is stored as "0010,0010".
        // The length check keeps short lines out.
        if (line.size() > 11 && line[0] == '(') topLevel.insert(line.substr(1, 9));
        if (line.rfind("    (0010,0010)", 0) == 0) nestedName = line;
        if (line.rfind("    (0010,0020)", 0) == 0) nestedId = line;
        if (line.rfind("    (0010,0030)", 0) == 0) ADD_FAILURE() << "nested birth date kept: " << line;
        // Only the last match is kept, and the text stays empty if there is none.
        if (line.rfind("    (0008,1155)", 0) == 0) referenced = line;
    }
    // Each element on the list must either be gone from the top level or be one of the few named
    // here, which must still be there. A new entry in the list that is replaced or emptied instead
    // of deleted has to be added to the condition as well.
    for (const DcmTagKey& tag : IdentifyingElements()) {
        char text[16];
        // Four digits, a comma and four digits need ten characters with the terminating zero. The
        // hexadecimal digits are in lower case, as dcmdump prints them; otherwise the lookup would
        // miss tags containing letters.
        std::snprintf(text, sizeof text, "%04x,%04x", tag.getGroup(), tag.getElement());
        // Replaced (the ID, the name, a UID), or emptied where the modules
        // require the element.
        const bool kept = tag == DCM_PatientName || tag == DCM_PatientID || tag == DCM_PatientBirthDate ||
                          tag == DCM_ReferringPhysicianName || tag == DCM_ReferencedSOPInstanceUID ||
                          tag == DCM_InstanceCreatorUID;
        EXPECT_EQ(topLevel.count(text), kept ? 1u : 0u) << text;
    }
    // dcmdump puts text values in square brackets, so the search finds this exact value and not a
    // longer UID that begins with it.
    EXPECT_EQ(dump.find("[1.2.3.4]"), std::string::npos) << "every source value is gone or replaced: " << dump;
    EXPECT_NE(dump.find("(0010,0010) PN [Left Occipital]"), std::string::npos) << dump;
    EXPECT_NE(dump.find("(0010,0020) LO [ANON7]"), std::string::npos) << dump;
    // The birth date is emptied, not removed: the element must still be listed, without a value.
    EXPECT_NE(dump.find("(0010,0030) DA (no value available)"), std::string::npos) << dump;
    EXPECT_EQ(dump.find("Kept Hospital"), std::string::npos) << "Institution Name goes: " << dump;
    EXPECT_EQ(dump.find("(0008,1120)"), std::string::npos) << "the Referenced Patient Sequence goes";
    // These two lie inside a sequence item, so their absence follows from the removal of the whole
    // sequence.
    EXPECT_TRUE(nestedName.empty()) << nestedName;
    EXPECT_TRUE(nestedId.empty()) << nestedId;
    EXPECT_EQ(referenced.find("[1.2.3.4.5.6]"), std::string::npos) << dump;
    // The check before this one would also pass if no reference had been found at all; this one
    // requires that it is there and has been replaced.
    EXPECT_NE(referenced.find("[2.25."), std::string::npos) << "the reference has the new UID: " << dump;
    // DICOM's Patient Identity Removed element must say YES.
    EXPECT_NE(dump.find("(0012,0062) CS [YES]"), std::string::npos) << dump;

    // Pixels as the source wrote them.
    ImageRecord record(String(written.string()));
    // The pixel pointer refers to memory owned by the dataset, so the values are copied and
    // compared inside the callback. A failing ASSERT in here leaves only the lambda, not the test.
    record.Use([](DcmDataset* data) {
        ASSERT_NE(data, nullptr);
        const Uint16* values = nullptr;
        unsigned long count = 0;
        ASSERT_TRUE(data->findAndGetUint16Array(DCM_PixelData, values, &count).good());
        EXPECT_EQ(std::vector<std::uint16_t>(values, values + count), Pixels(1));
    });
}

// Anonymising replaces an existing Patient ID but must not add one to a file that had none. The
// index still carries the given ID, which comes from the call and not from the file.
TEST(ArchiveWriting, FileWithoutPatientIdStillHasNone) {
    ScratchFolder scratch("archive-no-id");
    const auto directory = WriteStudy(scratch.Native("source"), "1.2.3", {1}, false, false);
    const fs::path archive = scratch.Native("Archive");
    const String index = AnonymiseAndArchive(*directory, archive);
    ASSERT_FALSE(index.empty());
    const std::string key = KeyOf(index);
    const std::string dump = CommandOutput("dcmdump -q " + (archive / key / StudyFolder(archive, key) / "1" / "1.dcm").string());
    EXPECT_EQ(dump.find("(0010,0020)"), std::string::npos) << dump;
    std::ifstream in(archive / std::string(index));
    // The extra brackets around the first iterator keep this line from being parsed as the
    // declaration of a function.
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("PatientID=\"ANON7\""), std::string::npos) << text;
}

}  // namespace
