#pragma once
// The generated DICOM test files (tests/tools/dicom_fixtures.py, run by CTest
// before the import tests), data sets made in memory for the geometry cases,
// and a scratch folder for files the tests write.
#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdatset.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "foundation/text/String.h"
#include "import/dicom/DicomTag.h"
#include "import/scan/DicomFileFiling.h"
#include "import/tree/DicomDirectory.h"

namespace importtest {

namespace fs = std::filesystem;

inline fs::path FixtureRoot() { return fs::path(VELKORA_DICOM_FIXTURES_DIR); }

// A generated file or folder as a path text.
inline String Fixture(const std::string& relative) { return String((FixtureRoot() / relative).string()); }

// The files of a generated folder, sorted by name, hidden ones left out.
inline std::vector<String> FixtureFiles(const std::string& folder) {
    std::vector<String> files;
    for (const fs::directory_entry& entry : fs::directory_iterator(FixtureRoot() / folder))
        if (entry.is_regular_file() && entry.path().filename().string()[0] != '.')
            files.push_back(String(entry.path().string()));
    std::sort(files.begin(), files.end());
    return files;
}

inline DicomDirectory::Pointer NewDirectory() { return std::make_shared<DicomDirectory>(); }

// A directory with the files filed in the order given; every file must file.
inline DicomDirectory::Pointer FiledDirectory(const std::vector<String>& files) {
    DicomDirectory::Pointer directory = NewDirectory();
    for (const String& file : files) EXPECT_TRUE(FileDicomPath(*directory, file)) << file;
    return directory;
}

// The only series of a directory holding one patient with one study.
inline ImportDicomSeries::Pointer OnlySeries(const DicomDirectory& directory) {
    const auto patients = directory.GetPatients();
    if (patients.size() != 1 || patients[0]->GetStudyCount() != 1) return nullptr;
    const auto series = patients[0]->GetStudies()[0]->GetSeries();
    return series.size() == 1 ? series[0] : nullptr;
}

// An in-memory data set with these values (DCMTK puts the texts, so
// multi-valued elements take backslashes).
inline std::shared_ptr<DcmDataset> MakeDataset(std::initializer_list<std::pair<DicomTag, const char*>> values) {
    auto dataset = std::make_shared<DcmDataset>();
    for (const auto& [tag, text] : values) {
        const OFCondition status = dataset->putAndInsertString(DcmTag(tag.group, tag.element), text);
        EXPECT_TRUE(status.good()) << status.text();
    }
    return dataset;
}

// No patient, study, series or image is alive in any tree of the process.
inline void ExpectNoRecordsLeft() {
    const DicomRecordCounts counts = GetDicomRecordCounts();
    EXPECT_EQ(counts.patients, 0);
    EXPECT_EQ(counts.studies, 0);
    EXPECT_EQ(counts.series, 0);
    EXPECT_EQ(counts.images, 0);
}

// A fresh folder below the test's working directory, removed afterwards.
class ScratchFolder {
public:
    explicit ScratchFolder(const std::string& name)
        : path_(fs::absolute("scratch-" + name + "-" + std::to_string(getpid()))) {
        fs::remove_all(path_);
        fs::create_directories(path_);
    }
    ~ScratchFolder() {
        std::error_code error;
        fs::remove_all(path_, error);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    fs::path Native(const std::string& relative) const { return path_ / relative; }
    String Text(const std::string& relative) const { return String(Native(relative).string()); }

private:
    fs::path path_;
};

// What a command printed on its standard output.
inline std::string CommandOutput(const std::string& command) {
    std::string output;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        std::size_t read = 0;
        while ((read = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, read);
        pclose(pipe);
    }
    return output;
}

}  // namespace importtest
