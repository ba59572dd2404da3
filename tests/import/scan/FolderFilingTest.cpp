// Filing a folder: files are parsed ahead on several threads, yet the tree
// comes out as filing them one by one in listing order would make it: nodes
// in order of first appearance, each holding the values of its first file,
// images in listing order.
#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "foundation/files/DirectoryTree.h"
#include "import/scan/DicomFileFiling.h"
#include "import/support/DicomFixtures.h"
#include "support/LogCapture.h"

using namespace importtest;

namespace {

const std::string Root = "1.2.826.0.1.3680043.10.1447.77.";
constexpr int Files = 150;
constexpr int Patients = 3;

// Which patient file `index` belongs to: mixed, so that every patient's
// files are spread over the listing.
int PatientOf(int index) { return (index * 7 + index / 5) % Patients; }

String Description(int index) { return String("file " + std::to_string(index)); }

// Copies of one fixture slice, each its own instance with its own series
// description, spread over three patients with a study and a series each.
void WriteFolder(const ScratchFolder& folder) {
    for (int index = 0; index < Files; ++index) {
        DcmFileFormat file;
        ASSERT_TRUE(file.loadFile(std::string(Fixture("ct/slice0000.dcm")).c_str()).good());
        DcmDataset& data = *file.getDataset();
        const int patient = PatientOf(index);
        const std::string patientRoot = Root + std::to_string(patient);
        data.putAndInsertString(DCM_PatientName, ("PATIENT^" + std::to_string(patient)).c_str());
        data.putAndInsertString(DCM_StudyInstanceUID, (patientRoot + ".1").c_str());
        data.putAndInsertString(DCM_SeriesInstanceUID, (patientRoot + ".1.1").c_str());
        data.putAndInsertString(DCM_SOPInstanceUID, (Root + "9." + std::to_string(index)).c_str());
        data.putAndInsertString(DCM_SeriesDescription, std::string(Description(index)).c_str());
        data.putAndInsertString(DCM_InstanceNumber, std::to_string(index).c_str());
        const std::string name = "f" + std::to_string(index) + ".dcm";
        ASSERT_TRUE(file.saveFile(folder.Native(name).c_str(), EXS_LittleEndianExplicit).good()) << name;
    }
}

int IndexOfPath(const String& path) {
    const std::string text(path);
    const std::size_t start = text.rfind("\\f") + 2;
    return std::stoi(text.substr(start, text.size() - start - 4));
}

}  // namespace

TEST(FolderFiling, GivesTheTreeOfFilingOneByOneInListingOrder) {
    const ScratchFolder folder("folder-filing");
    WriteFolder(folder);
    const String root = folder.Text("") + "\\";

    std::vector<int> listing;
    ForEachFileInFolder(root, false, [&](const String& path) { listing.push_back(IndexOfPath(path)); });
    ASSERT_EQ(listing.size(), std::size_t(Files));
    std::vector<int> firstPatients;
    std::map<int, std::vector<int>> filesOfPatient;
    for (const int index : listing) {
        const int patient = PatientOf(index);
        if (filesOfPatient[patient].empty()) firstPatients.push_back(patient);
        filesOfPatient[patient].push_back(index);
    }

    const DicomDirectory::Pointer directory = NewDirectory();
    ASSERT_EQ(FileDicomFolder(*directory, root, false), std::size_t(Files));

    const auto patients = directory->GetPatients();
    ASSERT_EQ(patients.size(), std::size_t(Patients));
    for (int order = 0; order < Patients; ++order) {
        const int patient = firstPatients[order];
        EXPECT_EQ(patients[order]->GetTag(DicomTags::PatientName), String("PATIENT^" + std::to_string(patient)))
            << "patient in place " << order;
        const auto studies = patients[order]->GetStudies();
        ASSERT_EQ(studies.size(), 1u);
        const auto series = studies[0]->GetSeries();
        ASSERT_EQ(series.size(), 1u);
        const std::vector<int>& files = filesOfPatient[patient];
        EXPECT_EQ(series[0]->GetTag(DicomTags::SeriesDescription), Description(files.front()));
        std::vector<int> filed;
        for (const auto& image : series[0]->GetImages()) filed.push_back(IndexOfPath(image->GetPath()));
        EXPECT_EQ(filed, files) << "patient " << patient;
    }
}

// A file whose SOP, Study or Series Instance UID is no UID (a path, a NUL
// inside, letters) is skipped with a line naming it and the UID; the other
// files of the folder are filed, and so are UIDs padded at their end.
TEST(FolderFiling, FilesWhoseInstanceUidsAreNoUidsAreSkippedWithALogLine) {
    struct UidCase {
        const char* name;
        DcmTagKey tag;
        OFString value;
        const char* uid;  // nullptr: filed
    };
    const UidCase cases[] = {
        {"climbing", DCM_SOPInstanceUID, "../../x", "SOP Instance UID"},
        {"absolute", DCM_StudyInstanceUID, "/etc/passwd", "Study Instance UID"},
        {"nul", DCM_SeriesInstanceUID, OFString("1.2.3\0/x", 8), "Series Instance UID"},
        {"letters", DCM_SOPInstanceUID, "1.2.abc", "SOP Instance UID"},
        {"padded", DCM_SOPInstanceUID, "1.2.3.4 ", nullptr},
        {"plain", DCM_SOPInstanceUID, (Root + "8.1").c_str(), nullptr},
    };
    const ScratchFolder folder("folder-filing-uids");
    for (const UidCase& c : cases) {
        DcmFileFormat file;
        ASSERT_TRUE(file.loadFile(std::string(Fixture("ct/slice0000.dcm")).c_str()).good());
        ASSERT_TRUE(file.getDataset()->putAndInsertOFStringArray(c.tag, c.value).good()) << c.name;
        ASSERT_TRUE(file.saveFile(folder.Native(std::string(c.name) + ".dcm").c_str(), EXS_LittleEndianExplicit).good());
    }
    const String root = folder.Text("") + "\\";
    testsupport::LogCapture log;
    const DicomDirectory::Pointer directory = NewDirectory();
    EXPECT_EQ(FileDicomFolder(*directory, root, false), 2u);
    const DicomDirectory::Pointer single = NewDirectory();
    for (const UidCase& c : cases) {
        const String path = root + c.name + ".dcm";
        EXPECT_EQ(FileDicomPath(*single, path), c.uid == nullptr) << c.name;
        if (c.uid)
            EXPECT_TRUE(log.HasMessage("Skipped " + path + ": its " + c.uid + " is no UID"))
                << c.name << ::testing::PrintToString(log.Messages());
    }
}
