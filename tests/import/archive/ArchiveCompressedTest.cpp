// Archiving compressed sources: the CT's JPEG-lossless, JPEG-LS and RLE
// copies, archived as filed or after a preview decoded their pictures, are
// written in their own transfer syntax (nothing re-encoded, no decoded copy
// left in the data set) and decode with DCMTK's own decompressor to the
// pixels the source decodes to.
#include <gtest/gtest.h>

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdatset.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmdata/dcxfer.h>

#include <filesystem>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "import/preview/ImagesView.h"
#include "import/preview/PreviewSupport.h"
#include "import/tree/ImportDicomSeries.h"
#include "import/tree/ImportDicomStudy.h"
#include "support/GLTestWindow.h"

namespace {

namespace fs = std::filesystem;
using importtest::CommandOutput;
using importtest::ScratchFolder;

struct CompressedCase {
    const char* name;
    const char* folder;
    const char* decoder;  // DCMTK's tool that decompresses the folder's files
    bool previewed;       // every image shown in a preview before archiving
};

void PrintTo(const CompressedCase& c, std::ostream* out) { *out << c.name; }

constexpr CompressedCase CompressedCases[] = {
    {"JpegLossless", "ct-jpeg-lossless", "dcmdjpeg", false},
    {"JpegLosslessPreviewed", "ct-jpeg-lossless", "dcmdjpeg", true},
    {"JpegLs", "ct-jpegls", "dcmdjpls", false},
    {"JpegLsPreviewed", "ct-jpegls", "dcmdjpls", true},
    {"Rle", "ct-rle", "dcmdrle", false},
    {"RlePreviewed", "ct-rle", "dcmdrle", true},
};

struct FileFacts {
    E_TransferSyntax syntax = EXS_Unknown;
    std::string sopInstance;
};

FileFacts ReadFacts(const std::string& path) {
    DcmFileFormat file;
    FileFacts facts;
    if (file.loadFile(path.c_str()).bad()) return facts;
    facts.syntax = file.getDataset()->getOriginalXfer();
    // The archive gives every UID a new value: an image is found again by
    // its instance number.
    OFString number;
    file.getDataset()->findAndGetOFString(DCM_InstanceNumber, number);
    facts.sopInstance = number.c_str();
    return facts;
}

// The pixel data of the file after the decompressor has made it native.
std::vector<std::uint16_t> DecodedPixels(const std::string& decoder, const std::string& path,
                                         const ScratchFolder& scratch, const std::string& name) {
    const std::string out = scratch.Native(name).string();
    const std::string printed = CommandOutput(decoder + " '" + path + "' '" + out + "' 2>&1");
    DcmFileFormat file;
    const OFCondition loaded = file.loadFile(out.c_str());
    EXPECT_TRUE(loaded.good()) << decoder << " " << path << ": " << printed;
    if (loaded.bad()) return {};
    const Uint16* values = nullptr;
    unsigned long count = 0;
    if (file.getDataset()->findAndGetUint16Array(DCM_PixelData, values, &count).bad()) return {};
    return std::vector<std::uint16_t>(values, values + count);
}

class ArchiveCompressedSource : public testing::TestWithParam<CompressedCase> {};

}  // namespace

TEST_P(ArchiveCompressedSource, IsWrittenAsFiledAndDecodesToTheSourcesPixels) {
    const CompressedCase& c = GetParam();
    ScratchFolder scratch(std::string("archive-compressed-") + c.name);
    const previewtest::FiledSeries filed = previewtest::FileSeries(c.folder);
    ASSERT_TRUE(filed.series);
    const std::size_t count = filed.series->GetImageCount();
    ASSERT_EQ(count, 12u);

    // The source files by SOP Instance UID, with their transfer syntax.
    std::map<std::string, std::pair<std::string, E_TransferSyntax>> sources;
    for (const String& file : importtest::FixtureFiles(c.folder)) {
        const FileFacts facts = ReadFacts(file);
        ASSERT_NE(facts.syntax, EXS_Unknown) << file;
        ASSERT_FALSE(DcmXfer(facts.syntax).isNotEncapsulated()) << "the fixture is compressed: " << file;
        sources[facts.sopInstance] = {std::string(file), facts.syntax};
    }

    std::shared_ptr<ImagesView> view;
    if (c.previewed) {
        testsupport::TestWindow();
        view = std::make_shared<ImagesView>("ArchivePreview", 0, 0, 64, 64, false);
        for (std::size_t index = 0; index < count; ++index) {
            filed.series->SetCurrentImageIndex(index);
            view->SetSeries(filed.series);
            view->RenderImage();
            ASSERT_TRUE(view->HasTexture()) << "image " << index << " previewed";
        }
    }

    const ImportDicomStudy::Pointer study = filed.series->GetStudy();
    ASSERT_TRUE(study);
    study->Anonymise("ANON7", "Left Occipital");
    const fs::path archive = scratch.Native("Archive");
    const String index = study->Archive(String(archive.string()), "ANON7", "Left Occipital");
    ASSERT_FALSE(index.empty());

    std::size_t compared = 0;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(archive)) {
        if (entry.path().extension() != ".dcm") continue;
        const std::string written = entry.path().string();
        const FileFacts facts = ReadFacts(written);
        const auto source = sources.find(facts.sopInstance);
        ASSERT_NE(source, sources.end()) << written;
        EXPECT_EQ(facts.syntax, source->second.second) << written << " keeps the source's transfer syntax";
        const std::string tag = std::to_string(++compared);
        const std::vector<std::uint16_t> expected =
            DecodedPixels(c.decoder, source->second.first, scratch, "source-" + tag + ".dcm");
        ASSERT_EQ(expected.size(), 32u * 32u) << source->second.first;
        EXPECT_EQ(DecodedPixels(c.decoder, written, scratch, "archived-" + tag + ".dcm"), expected) << written;
    }
    EXPECT_EQ(compared, count);
}

INSTANTIATE_TEST_SUITE_P(Sources, ArchiveCompressedSource, testing::ValuesIn(CompressedCases),
                         [](const testing::TestParamInfo<CompressedCase>& info) { return info.param.name; });
