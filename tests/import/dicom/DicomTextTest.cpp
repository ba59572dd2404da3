// Attribute texts and the numbers read from them.
#include <gtest/gtest.h>

#include <ostream>

#include <cmath>

#include "import/dicom/DicomText.h"
#include "import/support/DicomFixtures.h"

using namespace importtest;

namespace {

struct NumberCase {
    const char* name;
    const char* text;
    float value;
};

void PrintTo(const NumberCase& c, std::ostream* out) { *out << c.name; }

class DicomNumberTable : public ::testing::TestWithParam<NumberCase> {};

TEST_P(DicomNumberTable, ReadsOneFloatOrZero) { EXPECT_EQ(DicomNumber(GetParam().text), GetParam().value); }

const NumberCase NumberCases[] = {
    {"Decimal", "-2.5", -2.5f},     {"Exponent", "1e3", 1000.0f},  {"LeadingBlanks", "  7.25", 7.25f},
    {"PlusSign", "+3", 3.0f},       {"TrailingText", "12abc", 12.0f}, {"NotANumber", "abc", 0.0f},
    {"Empty", "", 0.0f},            {"Infinity", "inf", INFINITY},
};

INSTANTIATE_TEST_SUITE_P(DicomText, DicomNumberTable, ::testing::ValuesIn(NumberCases),
                         [](const ::testing::TestParamInfo<NumberCase>& info) { return info.param.name; });

TEST(DicomText, NanTextReadsAsNotANumber) { EXPECT_TRUE(std::isnan(DicomNumber("nan"))); }

TEST(DicomText, WholeValueJoinsValuesAndDropsPadding) {
    const auto dataset = MakeDataset({{DicomTags::ImageOrientationPatient, " 1\\0 \\0\\0\\1\\0"},
                                      {DicomTags::PatientName, "Doe^Jane  "},
                                      {DicomTags::PatientID, ""}});
    EXPECT_EQ(DicomTagString(*dataset, DicomTags::ImageOrientationPatient), "1\\0\\0\\0\\1\\0");
    EXPECT_EQ(DicomTagString(*dataset, DicomTags::PatientName), "Doe^Jane");
    EXPECT_EQ(DicomTagString(*dataset, DicomTags::PatientID), "");
    EXPECT_EQ(DicomTagString(*dataset, DicomTags::Modality), "");
}

}  // namespace
