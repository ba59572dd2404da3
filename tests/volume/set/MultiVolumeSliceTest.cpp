// The set's slices through several volumes in one program, drawn and read
// back: the checkerboard comparison of two volumes (75-pixel squares
// shifted by the mouse) and the sum of up to ten shown volumes, each tinted
// by its rank's colour of the visible spectrum, checked against a CPU
// evaluation of the spectral table.
#include <gtest/gtest.h>

#include <GL/glew.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "gl/shaders/CurrentProgram.h"
#include "gl/shaders/glShader.h"
#include "support/GLTestWindow.h"
#include "support/PngWriter.h"
#include "volume/set/MultiVolumeSlices.h"
#include "volume/set/VolumeTexture.h"
#include "volume/support/GpuVolumes.h"
#include "volume/support/SetVolumes.h"

namespace {

// Draws volumes of a single colour through the set's compare and blended slices into a 150 x 150
// view, two checkerboard squares a side, and checks pixels. Compare and Blend clear, draw and read
// back into the fixture's pixels, which ExpectAt and Save then use. For blends the expected colour
// comes from BlendOf, which sums Spectral's tints on the CPU. Blend adds its volumes to the set,
// where they stay until TearDown. The checkerboard offset is static, so it is put back to zero
// around each fixture test.
constexpr int View = 150;
// Halfway through volumes that are two voxels of depth 1 thick.
const glm::dvec3 Point(0.0, 0.0, 1.0);
const glm::dvec3 Normal(0.0, 0.0, 1.0);
// Neither black nor a volume's colour, so an undrawn pixel cannot be taken for one drawn black.
const std::array<int, 3> Background{10, 20, 30};
// Pixels this far inside the view sample the voxels alone; nearer the edge
// linear filtering mixes in the texture's border.
constexpr int Inner = 38;

using Rgb = std::array<double, 3>;

// The spectral table, evaluated on the CPU: the colour of rank i among n
// shown volumes, divided by n.
Rgb Spectral(int i, int n) {
    // Rank 0 gets the longest wavelength and later ranks shorter ones. One volume gets 580; two
    // get about 646.7 and 513.3. The fraction stays strictly between 0 and 1, so the ends 380 and
    // 780 are not reached for a valid rank.
    const double w = (1.0 - double(i + 1) / double(n + 1)) * 400.0 + 380.0;
    Rgb c{1.0, 1.0, 1.0};
    // Upper bounds are exclusive up to 645, so 580 exactly takes the 580 to 645 branch and gives
    // (0, 1, 1), the cyan of a single volume.
    if (w <= 380.0 || w >= 780.0) c = {0.0, 0.0, 0.0};
    else if (w < 440.0) c = {(w - 440.0) / (380.0 - 440.0), 0.0, 1.0};
    else if (w < 490.0) c = {0.0, (w - 440.0) / (490.0 - 440.0), 1.0};
    else if (w < 510.0) c = {0.0, 1.0, (w - 510.0) / (490.0 - 510.0)};
    else if (w < 580.0) c = {(w - 510.0) / (580.0 - 510.0), 0.0, 1.0};
    else if (w < 645.0) c = {0.0, (w - 645.0) / (580.0 - 645.0), 1.0};
    else if (w <= 780.0) c = {1.0, 0.0, 0.0};
    // Dims both ends of the range. Among ten volumes rank 0 lies at about 743.6 and gets a factor
    // of about 0.62; rank 9 at about 416.4 gets about 0.94.
    double factor = 0.0;
    if (w >= 380.0 && w < 420.0) factor = 0.3 + 0.7 * (w - 380.0) / (420.0 - 380.0);
    else if (w >= 420.0 && w < 700.0) factor = 1.0;
    else if (w >= 700.0 && w <= 780.0) factor = 0.3 + 0.7 * (780.0 - w) / (780.0 - 700.0);
    // The division comes after the power, so a channel summed over n ranks cannot exceed 1.
    for (double& v : c) v = std::pow(std::clamp(v, 0.0, 1.0) * factor, 0.75) / n;
    return c;
}

// A volume of one value everywhere, filling the view, whose table is one colour.
struct Flat {
    BasicVolumeTexture::Pointer volume;
    Color colour;
};

// Both presets carry the same colour, so the voxel value does not affect what is shown; it matters
// for the threshold alone.
Flat MakeFlat(float value, const Color& colour) {
    auto volume = testvolumes::MakeVolume({2, 2, 2}, GL_R32F, [value](std::size_t) { return value; });
    // Two voxels of 75 units span the 150-unit view in x and y.
    volume->spacing = glm::dvec3(View / 2.0, View / 2.0, 1.0);
    volume->levelCount = 256;
    volume->transferFunction.SetPresets({{0.0f, 1.0f, colour}, {1.0f, 1.0f, colour}});
    // EXPECT and not ASSERT, because ASSERT needs a function that returns void.
    EXPECT_TRUE(volume->CreateGLTextures());
    // Below the values used here, so nothing is discarded until a test raises it.
    volume->lowerThreshold = 0.0f;
    return {volume, colour};
}

// What the blended slice of these volumes (in rank order) shows.
std::array<int, 3> BlendOf(const std::vector<Flat>& ranked) {
    Rgb sum{0.0, 0.0, 0.0};
    const int n = int(ranked.size());
    for (int i = 0; i < n; ++i) {
        const Rgb tint = Spectral(i, n);
        const Color& c = ranked[std::size_t(i)].colour;
        sum[0] += tint[0] * c.r / 255.0;
        sum[1] += tint[1] * c.g / 255.0;
        sum[2] += tint[2] * c.b / 255.0;
    }
    std::array<int, 3> result{};
    for (int k = 0; k < 3; ++k) result[std::size_t(k)] = int(std::lround(255.0 * std::min(sum[std::size_t(k)], 1.0)));
    return result;
}

std::array<int, 3> ColourOf(const Color& c) { return {c.r, c.g, c.b}; }

class MultiVolumeSlices : public setvolumes::DrainedQueue {
protected:
    void SetUp() override {
        DrainedQueue::SetUp();
        set = std::make_shared<VolumeTexture>();
        VolumeTexture::SetCheckerboardOffset({0, 0});
        glViewport(0, 0, View, View);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        // One unit per pixel, so pixel positions and volume coordinates agree.
        glOrtho(0.0, View, 0.0, View, -10.0, 10.0);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        // With depth test and blending off, a drawn fragment replaces the background outright and
        // the read-back is the shader's own output.
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_BLEND);
        Clear();
    }
    void TearDown() override {
        // The set goes before the base class's TearDown, the reverse of the order in SetUp.
        set.reset();
        VolumeTexture::SetCheckerboardOffset({0, 0});
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
        DrainedQueue::TearDown();
    }

    static void Clear() {
        glClearColor(Background[0] / 255.0f, Background[1] / 255.0f, Background[2] / 255.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
    }

    // Replaces the previous picture; checks and saved images refer to the latest read-back.
    void ReadBack() { pixels = testsupport::ReadPixelsRGBA(0, 0, View, View); }
    void Save(const std::string& name) const {
        testsupport::SaveReadBackPng(testsupport::PicturePath(name), View, View, pixels);
    }
    std::array<int, 3> At(int x, int y) const {
        // Four bytes per pixel, row after row: (75, 0) starts at byte 300 and (0, 75) at byte
        // 45000.
        const std::size_t at = (std::size_t(y) * View + std::size_t(x)) * 4;
        return {pixels[at], pixels[at + 1], pixels[at + 2]};
    }
    void ExpectAt(int x, int y, const std::array<int, 3>& expected, const std::string& what) const {
        const std::array<int, 3> actual = At(x, y);
        // Two steps out of 255 are allowed for rounding on the GPU and in the CPU evaluation.
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(actual[std::size_t(k)], expected[std::size_t(k)], 2)
                << what << " at (" << x << ", " << y << ") channel " << k;
    }

    // The two volumes are passed directly and do not join the set.
    void Compare(const Flat& a, const Flat& b) {
        Clear();
        set->DrawCompareSlice(glm::dmat4(1.0), Point, Normal, a.volume, b.volume);
        ReadBack();
    }
    // Adding shows a volume: the volumes named by hidden are hidden afterwards.
    void Blend(const std::vector<Flat>& volumes, const std::vector<std::size_t>& hidden = {}) {
        for (const Flat& flat : volumes) set->AddVolume(flat.volume);
        // Hiding waits until the whole list has been added, since adding shows a volume. The
        // indices refer to this call's list, not to the set.
        for (std::size_t i : hidden) volumes[i].volume->Hide();
        Clear();
        set->DrawBlendedSlice(glm::dmat4(1.0), Point, Normal);
        ReadBack();
    }

    std::shared_ptr<VolumeTexture> set;
    std::vector<std::uint8_t> pixels;
};

TEST_F(MultiVolumeSlices, CheckerboardAlternatesSquaresOf75PixelsBetweenAAndB) {
    const Flat a = MakeFlat(0.5f, Color(255, 160, 80, 255));
    const Flat b = MakeFlat(0.75f, Color(60, 200, 255, 255));
    Compare(a, b);
    Save("MultiVolumeCompare.png");
    // Pixels 74 and 75 lie on either side of the first square's edge. Crossing it in one direction
    // switches to B; crossing it in both, at (75, 75), leads back to A.
    ExpectAt(0, 0, ColourOf(a.colour), "A");
    ExpectAt(74, 74, ColourOf(a.colour), "A");
    ExpectAt(75, 0, ColourOf(b.colour), "B");
    ExpectAt(0, 75, ColourOf(b.colour), "B");
    ExpectAt(75, 75, ColourOf(a.colour), "A");
}

TEST_F(MultiVolumeSlices, MouseOffsetShiftsThePattern) {
    const Flat a = MakeFlat(0.5f, Color(255, 160, 80, 255));
    const Flat b = MakeFlat(0.75f, Color(60, 200, 255, 255));
    // 750 units become 75 pixels, one whole square, so A and B change places.
    VolumeTexture::SetCheckerboardOffset(VolumeTexture::CheckerboardOffsetForMouse(750.0, 0.0));
    EXPECT_EQ(VolumeTexture::GetCheckerboardOffset(), glm::ivec2(75, 0));
    Compare(a, b);
    ExpectAt(0, 0, ColourOf(b.colour), "B");
    ExpectAt(75, 0, ColourOf(a.colour), "A");
    // One pixel per ten units of mouse movement.
    VolumeTexture::SetCheckerboardOffset(VolumeTexture::CheckerboardOffsetForMouse(10.0, 0.0));
    Compare(a, b);
    ExpectAt(73, 0, ColourOf(a.colour), "A");
    ExpectAt(74, 0, ColourOf(b.colour), "B");
}

TEST(CheckerboardOffset, IsTheTruncatedMouseMadeNonNegativeOverTen) {
    struct Case {
        double x, y;
        glm::ivec2 offset;
    };
    // The fraction is dropped first, then the sign, then the last digit: -759.9 becomes -759, 759
    // and 75, and -10.5 becomes 10 and then 1, while -9.5 ends at 0.
    const Case cases[] = {{750.0, 0.0, {75, 0}},  {-759.9, 19.99, {75, 1}}, {9.99, 9.0, {0, 0}},
                          {-9.5, -10.5, {0, 1}}, {123.0, 4567.0, {12, 456}}};
    for (const Case& c : cases)
        EXPECT_EQ(VolumeTexture::CheckerboardOffsetForMouse(c.x, c.y), c.offset) << c.x << ", " << c.y;
    // The setter stores what it is given, without wrapping or clamping it to a square.
    VolumeTexture::SetCheckerboardOffset({-3, 70000});
    EXPECT_EQ(VolumeTexture::GetCheckerboardOffset(), glm::ivec2(-3, 70000));
    // This test runs without the fixture, so it resets the static offset itself.
    VolumeTexture::SetCheckerboardOffset({0, 0});
}

TEST_F(MultiVolumeSlices, VoxelAtTheThresholdShowsTheBackgroundInItsSquares) {
    const Flat a = MakeFlat(0.5f, Color(255, 160, 80, 255));
    const Flat b = MakeFlat(0.75f, Color(60, 200, 255, 255));
    // Equal to the voxel value: a voxel must be above the threshold to show, not merely reach it.
    a.volume->lowerThreshold = 0.5f;
    Compare(a, b);
    Save("MultiVolumeCompareThreshold.png");
    // Voxel centres lie at 37.5 and 112.5, so pixels 38 and 112 sample between them, clear of the
    // border. The first falls in an A square, the second in a B square.
    ExpectAt(Inner, Inner, Background, "A discarded");
    ExpectAt(View - Inner, Inner, ColourOf(b.colour), "B");
    a.volume->lowerThreshold = 0.49f;
    Compare(a, b);
    ExpectAt(Inner, Inner, ColourOf(a.colour), "A just above its threshold");
}

TEST_F(MultiVolumeSlices, NullVolumeDrawsNothingAndBuildsNoProgram) {
    const Flat a = MakeFlat(0.5f, Color(255, 160, 80, 255));
    // An earlier test in the same process may have built the program already, so the check is that
    // it stays the same, not that it is null.
    const std::shared_ptr<glShader> before = CompareSliceProgram();
    Compare(a, {nullptr, Color()});
    EXPECT_EQ(CompareSliceProgram(), before);
    // A square that belongs to the volume that is present: one null volume suppresses the whole
    // slice, not just its own squares. The second call checks the same with the roles swapped.
    ExpectAt(0, 0, Background, "nothing");
    Compare({nullptr, Color()}, a);
    EXPECT_EQ(CompareSliceProgram(), before);
    ExpectAt(75, 0, Background, "nothing");
}

// What a slice program could disturb.
struct SliceState {
    GLint program = 0, activeUnit = 0, attribDepth = 0, modelViewDepth = 0;
    std::array<GLint, 6> bound3D{}, bound2D{};
    // Compares every member, so a field added here is covered once Take fills it.
    bool operator==(const SliceState&) const = default;

    static SliceState Take() {
        SliceState s;
        glGetIntegerv(GL_CURRENT_PROGRAM, &s.program);
        glGetIntegerv(GL_ACTIVE_TEXTURE, &s.activeUnit);
        glGetIntegerv(GL_ATTRIB_STACK_DEPTH, &s.attribDepth);
        glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &s.modelViewDepth);
        for (GLint unit = 0; unit < 6; ++unit) {
            glActiveTexture(GLenum(GL_TEXTURE0 + unit));
            glGetIntegerv(GL_TEXTURE_BINDING_3D, &s.bound3D[std::size_t(unit)]);
            glGetIntegerv(GL_TEXTURE_BINDING_2D, &s.bound2D[std::size_t(unit)]);
        }
        // The loop switches the active unit to query each one, so the unit saved beforehand is
        // restored; otherwise taking a snapshot would itself change the state.
        glActiveTexture(GLenum(s.activeUnit));
        return s;
    }
};

TEST_F(MultiVolumeSlices, BothLeaveTheStateAsTheyFoundItButTheCurrentProgramId) {
    const Flat a = MakeFlat(0.5f, Color(255, 160, 80, 255));
    const Flat b = MakeFlat(0.75f, Color(60, 200, 255, 255));
    const SliceState before = SliceState::Take();
    Compare(a, b);
    EXPECT_TRUE(SliceState::Take() == before);
    ASSERT_TRUE(CompareSliceProgram());
    EXPECT_TRUE(CompareSliceProgram()->IsLinked());
    // GL's own current program is back to what it was, yet CurrentProgramId still names the
    // slice's program. Code that relies on that variable must expect this.
    EXPECT_EQ(CurrentProgramId, CompareSliceProgram()->GetProgram());
    Blend({a, b});
    EXPECT_TRUE(SliceState::Take() == before);
    // The program for n shown volumes sits at index n - 1, so two volumes use index 1.
    EXPECT_EQ(CurrentProgramId, BlendedSlicePrograms()[1]->GetProgram());
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(MultiVolumeSlices, OneVolumeBlendsCyanTimesItsColourAndBuildsAllTenPrograms) {
    const Flat a = MakeFlat(0.5f, Color(255, 160, 80, 255));
    Blend({a});
    Save("MultiVolumeBlendedOne.png");
    const Rgb cyan = Spectral(0, 1);
    EXPECT_NEAR(cyan[0], 0.0, 1e-12);
    EXPECT_NEAR(cyan[1], 1.0, 1e-12);
    EXPECT_NEAR(cyan[2], 1.0, 1e-12);
    // Written out by hand, so this check does not depend on BlendOf: cyan removes the red 255 and
    // keeps 160 and 80.
    ExpectAt(0, 0, {0, 160, 80}, "cyan times the colour");
    ExpectAt(100, 120, BlendOf({a}), "cyan times the colour");
    // One volume needs a single program, yet the first blend builds the whole array.
    for (const auto& program : BlendedSlicePrograms()) {
        ASSERT_TRUE(program);
        EXPECT_TRUE(program->IsLinked()) << program->GetLastError();
    }
}

TEST_F(MultiVolumeSlices, TwoVolumesBlendRedAndNearBlueHalved) {
    const Flat a = MakeFlat(0.5f, Color(255, 255, 255, 255));
    const Flat b = MakeFlat(0.75f, Color(255, 255, 255, 255));
    // Red sits at about 646.7. The second rank, at about 513.3, has a little red, about 0.05 after
    // the power and halving, and blue at 0.5.
    const Rgb red = Spectral(0, 2), blue = Spectral(1, 2);
    EXPECT_GT(red[0], 0.49);
    EXPECT_EQ(red[1] + red[2], 0.0);
    EXPECT_LT(blue[0], 0.2);
    EXPECT_GT(blue[2], 0.49);
    Blend({a, b});
    Save("MultiVolumeBlendedTwo.png");
    ExpectAt(View / 2, View / 2, BlendOf({a, b}), "red and near-blue");
}

TEST_F(MultiVolumeSlices, HiddenVolumeTakesNoColour) {
    const Flat a = MakeFlat(0.5f, Color(255, 160, 80, 255));
    const Flat hidden = MakeFlat(0.6f, Color(0, 255, 0, 255));
    const Flat c = MakeFlat(0.75f, Color(60, 200, 255, 255));
    // With the middle volume hidden, a and c take ranks 0 and 1 of two, not 0 and 2 of three.
    Blend({a, hidden, c}, {1});
    ExpectAt(View / 2, View / 2, BlendOf({a, c}), "the colours of two volumes");
}

TEST_F(MultiVolumeSlices, VoxelAtTheThresholdAddsNothing) {
    const Flat a = MakeFlat(0.5f, Color(255, 160, 80, 255));
    const Flat b = MakeFlat(0.75f, Color(60, 200, 255, 255));
    // Its voxels are discarded, but the volume is still shown and counted: the first keeps its
    // two-volume tint, red at one half, giving about (128, 0, 0).
    b.volume->lowerThreshold = 0.75f;
    Blend({a, b});
    const Rgb tint = Spectral(0, 2);
    ExpectAt(View / 2, View / 2,
             {int(std::lround(tint[0] * 255.0)), int(std::lround(tint[1] * 160.0)), int(std::lround(tint[2] * 80.0))},
             "only the first, in a two-volume colour");
}

TEST_F(MultiVolumeSlices, ElevenShownVolumesDrawTheFirstTen) {
    std::vector<Flat> volumes;
    // Red climbs from 100 to 250 and green falls from 250 to 50, so all the values fit in a byte
    // and a wrong choice of ten would alter the sum.
    for (int i = 0; i < 11; ++i)
        volumes.push_back(MakeFlat(0.5f, Color(std::uint8_t(100 + 15 * i), std::uint8_t(250 - 20 * i), 180, 255)));
    Blend(volumes);
    Save("MultiVolumeBlendedEleven.png");
    // The eleventh neither adds colour nor counts: tints and divisor are those of ten volumes.
    ExpectAt(View / 2, View / 2, BlendOf({volumes.begin(), volumes.begin() + 10}), "the first ten");
}

TEST_F(MultiVolumeSlices, NoShownVolumeDrawsNothing) {
    const Flat a = MakeFlat(0.5f, Color(255, 160, 80, 255));
    Blend({a}, {0});
    ExpectAt(10, 10, Background, "nothing");
    // The set still holds the hidden volume from the first call, so this again draws a set with
    // nothing shown.
    Blend({});
    ExpectAt(10, 10, Background, "nothing");
}

TEST_F(MultiVolumeSlices, ThePlaneFacesEitherWay) {
    const Flat a = MakeFlat(0.5f, Color(255, 160, 80, 255));
    set->AddVolume(a.volume);
    Clear();
    // The opposite normal must give the same picture, not an empty, culled one.
    set->DrawBlendedSlice(glm::dmat4(1.0), Point, -Normal);
    ReadBack();
    ExpectAt(10, 10, BlendOf({a}), "normal towards -z");
}

}  // namespace
