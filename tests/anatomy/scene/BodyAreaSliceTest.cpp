// The body area's slice grid: set-up from a definition, z to slice and
// back, scan-slice navigation with and without the clamp, and going to a
// structure of the tiny phantom.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <ostream>
#include <string>

#include "anatomy/reference/ElementManager.h"
#include "anatomy/support/BodyAreaFixture.h"
#include "anatomy/support/PhantomManifest.h"
#include "gl/window/WindowState.h"
#include "gui/widgets/ProgressIndicator.h"
#include "volume/elements/Element.h"
#include "volume/lighting/LightingSettings.h"

namespace {

using bodyareatest::BodyAreaFixture;
using bodyareatest::Definition;
using boost::property_tree::ptree;

// First 10, last 99, thickness 2.5 over an extent z of 250.
const Definition Ninety{7, 10, 99, 2.5, {300.0, 200.0, 250.0}, {12, 15, 20}};

class BodyAreaGrid : public BodyAreaFixture {};

// The two counts come from different inputs: sliceCount from the slice numbers, 99 - 10 + 1 = 90,
// and depth from the extent, 250 / 2.5 = 100. They need not agree, so one cannot stand in for the
// other.
TEST_F(BodyAreaGrid, ADefinitionSetsTheSliceValuesGridAndVoxelSizes) {
    SetUpFrom(Ninety);
    const BodyArea::Grid grid = area->GetGrid();
    EXPECT_EQ(grid.firstSlice, 10);
    EXPECT_EQ(grid.lastSlice, 99);
    EXPECT_EQ(grid.sliceCount, 90);
    EXPECT_EQ(grid.depth, 100);
    EXPECT_EQ(grid.sliceThickness, 2.5);
    EXPECT_EQ(grid.extent, glm::dvec3(300.0, 200.0, 250.0));
    // Both in-plane sides are divided by 512, so an extent of 300 by 200 gives voxels that are not
    // square: 0.5859375 by 0.390625.
    EXPECT_DOUBLE_EQ(grid.voxelSizeX, 300.0 / 512);
    EXPECT_DOUBLE_EQ(grid.voxelSizeY, 200.0 / 512);
    EXPECT_EQ(area->GetScanSlices(), Ninety.scanSlices);
    // Slice 0 starts at minus half the extent, -250 / 2 = -125, which puts z = 0 in the middle of
    // the volume. SliceToZ and ZToSlice count from zero; the first slice number, 10, plays no part
    // in them.
    EXPECT_EQ(area->SliceToZ(0), -125.0);
    EXPECT_EQ(area->ZToSlice(-125.0), 0);
}

// The slice is counted from zero at the bottom of the grid, without the first slice number added.
// The name ends up in the test's own name, so it must be unique and made of letters and digits.
struct ZCase {
    const char* name;
    double z;
    std::int32_t slice;
};

// GoogleTest finds this through argument-dependent lookup when it prints a parameter, so it has to
// stay in the namespace of ZCase. Without it a failure would show the struct as raw bytes.
void PrintTo(const ZCase& c, std::ostream* out) { *out << c.name; }

class BodyAreaZToSlice : public BodyAreaFixture, public ::testing::WithParamInterface<ZCase> {};

// Truncation toward zero: up to one slice below the grid is still slice 0.
TEST_P(BodyAreaZToSlice, TruncatesTowardZero) {
    SetUpFrom(Ninety);
    EXPECT_EQ(area->ZToSlice(GetParam().z), GetParam().slice);
    // The same z now goes in as a click, so the current slice has to follow the same rounding as
    // the direct conversion.
    area->SetClickPosition(glm::dvec4(1.0, 2.0, GetParam().z, 1.0));
    EXPECT_EQ(area->GetCurrentSlice(), GetParam().slice);
    // The index adds the first slice, and stays within the int32 range.
    const std::int64_t index = std::int64_t(GetParam().slice) + 10;
    // For the far case 2147483647 + 10 does not fit in int32, so the sum is made in 64 bits and
    // only then capped. A slice below the grid gives -1 + 10 = 9.
    EXPECT_EQ(area->GetCurrentSliceIndex(), std::min<std::int64_t>(index, std::numeric_limits<std::int32_t>::max()));
}

// The slice is (z + 125) / 2.5 with the fraction dropped. Nine tenths into slice four is z =
// -112.75, which gives 4.9 and so 4; half a slice below the grid gives -0.5 and so 0; a full slice
// below, z = -127.5, is the first to give -1. The value 1e300 is far beyond int32 and must stop at
// its maximum.
INSTANTIATE_TEST_SUITE_P(Cases, BodyAreaZToSlice,
                         ::testing::Values(ZCase{"StartOfSliceFour", -125.0 + 4 * 2.5, 4},
                                           ZCase{"NineTenthsIntoSliceFour", -125.0 + 4 * 2.5 + 0.9 * 2.5, 4},
                                           ZCase{"BottomOfTheGrid", -125.0, 0},
                                           ZCase{"HalfASliceBelowTheGrid", -125.0 - 0.5 * 2.5, 0},
                                           ZCase{"AlmostASliceBelowTheGrid", -125.0 - 0.999 * 2.5, 0},
                                           ZCase{"ASliceBelowTheGrid", -125.0 - 2.5, -1},
                                           ZCase{"LastSlice", -125.0 + 89 * 2.5, 89},
                                           ZCase{"FarOutsideStaysInRange", 1e300, 2147483647}),
                         [](const auto& info) { return std::string(info.param.name); });

// Thicknesses and extents where E.z/2 + SliceToZ(s) rounds below s slices:
// a plain truncation lands one slice short, and NextScanSlice then stays on
// that slice for ever.
TEST_F(BodyAreaGrid, EverySliceComesBackFromItsZAndNextReachesEveryScanSlice) {
    // Every index from 1 to 150 is a scan slice, so each step of the navigation below has to move
    // on by exactly one.
    std::set<std::int32_t> all;
    for (std::int32_t s = 1; s <= 150; ++s) all.insert(s);
    SetUpFrom(Definition{3, 1, 150, 0.7, {100.0, 100.0, 105.0}, all});
    std::int32_t missed = 0;
    // Each comparison adds 1 when the slice does not come back, so one expectation reports how
    // many were missed instead of up to 150 separate failures.
    for (std::int32_t s = 0; s < 150; ++s) missed += area->ZToSlice(area->SliceToZ(s)) != s;
    EXPECT_EQ(missed, 0);

    // The 0.35 is half the thickness of 0.7, so the walk starts mid-slice, away from the edges
    // where rounding decides. Slice 0 plus the first slice number 1 gives index 1.
    area->SetClickPosition(glm::dvec4(0.0, 0.0, area->SliceToZ(0) + 0.35, 1.0));
    ASSERT_EQ(area->GetCurrentSliceIndex(), 1);
    for (std::int32_t index = 2; index <= 150; ++index) {
        area->NextScanSlice();
        // A fatal assertion ends the walk at the first step that sticks; later steps would only
        // repeat the same failure.
        ASSERT_EQ(area->GetCurrentSliceIndex(), index);
    }
}

// A damaged definition: no thickness and the widest slice numbers. Every
// slice number stays a number within the int32 range instead of wrapping.
TEST_F(BodyAreaGrid, ADefinitionWithoutThicknessOrWithExtremeSlicesGivesNumbersInRange) {
    constexpr std::int32_t lowest = std::numeric_limits<std::int32_t>::min();
    constexpr std::int32_t highest = std::numeric_limits<std::int32_t>::max();
    // The count highest - lowest + 1 is 2 to the power 32, too large for int32, and the depth 10 /
    // 0 is infinite. Both must end at the highest int32.
    SetUpFrom(Definition{9, lowest, highest, 0.0, {10.0, 10.0, 10.0}, {lowest, 0, highest}});
    const BodyArea::Grid grid = area->GetGrid();
    EXPECT_EQ(grid.sliceCount, highest);
    EXPECT_EQ(grid.depth, highest);
    // With half the extent being 5, z = 1 gives 6 / 0, plus infinity, and z = -6 gives -1 / 0,
    // minus infinity. They go to opposite ends of the range, while z = -5 gives 0 / 0, which is
    // NaN and has no sign to follow, so it reads as 0.
    EXPECT_EQ(area->ZToSlice(1.0), highest);
    EXPECT_EQ(area->ZToSlice(-6.0), lowest);
    EXPECT_EQ(area->ZToSlice(-5.0), 0) << "0 / 0 is no slice number";

    // Slice and first slice number are now both at the top of the range, so their sum has to be
    // capped. The two scan slices lie 4294967295 apart, a distance that does not fit in int32
    // either, and stepping down and up again must still end on the highest index.
    SetUpFrom(Definition{9, highest, highest, 1.0, {10.0, 10.0, 10.0}, {lowest, highest}});
    area->SetClickPosition(glm::dvec4(0.0, 0.0, 1e12, 1.0));
    EXPECT_EQ(area->GetCurrentSliceIndex(), highest);
    area->PreviousScanSlice();
    area->NextScanSlice();
    EXPECT_EQ(area->GetCurrentSliceIndex(), highest);
}

TEST_F(BodyAreaGrid, ANumberWithoutADefinitionChangesNothing) {
    SetUpFrom(Ninety);
    // GLM takes columns, so this is a quarter turn about z: x goes to y and y goes to minus x.
    // With it the full matrix is no longer the identity, and a reset would show in the comparison
    // below.
    const glm::dmat4 turned = glm::dmat4(glm::dvec4(0, 1, 0, 0), glm::dvec4(-1, 0, 0, 0), glm::dvec4(0, 0, 1, 0),
                                         glm::dvec4(0, 0, 0, 1));
    area->SetViewTransform(turned, glm::dvec4(1.0, 2.0, 3.0, 1.0), 2.0);
    // A set-up that finds its definition turns this flag off, so finding it still on shows that
    // the call left the draw settings alone.
    SetSetting(&CurrentDrawSettings::Enabled3D, true);
    const BodyArea::Grid before = area->GetGrid();
    const glm::dmat4 m = area->GetFullMatrix();

    area->SetupFromDefinition(8);
    const BodyArea::Grid after = area->GetGrid();
    EXPECT_EQ(after.depth, before.depth);
    EXPECT_EQ(after.extent, before.extent);
    EXPECT_EQ(after.firstSlice, before.firstSlice);
    EXPECT_EQ(after.sliceThickness, before.sliceThickness);
    EXPECT_EQ(area->GetScanSlices(), Ninety.scanSlices);
    EXPECT_EQ(area->GetFullMatrix(), m);
    EXPECT_TRUE(CurrentSettings.Copy().Enabled3D) << "the draw settings are not reset";
}

// Definition 2 of the tiny phantom, as its manifest tells it.
TEST_F(BodyAreaGrid, TinysChestSetsGridZoomAndDistanceAndResetsSettingsAndLighting) {
    referencefiles::PlaceFile(scope, "BodyAreas.ykd", referencefiles::PhantomFile("BodyAreas.ykd"));
    LoadBodyAreaDefinitions();
    // The path uses a slash as its separator because the key BodyAreas.ykd holds a dot, at which
    // the default separator would split it in two.
    const ptree& chest =
        phantom::Manifest().get_child("files").get_child(ptree::path_type("BodyAreas.ykd/loaded/2", '/'));
    std::vector<double> extent;
    for (const auto& [key, value] : chest.get_child("extent")) extent.push_back(value.get_value<double>());
    // The three values are indexed from here on, so a manifest with a different number of them has
    // to end the test now.
    ASSERT_EQ(extent.size(), 3u);
    const double thickness = chest.get<double>("thickness");

    // Settings, lighting and scene transform are all moved before the set-up; if they were left
    // untouched, the checks for a reset could pass without one.
    SetSetting(&CurrentDrawSettings::Enabled3D, true);
    LightingSettings dim = LightingSettings::SceneDefaults();
    dim.LightingShininess = 3.0f;
    CurrentLighting.Set(dim);
    area->SetSceneTransform(glm::dmat4(2.0), glm::dvec4(5.0, 0.0, 0.0, 1.0), 3.0);

    area->SetupFromDefinition(2);
    const BodyArea::Grid grid = area->GetGrid();
    EXPECT_EQ(grid.extent, glm::dvec3(extent[0], extent[1], extent[2]));
    // The conversion drops the fraction, so a part slice at the end of the extent does not count
    // towards the depth.
    EXPECT_EQ(grid.depth, std::int32_t(extent[2] / thickness));
    EXPECT_EQ(grid.voxelSizeX, extent[0] / 512);
    EXPECT_EQ(grid.voxelSizeY, extent[1] / 512);
    EXPECT_EQ(grid.sliceThickness, thickness);
    EXPECT_EQ(grid.firstSlice, chest.get<std::int32_t>("first_slice"));
    EXPECT_EQ(area->GetScanSlices().size(), chest.get_child("scan_slices").size());

    // This is the diagonal of the extent's box. The zoom times the diagonal is three quarters of
    // the window height, and the distance is the diagonal itself. Both expected values pass
    // through float, as the exact comparisons would otherwise fail on the digits that float cannot
    // hold.
    const double length = std::sqrt(extent[0] * extent[0] + extent[1] * extent[1] + extent[2] * extent[2]);
    const CurrentDrawSettings settings = CurrentSettings.Copy();
    EXPECT_EQ(settings.Zoom2D.z, float(0.75 * GL::WindowHeight / length));
    EXPECT_EQ(settings.Translate3D.z, double(float(length)));
    EXPECT_FALSE(settings.Enabled3D);
    EXPECT_EQ(CurrentLighting.Copy(), LightingSettings::SceneDefaults());
    EXPECT_EQ(area->GetSceneMatrix(), glm::dmat4(1.0)) << "the alignment is reset";
}

enum class Step { Next, Previous };

// Both from and to are slice indices with the first slice number 10 included, as are the scan
// slices, so they can be compared with each other directly.
struct NavigationCase {
    const char* name;
    std::set<std::int32_t> scanSlices;
    std::int32_t from;  // slice index
    Step step;
    bool clamp;
    std::int32_t to;
};

void PrintTo(const NavigationCase& c, std::ostream* out) { *out << c.name; }

class BodyAreaNavigation : public BodyAreaFixture, public ::testing::WithParamInterface<NavigationCase> {};

TEST_P(BodyAreaNavigation, LandsOnTheExpectedSlice) {
    const NavigationCase& c = GetParam();
    Definition definition = Ninety;
    definition.scanSlices = c.scanSlices;
    SetUpFrom(definition);
    // Set after the set-up, because a set-up resets draw settings and could undo it.
    SetSetting(&CurrentDrawSettings::ClampScrollToggle, c.clamp);
    // Half a slice in, and somewhere off the axis: only z may change.
    area->SetClickPosition(glm::dvec4(3.5, -7.25, area->SliceToZ(c.from - 10) + 1.25, 1.0));
    // Taking 10 from the index gives the slice counted from zero: index 15 is slice 5, at z = -125
    // + 12.5 + 1.25 = -111.25. The start has to read back correctly, or the step's result would
    // mean nothing.
    ASSERT_EQ(area->GetCurrentSliceIndex(), c.from);
    if (c.step == Step::Next)
        area->NextScanSlice();
    else
        area->PreviousScanSlice();
    EXPECT_EQ(area->GetCurrentSliceIndex(), c.to);
    const glm::dvec4 click = BodyArea::GetClickPosition();
    EXPECT_EQ(click.x, 3.5);
    EXPECT_EQ(click.y, -7.25);
    EXPECT_EQ(click.w, 1.0);
}

const std::set<std::int32_t> ThreeScans{12, 15, 20};

// With scans at 12, 15 and 20, a step goes to the nearest scan in its direction: 13 up to 15, 17
// down to 15. With none left that way it moves one slice, 20 to 21, and the clamp then brings it
// back to 20. Going up from 11 ends on 12, so the clamp does not hold back a step that enters the
// range.
INSTANTIATE_TEST_SUITE_P(
    Cases, BodyAreaNavigation,
    ::testing::Values(NavigationCase{"NextGoesToTheNextScanSlice", ThreeScans, 15, Step::Next, true, 20},
                      NavigationCase{"PreviousGoesToThePreviousScanSlice", ThreeScans, 15, Step::Previous, true, 12},
                      NavigationCase{"NextBetweenScanSlices", ThreeScans, 13, Step::Next, true, 15},
                      NavigationCase{"PreviousBetweenScanSlices", ThreeScans, 17, Step::Previous, true, 15},
                      NavigationCase{"NextFromTheLastStepsOneSlice", ThreeScans, 20, Step::Next, false, 21},
                      NavigationCase{"NextFromTheLastClampedComesBack", ThreeScans, 20, Step::Next, true, 20},
                      NavigationCase{"PreviousFromTheFirstStepsOneSlice", ThreeScans, 12, Step::Previous, false, 11},
                      NavigationCase{"PreviousFromTheFirstClampedComesBack", ThreeScans, 12, Step::Previous, true,
                                     12},
                      NavigationCase{"NextBelowTheScansClampedStillGoesUp", ThreeScans, 11, Step::Next, true, 12},
                      NavigationCase{"NextWithoutScanSlicesStepsOne", {}, 15, Step::Next, false, 16},
                      NavigationCase{"PreviousWithoutScanSlicesStepsOne", {}, 15, Step::Previous, false, 14}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(BodyAreaGrid, WithoutScanSlicesFirstAndLastReadZeroAndAStepIsExactlyOneSlice) {
    Definition definition = Ninety;
    definition.scanSlices = {};
    SetUpFrom(definition);
    SetSetting(&CurrentDrawSettings::ClampScrollToggle, false);
    // An empty set has no first or last entry, so both read 0, a number outside this definition's
    // slices 10 to 99.
    EXPECT_EQ(area->GetFirstScanSlice(), 0);
    EXPECT_EQ(area->GetLastScanSlice(), 0);
    EXPECT_TRUE(area->IsSliceEmpty(15));
    area->SetClickPosition(glm::dvec4(0.0, 0.0, 10.25, 1.0));
    area->NextScanSlice();
    // The step adds the thickness to z and keeps the place within the slice, 10.25 to 12.75. These
    // values are exact in binary, so plain equality holds; two steps back then give 7.75.
    EXPECT_EQ(BodyArea::GetClickPosition().z, 10.25 + 2.5);
    area->PreviousScanSlice();
    area->PreviousScanSlice();
    EXPECT_EQ(BodyArea::GetClickPosition().z, 10.25 - 2.5);
}

TEST_F(BodyAreaGrid, FirstAndLastScanSliceAndEmptySlices) {
    SetUpFrom(Ninety);
    EXPECT_EQ(area->GetFirstScanSlice(), 12);
    EXPECT_EQ(area->GetLastScanSlice(), 20);
    // Empty means that the slice number is not in the scan set: 15 is in it, while 16 lies between
    // 15 and 20 without a scan.
    EXPECT_FALSE(area->IsSliceEmpty(15));
    EXPECT_TRUE(area->IsSliceEmpty(16));
}

// The tiny phantom's chest meshes in the structure group, under a chest
// definition whose scan slices leave the heart's slice out.
class BodyAreaGoToElement : public BodyAreaFixture {
protected:
    static constexpr std::int32_t HeartUid = 2000103;

    void SetUp() override {
        BodyAreaFixture::SetUp();
        // The function-local static runs the initialisation once per process, however many tests
        // use this fixture. WorkingDirectory is shared by the whole program, so it points to the
        // phantom only during the call and is then put back.
        static const bool initialised = [] {
            const String saved = WorkingDirectory;
            WorkingDirectory = phantom::Dir;
            ElementManager::Initialize();
            WorkingDirectory = saved;
            return true;
        }();
        (void)initialised;
        ProgressIndicator progress;
        // The meshes go into the structure group of the area itself. If loading fails, the fatal
        // assertion leaves SetUp and GoogleTest skips the test body, but still runs TearDown.
        ASSERT_TRUE(ElementManager::LoadBodyAreaElements(&area->GetAnatomicalStructures(), progress,
                                                         String(phantom::Dir + "/Viewer/Data/Y2.zip.tiny")));
        // An extent z of 120 at a thickness of 4 gives 30 slices. Scan slice 31 lies one past the
        // last slice, and navigation is still expected to reach it.
        SetUpFrom(Definition{2, 1, 30, 4.0, {128.0, 128.0, 120.0}, {21, 25, 31}});
    }
    // The order is the reverse of SetUp: the elements are unloaded first, then the base fixture is
    // taken down.
    void TearDown() override {
        ProgressIndicator unload;
        ElementManager::UnloadElements(unload);
        BodyAreaFixture::TearDown();
    }

    // The heart's box centre from the manifest.
    static glm::dvec3 HeartCentre() {
        // The bounds hold a pair of limits for each axis in the order x, y, z, so the centre is
        // the mean of each pair. ASSERT macros need a function returning void, so a missing heart
        // is recorded with ADD_FAILURE and the origin is returned.
        for (const auto& [key, s] : phantom::Manifest().get_child("structures")) {
            if (s.get<std::int32_t>("uid") != HeartUid) continue;
            std::vector<double> b;
            for (const auto& [k, v] : s.get_child("bounds")) b.push_back(v.get_value<double>());
            return glm::dvec3((b[0] + b[1]) / 2, (b[2] + b[3]) / 2, (b[4] + b[5]) / 2);
        }
        ADD_FAILURE() << "no heart in the manifest";
        return glm::dvec3(0.0);
    }
};

TEST_F(BodyAreaGoToElement, LandsOnTheBoxCentreThenOnAScanSlice) {
    const glm::dvec4 shift(3.0, -2.0, 5.0, 1.0);
    // Only the template is moved, so the heart's world centre is its manifest centre plus the
    // shift. The 5 in z is 1.25 slices, which takes the centre from index 28 to 29.
    area->SetTemplateTransform(glm::dmat4(1.0), shift, glm::dvec4(1.0));
    const glm::dvec3 centre = HeartCentre() + glm::dvec3(shift);
    // The centre itself lies in slice index 29, which has no scan: back to
    // 25, then on to 31.
    ASSERT_EQ(area->ZToSlice(centre.z) + 1, 29);

    area->GoToElement(HeartUid);
    const glm::dvec4 click = BodyArea::GetClickPosition();
    EXPECT_NEAR(click.x, centre.x, 1e-3);
    EXPECT_NEAR(click.y, centre.y, 1e-3);
    // The navigation changes z alone, so x and y are compared with the centre and z only through
    // its slice.
    EXPECT_EQ(area->GetCurrentSliceIndex(), 31);
}

TEST_F(BodyAreaGoToElement, OnAScanSliceTheClickIsTheBoxCentre) {
    // This second set-up makes the heart's own slice the only scan, so no navigation follows and z
    // can be compared with the box centre too.
    SetUpFrom(Definition{2, 1, 30, 4.0, {128.0, 128.0, 120.0}, {28}});
    const glm::dvec3 centre = HeartCentre();
    ASSERT_EQ(area->ZToSlice(centre.z) + 1, 28);
    area->GoToElement(HeartUid);
    const glm::dvec4 click = BodyArea::GetClickPosition();
    EXPECT_NEAR(click.x, centre.x, 1e-3);
    EXPECT_NEAR(click.y, centre.y, 1e-3);
    EXPECT_NEAR(click.z, centre.z, 1e-3);
}

TEST_F(BodyAreaGoToElement, AnUnknownUidOrAStructureWithoutAMeshDoesNothing) {
    // Slice 20 starts at z = -60 + 80 = 20, so the click is at 21 in index 21. The comparisons are
    // exact because the click must not be touched at all.
    const glm::dvec4 start(1.0, 2.0, area->SliceToZ(20) + 1.0, 1.0);
    area->SetClickPosition(start);
    area->GoToElement(1999998);
    EXPECT_EQ(BodyArea::GetClickPosition(), start);
    // Unlike the number above, this uid belongs to an element that exists but has no mesh, and so
    // no box to go to.
    area->GoToElement(Element::CreateCustom("No Mesh")->GetUid());
    EXPECT_EQ(BodyArea::GetClickPosition(), start);
}

}  // namespace
