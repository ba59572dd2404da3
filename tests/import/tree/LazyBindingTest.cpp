// Images bound to a path read their file when first used; images filed from
// a parsed data set keep long values on disk until asked for.
#include <gtest/gtest.h>

#include <filesystem>

#include "import/dicom/ImageRecord.h"
#include "import/support/DicomFixtures.h"

using namespace importtest;

namespace {

// Checks when an image reads its file and what it still answers once that file is gone. Two routes
// are compared: SetFile stores a path that the first GetRecord resolves for good, whether or not
// the file was there, while images filed through FiledDirectory fetch their longer values and
// pixels from disk on demand. The tests copy and remove files in a ScratchFolder between calls, so
// the order of the steps is part of what they check. The last two turn to a series, which answers
// tag queries from its first image.
TEST(LazyBinding, SetFileReadsTheWholeFileOnFirstUse) {
    ScratchFolder scratch("lazy");
    fs::copy_file(FixtureRoot() / "ct/slice0004.dcm", scratch.Native("slice.dcm"));
    auto image = std::make_shared<ImportDicomImage>();
    image->SetFile(nullptr, scratch.Text("slice.dcm"));
    EXPECT_EQ(image->GetPath(), scratch.Text("slice.dcm"));
    // The file's location is -10, as seen further down; until the record and geometry have been
    // read, the getter answers 0.
    EXPECT_EQ(image->GetSliceLocation(), 0.0f);

    const auto record = image->GetRecord();
    ASSERT_TRUE(record && record->HasDataset());
    // The path is given up once the record exists, so an empty path does not mean that the image
    // was never bound.
    EXPECT_EQ(image->GetPath(), "");
    // Read in full: the file may go, pixels included.
    fs::remove(scratch.Native("slice.dcm"));
    EXPECT_EQ(image->GetTagString(DicomTags::InstanceNumber), "5");
    EXPECT_TRUE(image->ReadGeometry());
    EXPECT_EQ(image->GetSliceLocation(), -10.0f);
    EXPECT_TRUE(image->LoadImage());
    EXPECT_EQ(image->GetRecord(), record);
}

TEST(LazyBinding, MissingFileGivesAnEmptyRecordForGood) {
    ScratchFolder scratch("missing");
    auto image = std::make_shared<ImportDicomImage>();
    image->SetFile(nullptr, scratch.Text("later.dcm"));
    const auto record = image->GetRecord();
    ASSERT_TRUE(record);
    // A failed read still gives a record, but one without a data set. Callers have to check both,
    // since an image that was never bound gives a null record instead.
    EXPECT_FALSE(record->HasDataset());
    // The file appearing later changes nothing: the image never tries again.
    fs::copy_file(FixtureRoot() / "ct/slice0000.dcm", scratch.Native("later.dcm"));
    EXPECT_EQ(image->GetRecord(), record);
    EXPECT_EQ(image->GetTagString(DicomTags::SOPInstanceUID), "");
    EXPECT_FALSE(image->ReadGeometry());
    EXPECT_FALSE(image->LoadImage());
    EXPECT_FALSE(image->UsePicture([](DicomImage&, ImageRecord&) {}));
    EXPECT_FALSE(image->SaveAs(scratch.Text("copy.dcm")));
}

TEST(LazyBinding, UnboundImageHasNoRecord) {
    auto image = std::make_shared<ImportDicomImage>();
    EXPECT_FALSE(image->GetRecord());
    EXPECT_EQ(image->GetTagString(DicomTags::PatientID), "");
    EXPECT_FALSE(image->ReadGeometry());
    EXPECT_FALSE(image->SaveAs("nowhere.dcm"));
}

TEST(LazyBinding, FileDeletedAfterFilingGivesEmptyValuesAndNoPicture) {
    ScratchFolder scratch("deleted");
    fs::copy_file(FixtureRoot() / "ct/slice0000.dcm", scratch.Native("kept.dcm"));
    fs::copy_file(FixtureRoot() / "ct/slice0001.dcm", scratch.Native("gone.dcm"));
    // The order of this list fixes the indices used below: "kept" becomes image 0 and "gone" image
    // 1.
    const DicomDirectory::Pointer directory = FiledDirectory({scratch.Text("kept.dcm"), scratch.Text("gone.dcm")});
    const ImportDicomSeries::Pointer series = OnlySeries(*directory);
    // Has to come after filing and before the first request for a value left on disk, or that
    // value might already be in memory.
    fs::remove(scratch.Native("gone.dcm"));

    // Filing read the short values and the UIDs it files by; the rest of a
    // file stays on disk until asked for.
    const ImportDicomImage::Pointer gone = series->GetImage(1);
    EXPECT_EQ(gone->GetTagString(DicomTags::InstanceNumber), "2");
    EXPECT_EQ(gone->GetTagString(DicomTag{0x0008, 0x0016}), "");
    EXPECT_FALSE(gone->LoadImage());
    EXPECT_FALSE(gone->UsePicture([](DicomImage&, ImageRecord&) {}));
    // Geometry needs nothing but short values, which filing has already read, so it works without
    // the file.
    EXPECT_TRUE(gone->ReadGeometry());

    const ImportDicomImage::Pointer kept = series->GetImage(0);
    // The same tag that came back empty above; here the file is still in place, which shows that
    // the value is fetched on request.
    EXPECT_EQ(kept->GetTagString(DicomTag{0x0008, 0x0016}), "1.2.840.10008.5.1.4.1.1.2");
    EXPECT_TRUE(kept->LoadImage());
}

TEST(LazyBinding, SeriesTagKeepsTheFirstImagesValueAfterSorting) {
    std::vector<String> files = FixtureFiles("ct");
    // Filing in reverse makes sure that sorting puts another image in front; otherwise the
    // inequality below could not hold.
    std::reverse(files.begin(), files.end());
    const DicomDirectory::Pointer directory = FiledDirectory(files);
    const ImportDicomSeries::Pointer series = OnlySeries(*directory);
    const String first = series->GetImage(0)->GetTagString(DicomTags::SOPInstanceUID);
    // Asked before the sort on purpose: the series answers from the image that is first now and
    // must repeat that answer when another one leads.
    EXPECT_EQ(series->GetTag(DicomTags::SOPInstanceUID), first);

    series->SortImages();
    EXPECT_NE(series->GetImage(0)->GetTagString(DicomTags::SOPInstanceUID), first);
    EXPECT_EQ(series->GetTag(DicomTags::SOPInstanceUID), first);
    EXPECT_EQ(series->GetImage(0)->GetInstanceNumber(), 1);
}

TEST(LazyBinding, SeriesWithoutImagesAnswersEmptyAndKeepsNothing) {
    auto series = std::make_shared<ImportDicomSeries>();
    // An empty answer must not be remembered. If it were, the same query after AddImage would
    // still give "" instead of "CT".
    EXPECT_EQ(series->GetTag(DicomTags::Modality), "");
    auto image = std::make_shared<ImportDicomImage>();
    image->SetFile(series, Fixture("ct/slice0000.dcm"));
    series->AddImage(image);
    EXPECT_EQ(series->GetTag(DicomTags::Modality), "CT");
}

}  // namespace
