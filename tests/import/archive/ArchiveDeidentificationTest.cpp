// The archive as the Basic Application Level Confidentiality Profile asks:
// a study written by pydicom with the patient's name or ID in every
// attribute of the profile that can hold text, private elements and
// references between its series, archived under a new ID and a description
// with a backslash; pydicom then finds no person name but the given one, no
// value holding the source's name or ID, no private element, no original
// UID, the files still linked to each other under their new UIDs, Patient
// Identity Removed "YES" and a Patient's Name of one value. The index names
// nothing of the source either.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "ArchiveFiles.h"
#include "support/PythonTool.h"

namespace {

namespace fs = std::filesystem;
using importtest::ScratchFolder;

std::vector<String> DicomFilesBelow(const fs::path& folder) {
    std::vector<String> files;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder))
        if (entry.is_regular_file() && entry.path().extension() == ".dcm") files.push_back(String(entry.path().string()));
    std::sort(files.begin(), files.end());
    return files;
}

}  // namespace

TEST(ArchiveDeidentification, AStudyFullOfIdentifiersKeepsOnlyTheGivenIdAndDescription) {
    ScratchFolder scratch("archive-deidentified");
    const fs::path source = scratch.Native("source");
    const testsupport::ToolRun written = testsupport::RunPythonTool("deidentification_check.py", "write '" + source.string() + "'");
    ASSERT_EQ(written.exitCode, 0) << written.output;
    const fs::path originals = scratch.Native("originals.txt");
    std::ofstream(originals) << written.output;

    const DicomDirectory::Pointer directory = importtest::FiledDirectory(DicomFilesBelow(source));
    const auto patients = directory->GetPatients();
    ASSERT_EQ(patients.size(), 1u);
    ASSERT_EQ(patients[0]->GetStudyCount(), 1u);
    const ImportDicomStudy::Pointer study = patients[0]->GetStudies()[0];
    const String description = "Left\\Lobe base";
    study->Anonymise("ANON7", description);
    const fs::path archive = scratch.Native("Archive");
    const String index = study->Archive(String(archive.string()), "ANON7", description);
    ASSERT_FALSE(index.empty());

    const testsupport::ToolRun checked = testsupport::RunPythonTool(
        "deidentification_check.py", "check '" + archive.string() + "' '" + originals.string() + "' '" + description + "' ANON7");
    EXPECT_EQ(checked.exitCode, 0);
    EXPECT_EQ(checked.output, "ok\n");

    std::ifstream in(archive / std::string(index));
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text.find("Doe"), std::string::npos) << text;
    EXPECT_EQ(text.find("SRC12345"), std::string::npos) << text;
    std::istringstream uids(written.output);
    for (std::string uid; uids >> uid;) EXPECT_EQ(text.find(uid), std::string::npos) << uid << " in " << text;
    EXPECT_NE(text.find("PatientID=\"ANON7\""), std::string::npos) << text;
}
