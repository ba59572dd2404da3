// Every test file Debian's pydicom ships, odd and broken ones among them, is
// filed or passed over without a crash, and every filed image answers.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "import/dicom/ImageRecord.h"
#include "import/support/DicomFixtures.h"

using namespace importtest;

namespace {

std::vector<String> PydicomFiles() {
    std::vector<String> files;
    std::ifstream list(FixtureRoot() / "pydicom-files.txt");
    for (std::string line; std::getline(list, line);)
        if (!line.empty()) files.push_back(String(line));
    return files;
}

TEST(PydicomFiles, AreFiledOrSkippedAndAnswerEveryQuestion) {
    const std::vector<String> files = PydicomFiles();
    ASSERT_GT(files.size(), 100u);
    std::size_t filed = 0, decoded = 0;
    for (const String& file : files) {
        SCOPED_TRACE(file);
        const DicomDirectory::Pointer directory = NewDirectory();
        if (!FileDicomPath(*directory, file)) continue;
        ++filed;
        const ImportDicomSeries::Pointer series = OnlySeries(*directory);
        ASSERT_TRUE(series);
        series->Classify();
        series->SortImages();
        series->IsMultiFrame();
        series->GetSeriesKey();
        const ImportDicomImage::Pointer image = series->GetImage(0);
        image->ReadGeometry();
        image->GetTagString(DicomTags::PixelSpacing);
        if (image->LoadImage()) ++decoded;
    }
    // Most of them are DICOM with a SOP Instance UID, and many decode.
    EXPECT_GT(filed, files.size() / 2);
    EXPECT_GT(decoded, filed / 3);
}

TEST(PydicomFiles, ReadInFullThroughLazyBinding) {
    std::size_t read = 0;
    for (const String& file : PydicomFiles()) {
        SCOPED_TRACE(file);
        auto image = std::make_shared<ImportDicomImage>();
        image->SetFile(nullptr, file);
        if (image->GetRecord()->HasDataset()) ++read;
        image->LoadImage();
    }
    EXPECT_GT(read, 100u);
}

}  // namespace
