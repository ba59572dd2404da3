// The texts of a volume row: size, range, kind and the alignment matrices.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include <glm/gtc/matrix_transform.hpp>

#include <GL/glew.h>

#include "volume/data/BasicVolumeTexture.h"
#include "volumeforms/volumes/VolumeRowText.h"

namespace {

// Compares the texts made for a volume row with whole expected strings, tabs and line breaks
// included, so a change of spacing fails here too. Sizes and ranges are checked from bare numbers
// first, then the range again from volumes whose voxels are filled in by hand. The expected
// numbers share one rule: six decimals are written, and four zeros straight after the point become
// one. So 256.000000 turns into 256.000 and 2.000050 into 2.050, while 0.500000 keeps its zeros
// because the 5 comes first.
TEST(VolumeRowText, SizeShowsExtentsShortenedThenVoxelCounts) {
    EXPECT_EQ(VolumeSizeText({256.0, 256.0, 300.0}, {512, 512, 300}),
              "Size:\t256.000 mm x 256.000 mm x 300.000 mm\t(512, 512, 300)");
    EXPECT_EQ(VolumeSizeText({0.5, 1.25, 2.00005}, {1, 2, 3}),
              "Size:\t0.500000 mm x 1.250000 mm x 2.050 mm\t(1, 2, 3)");
}

struct RangeCase {
    const char* name;
    float low, high;
    const char* text;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name in place of the
// struct's raw bytes.
void PrintTo(const RangeCase& c, std::ostream* out) { *out << c.name; }

class VolumeRangeText_ : public ::testing::TestWithParam<RangeCase> {};

TEST_P(VolumeRangeText_, ShortensFourZerosTextually) {
    EXPECT_EQ(VolumeRangeText(GetParam().low, GetParam().high), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Values, VolumeRangeText_,
    ::testing::Values(RangeCase{"ZeroToOne", 0.0f, 1.0f, "Range:\t[0.000 to 1.000]"},
                      RangeCase{"SmallFraction", 2.00005f, 1024.5f, "Range:\t[2.050 to 1024.500000]"},
                      RangeCase{"Negative", -1024.0f, 3071.0f, "Range:\t[-1024.000 to 3071.000]"}),
    [](const ::testing::TestParamInfo<RangeCase>& info) { return std::string(info.param.name); });

// A scan's voxels are 0 to 1 fractions of its data range; a GPU result
// keeps the values it computed, which the range shows.
TEST(VolumeRowText, RangeIsWhatTheVolumesValuesSpan) {
    // The voxels reach both 0 and 1, yet the text shows -1024 and 3071, the data values those two
    // fractions stand for.
    BasicVolumeTexture scan("Scans");
    scan.pixelType = GL_FLOAT;
    scan.pixelFormat = GL_RED;
    scan.dataMinimum = -1024.0;
    scan.dataMaximum = 3071.0;
    scan.voxels.assign({0.25f, 0.0f, 1.0f, 0.5f});
    EXPECT_EQ(VolumeRangeText(scan), "Range:\t[-1024.000 to 3071.000]");

    // Voxels of -450 and 5290 lie outside 0 to 1, so they are taken as the values themselves and
    // no data range is set.
    BasicVolumeTexture difference("Scans");
    difference.pixelType = GL_FLOAT;
    difference.pixelFormat = GL_RED;
    difference.voxels.assign({-450.0f, 0.0f, 5290.0f, 12.5f});
    EXPECT_EQ(VolumeRangeText(difference), "Range:\t[-450.000 to 5290.000]");

    BasicVolumeTexture narrow("Scans");
    narrow.pixelType = GL_FLOAT;
    narrow.pixelFormat = GL_RED;
    narrow.voxels.assign({0.25f, 0.5f});
    EXPECT_EQ(VolumeRangeText(narrow), "Range:\t[0.000 to 1.000]") << "within 0 to 1: what 0 and 1 stand for";
}

TEST(VolumeRowText, EachKindHasItsWordAndOtherKindsNone) {
    // Kinds 0 to 4 have a word; -1 and 5 are the neighbours just outside at either end.
    const struct {
        int kind;
        const char* type;
    } cases[] = {{0, "Type:\tScan"},    {1, "Type:\tROI"},
                 {2, "Type:\tDTI"},     {3, "Type:\tRT Dose"},
                 {4, "Type:\tDeformation Field"}, {-1, ""},
                 {5, ""}};
    for (const auto& c : cases) EXPECT_EQ(VolumeTypeText(c.kind), c.type) << "kind " << c.kind;
}

// glm stores matrices by column, so a text line holds one column. A tab follows each number but
// the very last, which the closing bracket follows.
TEST(VolumeRowText, MatrixIsWrittenColumnByColumn) {
    EXPECT_EQ(MatrixToTabbedText(glm::dmat4(1.0)),
              "[1.000000\t0.000000\t0.000000\t0.000000\t\n"
              "0.000000\t1.000000\t0.000000\t0.000000\t\n"
              "0.000000\t0.000000\t1.000000\t0.000000\t\n"
              "0.000000\t0.000000\t0.000000\t1.000000]");
    // The translation is the fourth column, so it is the last line.
    EXPECT_EQ(MatrixToTabbedText(glm::translate(glm::dmat4(1.0), glm::dvec3(5.0, -6.5, 7.25))),
              "[1.000000\t0.000000\t0.000000\t0.000000\t\n"
              "0.000000\t1.000000\t0.000000\t0.000000\t\n"
              "0.000000\t0.000000\t1.000000\t0.000000\t\n"
              "5.000000\t-6.500000\t7.250000\t1.000000]");
}

}  // namespace
