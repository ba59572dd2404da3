// Attribute texts and the numbers read from them.
#include <gtest/gtest.h>

#include <ostream>

#include <cmath>

#include <dcmtk/dcmdata/dcvrobow.h>

#include "import/dicom/DicomText.h"
#include "import/support/DicomFixtures.h"

using namespace importtest;

namespace {

struct NumberCase {
    const char* name;
    const char* text;
    float value;
};

// GoogleTest finds this by argument lookup and prints the case's name in place of the raw bytes of
// the struct.
void PrintTo(const NumberCase& c, std::ostream* out) { *out << c.name; }

class DicomNumberTable : public ::testing::TestWithParam<NumberCase> {};

// The comparison is exact, not approximate, so table values should be ones a float holds exactly,
// such as -2.5 or 7.25.
TEST_P(DicomNumberTable, ReadsOneFloatOrZero) { EXPECT_EQ(DicomNumber(GetParam().text), GetParam().value); }

// Reading stops at the first character that can't belong to the number, so "12abc" gives 12. Text
// with no number at all gives 0, which a caller can't tell from a real zero.
const NumberCase NumberCases[] = {
    {"Decimal", "-2.5", -2.5f},     {"Exponent", "1e3", 1000.0f},  {"LeadingBlanks", "  7.25", 7.25f},
    {"PlusSign", "+3", 3.0f},       {"TrailingText", "12abc", 12.0f}, {"NotANumber", "abc", 0.0f},
    {"Empty", "", 0.0f},            {"Infinity", "inf", INFINITY},
};

// The names become part of the test names, so each must be unique and made of letters and digits
// only.
INSTANTIATE_TEST_SUITE_P(DicomText, DicomNumberTable, ::testing::ValuesIn(NumberCases),
                         [](const ::testing::TestParamInfo<NumberCase>& info) { return info.param.name; });

// Kept out of the table because NaN is unequal to itself, so an equality check would fail even on
// the right result.
TEST(DicomText, NanTextReadsAsNotANumber) { EXPECT_TRUE(std::isnan(DicomNumber("nan"))); }

TEST(DicomText, WholeValueJoinsValuesAndDropsPadding) {
    // Each doubled backslash is one character in the value, the DICOM separator. Blanks are
    // dropped around every component, not just at the ends: " 1" becomes "1" and "0 " becomes "0".
    const auto dataset = MakeDataset({{DicomTags::ImageOrientationPatient, " 1\\0 \\0\\0\\1\\0"},
                                      {DicomTags::PatientName, "Doe^Jane  "},
                                      {DicomTags::PatientID, ""}});
    EXPECT_EQ(DicomTagString(*dataset, DicomTags::ImageOrientationPatient), "1\\0\\0\\0\\1\\0");
    EXPECT_EQ(DicomTagString(*dataset, DicomTags::PatientName), "Doe^Jane");
    EXPECT_EQ(DicomTagString(*dataset, DicomTags::PatientID), "");
    // An attribute that is absent reads the same as one that is present but empty.
    EXPECT_EQ(DicomTagString(*dataset, DicomTags::Modality), "");
}

}  // namespace

// A writer that stored names as UN: their bytes are the names, read as
// text; a UN element whose dictionary entry is no text keeps DCMTK's form.
TEST(DicomText, UnknownVrNamesReadAsTheirText) {
    DcmDataset dataset;
    const std::string name = "Doe^Jane ";
    // The element is allocated with new because the data set takes ownership once insert succeeds
    // and deletes it with itself.
    auto* unknownName = new DcmOtherByteOtherWord(DcmTag(DCM_PatientName, EVR_UN));
    ASSERT_TRUE(unknownName->putUint8Array(reinterpret_cast<const Uint8*>(name.data()), name.size()).good());
    ASSERT_TRUE(dataset.insert(unknownName).good());
    const std::string description = "Chest CT";
    auto* unknownDescription = new DcmOtherByteOtherWord(DcmTag(DCM_SeriesDescription, EVR_UN));
    ASSERT_TRUE(unknownDescription
                    ->putUint8Array(reinterpret_cast<const Uint8*>(description.data()), description.size())
                    .good());
    ASSERT_TRUE(dataset.insert(unknownDescription).good());
    // In little-endian order these bytes are 0x0200, so 512 rows. Read as characters they would
    // begin with a zero byte and look like an empty text.
    const Uint8 rows[2] = {0x00, 0x02};
    auto* unknownRows = new DcmOtherByteOtherWord(DcmTag(DCM_Rows, EVR_UN));
    ASSERT_TRUE(unknownRows->putUint8Array(rows, 2).good());
    ASSERT_TRUE(dataset.insert(unknownRows).good());

    EXPECT_EQ(DicomTagString(dataset, DicomTags::PatientName), "Doe^Jane");
    EXPECT_EQ(DicomTagString(dataset, DicomTags::SeriesDescription), "Chest CT");
    // Only a non-empty result is required; the exact form is left to DCMTK.
    EXPECT_NE(DicomTagString(dataset, DicomTag{0x0028, 0x0010}), "") << "a number stays as DCMTK gives it";
}
