// A record's reads and changes, and what its saved file holds as DCMTK's own
// dcmdump reads it back.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "import/dicom/ImageRecord.h"
#include "import/support/DicomFixtures.h"

using namespace importtest;

namespace {

// The data set's lines as dcmdump prints them, every value in full. Left out:
// the meta header (rewritten on every save), comments, and how sequences and
// items are delimited (DCMTK writes them with undefined length).
std::multiset<std::string> DumpedElements(const String& path) {
    // The quotes keep a path with spaces in one piece, and 2>&1 joins dcmdump's error lines to the
    // dump, so a complaint about the saved file shows up as an extra line in the comparison.
    std::istringstream dump(CommandOutput("dcmdump -q +L '" + path + "' 2>&1"));
    std::multiset<std::string> lines;
    for (std::string line; std::getline(dump, line);) {
        // The indentation is skipped only to find the tag. The line is stored with it, so an
        // element inside a sequence item stays distinct from the same element at the top level.
        const std::size_t start = line.find_first_not_of(' ');
        // The test for a blank line has to come first, because line[start] may not be read when
        // start is npos.
        if (start == std::string::npos || line[start] == '#' || line.compare(start, 6, "(0002,") == 0 ||
            line.compare(start, 6, "(fffe,") == 0)
            continue;
        // The cut drops the words on explicit or undefined length. In a line without them find
        // gives npos, and substr then keeps the whole line.
        lines.insert(line.substr(0, line.find("(Sequence with")));
    }
    return lines;
}

// set_difference needs both ranges sorted, which a multiset guarantees. It counts repeats: a line
// found twice in `from` and once in `in` is returned once. The result is sorted too, so lower tags
// come first.
std::vector<std::string> Missing(const std::multiset<std::string>& from, const std::multiset<std::string>& in) {
    std::vector<std::string> missing;
    std::set_difference(from.begin(), from.end(), in.begin(), in.end(), std::back_inserter(missing));
    return missing;
}

// Given position 0, rfind tries only the start of the text and does not search the rest.
bool StartsWith(const std::string& text, const std::string& start) { return text.rfind(start, 0) == 0; }

// Four changes are asked for, but only two may take effect. Replacing the patient name costs one
// old line and adds one new line, and removing the series UID costs a second, so two are gone and
// one is added. Creating (0008,0080) would make it two added.
TEST(ImageRecord, SaveAsAfterSetStringAndRemoveHoldsJustThoseChanges) {
    ScratchFolder scratch("save");
    const String source = Fixture("filing/save-as.dcm");
    const DicomDirectory::Pointer directory = FiledDirectory({source});
    const ImportDicomImage::Pointer image = OnlySeries(*directory)->GetImage(0);
    // Changes made through this record must reach the image's own SaveAs, so both have to work on
    // the same data set.
    const auto record = image->GetRecord();
    record->SetString(DicomTags::PatientName, "Changed^Name");
    record->SetString(DicomTag{0x0008, 0x0080}, "Not created");
    record->Remove(DicomTags::SeriesInstanceUID);
    record->Remove(DicomTag{0x0008, 0x0081});
    ASSERT_TRUE(image->SaveAs(scratch.Text("saved.dcm")));

    // The source is dumped after the save. Had the changes been written back into it, the two
    // dumps would agree and the counts below would fail.
    const std::multiset<std::string> before = DumpedElements(source);
    const std::multiset<std::string> after = DumpedElements(scratch.Text("saved.dcm"));
    // Guards against a dump that failed: two short error outputs could otherwise pass for data
    // sets.
    ASSERT_GT(before.size(), 20u);
    const std::vector<std::string> gone = Missing(before, after);
    const std::vector<std::string> added = Missing(after, before);
    // The counts are asserted, not just expected, because the lines below index into both vectors.
    ASSERT_EQ(gone.size(), 2u);
    ASSERT_EQ(added.size(), 1u);
    // Only the start is compared, since dcmdump adds the length and the element's name after the
    // value. No leading spaces also means that this is the top-level element.
    EXPECT_TRUE(StartsWith(gone[0], "(0010,0010) PN [Fixture^Patient]")) << gone[0];
    EXPECT_TRUE(StartsWith(gone[1], "(0020,000e) UI [1.2.826.0.1.3680043.10.1447.9.1]")) << gone[1];
    EXPECT_TRUE(StartsWith(added[0], "(0010,0010) PN [Changed^Name]")) << added[0];
    // Only the top-level element goes; the one inside the sequence item stays.
    EXPECT_TRUE(std::any_of(after.begin(), after.end(), [](const std::string& line) {
        // Searched for anywhere in the line, because an element inside an item is printed with an
        // indent.
        return line.find("(0020,000e) UI [1.2.826.0.1.3680043.10.1447.9.7]") != std::string::npos;
    }));
}

TEST(ImageRecord, SaveAsIntoAMissingFolderFails) {
    const DicomDirectory::Pointer directory = FiledDirectory({Fixture("filing/save-as.dcm")});
    EXPECT_FALSE(OnlySeries(*directory)->GetImage(0)->SaveAs("no-such-folder/x/saved.dcm"));
}

TEST(ImageRecord, ReadsNumbersByValueIndexAndIntegersOfAnyVr) {
    // The doubled backslash is a single one in the value, where DICOM uses it to separate values:
    // 0.5 and 0.8.
    const ImageRecord record(MakeDataset({{DicomTags::PixelSpacing, "0.5\\0.8"},
                                          {DicomTags::Rows, "512"},
                                          {DicomTags::InstanceNumber, "-7"},
                                          {DicomTags::SliceThickness, "thick"}}));
    EXPECT_EQ(record.GetNumber(DicomTags::PixelSpacing, 0), 0.5f);
    EXPECT_EQ(record.GetNumber(DicomTags::PixelSpacing, 1), 0.8f);
    // An index past the last value and a text that is no number both read as 0, so a caller can't
    // tell either from a stored zero.
    EXPECT_EQ(record.GetNumber(DicomTags::PixelSpacing, 2), 0.0f);
    EXPECT_EQ(record.GetNumber(DicomTags::SliceThickness, 0), 0.0f);
    EXPECT_EQ(record.GetUint16(DicomTags::Rows), 512);
    // GetLongInt reads Rows, which is stored in binary, as well as InstanceNumber, which is stored
    // as text with its sign.
    EXPECT_EQ(record.GetLongInt(DicomTags::Rows), 512);
    EXPECT_EQ(record.GetLongInt(DicomTags::InstanceNumber), -7);
    EXPECT_EQ(record.GetLongInt(DicomTags::AcquisitionNumber), 0);
    EXPECT_EQ(record.GetString(DicomTags::PixelSpacing), "0.5\\0.8");
}

// Read together, each value is what it reads alone: numbers, a text that is
// no number, values past the last and an absent element.
TEST(ImageRecord, NumbersReadTogetherEqualEachReadAlone) {
    const ImageRecord record(MakeDataset({{DicomTags::ImagePositionPatient, "-12.5\\ 3e2\\nope"},
                                          {DicomTags::PixelSpacing, "0.5\\0.8"}}));
    for (const DicomTag tag : {DicomTags::ImagePositionPatient, DicomTags::PixelSpacing, DicomTags::SliceThickness}) {
        // Left uninitialized on purpose: GetNumbers has to write all five slots, also those past
        // the last value, or the comparison meets leftover memory.
        float together[5];
        record.GetNumbers(tag, together);
        for (unsigned long index = 0; index < 5; ++index)
            EXPECT_EQ(together[index], record.GetNumber(tag, index)) << tag.element << " value " << index;
    }
    float position[3];
    record.GetNumbers(DicomTags::ImagePositionPatient, position);
    // The second value, " 3e2", has a leading space and an exponent and still gives 300. The third
    // is no number and gives 0.
    EXPECT_EQ(position[0], -12.5f);
    EXPECT_EQ(position[1], 300.0f);
    EXPECT_EQ(position[2], 0.0f);
}

TEST(ImageRecord, WithoutDataSetEverythingIsNeutral) {
    ImageRecord record(std::shared_ptr<DcmDataset>{});
    EXPECT_FALSE(record.HasDataset());
    EXPECT_EQ(record.GetString(DicomTags::PatientID), "");
    EXPECT_EQ(record.GetUint16(DicomTags::Rows), 0);
    EXPECT_EQ(record.GetLongInt(DicomTags::Rows), 0);
    EXPECT_EQ(record.GetNumber(DicomTags::PixelSpacing, 0), 0.0f);
    // Starting from 1 shows that the zeros are really written and not just left over.
    float spacing[2] = {1.0f, 1.0f};
    record.GetNumbers(DicomTags::PixelSpacing, spacing);
    EXPECT_EQ(spacing[0], 0.0f);
    EXPECT_EQ(spacing[1], 0.0f);
    // Both changes must pass without effect when there is no data set to change.
    record.SetString(DicomTags::PatientID, "x");
    record.Remove(DicomTags::PatientID);
    EXPECT_FALSE(record.CreateDicomImage());
    EXPECT_FALSE(record.SaveFile("never.dcm"));
}

}  // namespace
