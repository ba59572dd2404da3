// "Connected Components" and "Mask": labels of touching and separate
// blobs, the stored label values and the name; the mask's byte truncation,
// colour inputs, the order of the refusals, and ITK's refusal of a mask on
// another grid.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <ostream>
#include <set>
#include <vector>

#include "filters/support/FilterFixture.h"
#include "gl/textures/GLFormats.h"
#include "volume/data/RGBVolume.h"

namespace {

// Small enough to write expected labels by hand, yet 36 voxels long. The x extent differs from y
// and z, so mixing x up with another axis in an index would move the voxels.
constexpr glm::ivec3 kGrid{4, 3, 3};

// Voxel order has x running fastest, then y, then z. At(1, 1, 1) is (1 * 3 + 1) * 4 + 1 = 17, and
// At(3, 2, 2) is 35, the last voxel. Coordinates are not range-checked, so callers must stay
// inside kGrid.
std::size_t At(int x, int y, int z) { return std::size_t((z * kGrid.y + y) * kGrid.x + x); }

// kGrid of zeros with ones at the given voxels.
std::vector<float> Ones(std::initializer_list<glm::ivec3> voxels) {
    std::vector<float> values(std::size_t(kGrid.x * kGrid.y * kGrid.z), 0.0f);
    for (const glm::ivec3& v : voxels) values[At(v.x, v.y, v.z)] = 1.0f;
    return values;
}

// Copies the stored values out as floats, with channels interleaved for colour volumes, so that a
// whole result can be compared in one step.
std::vector<float> VoxelsOf(const BasicVolumeTexture& volume) {
    return std::vector<float>(volume.voxels.begin(), volume.voxels.end());
}

// ---- connected components

struct LabelCase {
    const char* label;
    // Passed as the text of the "Diagonal Connectivity" parameter: "0" joins voxels through faces
    // only, "1" also through edges and corners.
    const char* diagonal;
    std::vector<float> voxels;
    // The label (0 background) each voxel must get, in voxel order.
    std::vector<int> labels;
};
// GoogleTest finds this overload by argument-dependent lookup, so it must stay in the namespace of
// the struct. Failures then print the row's label, not its raw bytes.
void PrintTo(const LabelCase& c, std::ostream* out) { *out << c.label; }

// Two voxels touching at one corner only, and a third blob far away.
const std::vector<float> kCornerPair = Ones({{0, 0, 0}, {1, 1, 1}, {3, 2, 2}});

// Builds the expected labels in the same voxel order as Ones, so both vectors can be compared
// index by index. Voxels not listed stay 0, the background.
std::vector<int> LabelsAt(std::initializer_list<std::pair<glm::ivec3, int>> labelled) {
    std::vector<int> labels(std::size_t(kGrid.x * kGrid.y * kGrid.z), 0);
    for (const auto& [voxel, label] : labelled) labels[At(voxel.x, voxel.y, voxel.z)] = label;
    return labels;
}

class ConnectedComponents : public filtertest::FilterFixture, public ::testing::WithParamInterface<LabelCase> {};

TEST_P(ConnectedComponents, NumberTheBlobsAndStoreLabelsOver65535) {
    const LabelCase& c = GetParam();
    Scans()->AddVolume(MakeVoxels("CT", kGrid, c.voxels));
    Run("Connected Components", {{"Input", "CT"}, {"Diagonal Connectivity", c.diagonal}});
    const auto result = Result("CT (Connected Component)");
    ASSERT_NE(result, nullptr);
    // The input stays in the set and the result is added beside it.
    EXPECT_EQ(ScanCount(), 2u);
    const std::vector<float> stored = VoxelsOf(*result);
    // Must stop the test on a mismatch, because the loop below indexes c.labels by the size of the
    // stored data.
    ASSERT_EQ(stored.size(), c.labels.size());
    for (std::size_t i = 0; i < stored.size(); ++i)
        EXPECT_FLOAT_EQ(stored[i], float(c.labels[i]) / 65535.0f) << "voxel " << i;
}

// Labels are expected in the order in which voxel order first meets each blob. The corner pair
// sits at indices 0 and 17 and the far voxel at 35, giving 1, 2, 3 through faces but 1, 1, 2 with
// diagonals. In the last row (3, 1, 2) and (3, 2, 2) are face neighbours along y and share label
// 2. The row labels become test names, so they must be unique and hold no spaces.
INSTANTIATE_TEST_SUITE_P(
    Table, ConnectedComponents,
    ::testing::Values(LabelCase{"CornerApartByFaces", "0", kCornerPair,
                                LabelsAt({{{0, 0, 0}, 1}, {{1, 1, 1}, 2}, {{3, 2, 2}, 3}})},
                      LabelCase{"CornerJoinedDiagonally", "1", kCornerPair,
                                LabelsAt({{{0, 0, 0}, 1}, {{1, 1, 1}, 1}, {{3, 2, 2}, 2}})},
                      LabelCase{"TwoSeparateBlobs", "0", Ones({{0, 0, 0}, {1, 0, 0}, {3, 2, 2}, {3, 1, 2}}),
                                LabelsAt({{{0, 0, 0}, 1}, {{1, 0, 0}, 1}, {{3, 1, 2}, 2}, {{3, 2, 2}, 2}})}),
    [](const ::testing::TestParamInfo<LabelCase>& info) { return std::string(info.param.label); });

using ComponentRefusal = filtertest::FilterFixture;

TEST_F(ComponentRefusal, ColourInputGetsTheMessageAndNothingIsAdded) {
    Scans()->AddVolume(
        MakeVoxels("Colour", kGrid, std::vector<float>(kGrid.x * kGrid.y * kGrid.z * 3, 1.0f), GL_RGB32F));
    Run("Connected Components", {{"Input", "Colour"}, {"Diagonal Connectivity", "0"}});
    ExpectMessage("Volume Dimensionality Error", "Unable to filter images of more than one component.");
    EXPECT_EQ(ScanCount(), 1u);
}

// ---- mask

constexpr glm::ivec3 kRow{5, 1, 1};

// Shares the two steps of a mask run. AddMask stores the volume under the name that RunMask passes
// as "Mask Volume", so the two strings must stay equal.
class Mask : public filtertest::FilterFixture {
protected:
    // "Mask" of the row's values into the main set.
    void AddMask(std::vector<float> values, GLenum format = GL_R32F) {
        Scans()->AddVolume(MakeVoxels("Mask", kRow, std::move(values), format));
    }
    void RunMask(const char* input) { Run("Mask", {{"Input", input}, {"Mask Volume", "Mask"}}); }
};

TEST_F(Mask, KeepsVoxelsWhereTheMaskTruncatesToNonZero) {
    Scans()->AddVolume(MakeVoxels("CT", kRow, {0.2f, 0.4f, 0.6f, 0.8f, 1.0f}));
    // 0.99 truncates to byte 0: black, like 0.
    AddMask({1.0f, 0.99f, 0.0f, 1.0f, 1.0f});
    RunMask("CT");
    const auto result = Result("CT (Masked)");
    ASSERT_NE(result, nullptr);
    // Compared exactly, not within a tolerance: kept voxels must come through unchanged and the
    // others must be plain 0.
    EXPECT_EQ(VoxelsOf(*result), (std::vector<float>{0.2f, 0.0f, 0.0f, 0.8f, 1.0f}));
}

TEST_F(Mask, FourComponentInputKeepsColourAndAlphaInsideAndIsZeroOutside) {
    const std::vector<float> colours{0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f, 0.9f, 1.0f,
                                     0.2f, 0.4f, 0.6f, 0.8f, 1.0f, 0.3f, 0.5f, 0.7f, 0.9f, 0.1f};
    Scans()->AddVolume(MakeVoxels("Photo", kRow, colours, GL_RGBA32F));
    AddMask({1.0f, 0.0f, 1.0f, 0.99f, 1.0f});
    RunMask("Photo");
    const auto result = Result("Photo (Masked)");
    ASSERT_NE(result, nullptr);
    // Four channels alone are not enough; the result must also be of the colour volume class.
    ASSERT_NE(std::dynamic_pointer_cast<RGBVolume>(result), nullptr);
    EXPECT_EQ(GL::ComponentCount(result->pixelFormat), 4);
    std::vector<float> expected = colours;
    // Voxels 1 and 3 have mask values 0.0 and 0.99, which both truncate to 0. Their channels are
    // values 4 to 7 and 12 to 15, and alpha is cleared along with the colour.
    for (int voxel : {1, 3})
        for (int c = 0; c < 4; ++c) expected[std::size_t(voxel * 4 + c)] = 0.0f;
    EXPECT_EQ(VoxelsOf(*result), expected);
}

TEST_F(Mask, ThreeComponentInputIsMaskedPerVoxel) {
    const std::vector<float> colours{0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f,
                                     0.9f, 1.0f, 0.2f, 0.4f, 0.6f, 0.8f, 1.0f};
    Scans()->AddVolume(MakeVoxels("Photo", kRow, colours, GL_RGB32F));
    AddMask({0.0f, 1.0f, 1.0f, 1.0f, 0.5f});
    RunMask("Photo");
    const auto result = Result("Photo (Masked)");
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(GL::ComponentCount(result->pixelFormat), 3);
    std::vector<float> expected = colours;
    // The mask holds one value per voxel, not per channel. Voxel 0 has 0.0 and voxel 4 has 0.5,
    // which truncates to 0, so values 0 to 2 and 12 to 14 are cleared.
    for (int voxel : {0, 4})
        for (int c = 0; c < 3; ++c) expected[std::size_t(voxel * 3 + c)] = 0.0f;
    EXPECT_EQ(VoxelsOf(*result), expected);
}

struct RefusalCase {
    const char* label;
    GLenum inputFormat;
    bool maskPresent;
    // Not read when maskPresent is false.
    GLenum maskFormat;
    const char* caption;
    const char* message;
};
void PrintTo(const RefusalCase& c, std::ostream* out) { *out << c.label; }

class MaskRefusal : public Mask, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(MaskRefusal, ShowsItsMessageAndAddsNothing) {
    const RefusalCase& c = GetParam();
    // Sizes the data to match the format. Every input format except GL_RG32F is counted as one
    // component, so a row with another multi-channel format needs this line extended; the mask's
    // count below likewise knows only GL_RGBA32F.
    const int inputComponents = GL::ComponentCount(c.inputFormat == GL_RG32F ? GL_RG : GL_RED);
    Scans()->AddVolume(
        MakeVoxels("CT", kRow, std::vector<float>(std::size_t(5 * inputComponents), 0.5f), c.inputFormat));
    if (c.maskPresent) {
        const int maskComponents = c.maskFormat == GL_RGBA32F ? 4 : 1;
        AddMask(std::vector<float>(std::size_t(5 * maskComponents), 1.0f), c.maskFormat);
    }
    // Taken after the optional mask is added, since the count before the run is 1 or 2 depending
    // on the row.
    const std::size_t before = ScanCount();
    RunMask("CT");
    ExpectMessage(c.caption, c.message);
    EXPECT_EQ(ScanCount(), before);
}

// The first row breaks two rules at once, a missing mask and a two-component input, and expects
// the mask's message, which pins the order of the checks. The other rows each break a single rule.
INSTANTIATE_TEST_SUITE_P(
    Table, MaskRefusal,
    ::testing::Values(RefusalCase{"MissingMaskBeforeTheComponentCheck", GL_RG32F, false, GL_R32F,
                                  "Volume Selection Error", "Unable to select the mask chosen."},
                      RefusalCase{"TwoComponentInput", GL_RG32F, true, GL_R32F, "Volume Dimensionality Error",
                                  "Unable to filter images of two components."},
                      RefusalCase{"ColourMask", GL_R32F, true, GL_RGBA32F, "Volume Dimensionality Error",
                                  "Unable to filter images of more than one component."}),
    [](const ::testing::TestParamInfo<RefusalCase>& info) { return std::string(info.param.label); });

// ITK refuses a mask of other spacing or one that does not cover the
// input; the run's boundary shows ITK's text and nothing is added.
struct GridCase {
    const char* label;
    glm::ivec3 size;
    glm::dvec3 spacing;
};
void PrintTo(const GridCase& c, std::ostream* out) { *out << c.label; }

class MaskOnAnotherGrid : public Mask, public ::testing::WithParamInterface<GridCase> {};

TEST_P(MaskOnAnotherGrid, IsShownAsAFilterErrorAndAddsNothing) {
    Scans()->AddVolume(MakeVoxels("CT", kRow, {0.2f, 0.4f, 0.6f, 0.8f, 1.0f}));
    const GridCase& c = GetParam();
    auto mask = MakeVoxels("Mask", c.size, std::vector<float>(std::size_t(c.size.x * c.size.y * c.size.z), 1.0f));
    // Set before the volume joins the set, so the filter run meets the mask with its final
    // spacing.
    mask->spacing = c.spacing;
    Scans()->AddVolume(mask);
    RunMask("CT");
    EXPECT_TRUE(box->IsShown());
    EXPECT_EQ(box->GetTitle(), "Filter Error");
    // The wording belongs to ITK, so the test asks only that some text is shown.
    EXPECT_FALSE(box->GetMessage().empty());
    // The two are the input and the mask.
    EXPECT_EQ(ScanCount(), 2u);
    EXPECT_EQ(Result("CT (Masked)"), nullptr);
}

// The first row keeps the input's size, so its refusal comes from the spacing. The second has four
// voxels against the input's five, leaving the last one uncovered.
INSTANTIATE_TEST_SUITE_P(Table, MaskOnAnotherGrid,
                         ::testing::Values(GridCase{"OtherSpacing", kRow, {2.0, 1.0, 1.0}},
                                           GridCase{"SmallerGrid", {4, 1, 1}, {1, 1, 1}}),
                         [](const ::testing::TestParamInfo<GridCase>& info) { return std::string(info.param.label); });

}  // namespace
