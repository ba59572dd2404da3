// Where an imported scan lands: outside the body area's frame it moves to
// the frame's centre through its alignment translation and the click goes
// to its centre; inside the frame it stays, and the click moves only when
// the slice shown misses the scan. Then through the import road: pydicom's
// CT_small, 24 slices in its own coordinates far from the chest, lands in
// the frame with a log line, while the fixtures' CT inside the chest stays;
// the user's later alignment of an imported scan is reused when the same
// files are imported again.
#include <gtest/gtest.h>

#include <vtkBoundingBox.h>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/matrix.hpp>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "anatomy/scene/BodyArea.h"
#include "foundation/paths/NativePath.h"
#include "import/dicom/DicomTag.h"
#include "import/seriesimport/ImportedScanPlacement.h"
#include "import/seriesimport/ModalImportPrompt.h"
#include "import/seriesimport/SeriesImportFixture.h"
#include "support/LogCapture.h"
#include "support/PythonTool.h"
#include "volume/data/BasicVolumeTexture.h"

using namespace seriesimporttest;
namespace fs = std::filesystem;

namespace {

// World to scene for a frame of 350 mm whose corner is the scene's origin.
const glm::dmat4 kWorldToScene = glm::translate(glm::dmat4(1.0), glm::dvec3(175.0));
const glm::dvec3 kExtent(350.0);
const glm::dvec4 kAxial(0.0, 0.0, 1.0, 0.0);

void ExpectNear(const glm::dvec3& actual, const glm::dvec3& expected, const char* what) {
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(actual[i], expected[i], 1e-6) << what << " axis " << i;
}

}  // namespace

TEST(ImportedScanPlacement, AScanOutsideTheFrameMovesToItsCentreAndTheClickFollows) {
    // CT_small's box: x from -158 mm, all of it before the frame's corner.
    const glm::dvec3 minimum(-158.1, -179.0, -75.7), maximum(-73.5, -94.4, 44.3);
    const ScanPlacement placement =
        PlaceImportedScan(kWorldToScene, kExtent, minimum, maximum, glm::dvec4(0, 0, 0, 1), kAxial);
    EXPECT_TRUE(placement.moved);
    ExpectNear(placement.shift, glm::dvec3(175.0) - (minimum + maximum) * 0.5, "shift");
    EXPECT_TRUE(placement.clickMoved);
    ExpectNear(glm::dvec3(placement.click), glm::dvec3(0.0), "click at the frame's centre");

    // Touching the frame is not meeting it.
    const ScanPlacement touching = PlaceImportedScan(kWorldToScene, kExtent, glm::dvec3(-10.0, 0.0, 0.0),
                                                     glm::dvec3(0.0, 10.0, 10.0), glm::dvec4(0, 0, 0, 1), kAxial);
    EXPECT_TRUE(touching.moved);
}

TEST(ImportedScanPlacement, AScanInTheFrameStaysAndTheClickMovesOnlyWhenTheSliceMissesIt) {
    const glm::dvec3 minimum(10.0), maximum(20.0);
    // The slice 15 mm up the frame cuts the scan: nothing moves.
    const glm::dvec4 through(-170.0, 30.0, -160.0, 1.0);
    const ScanPlacement kept = PlaceImportedScan(kWorldToScene, kExtent, minimum, maximum, through, kAxial);
    EXPECT_FALSE(kept.moved);
    EXPECT_FALSE(kept.clickMoved);
    ExpectNear(glm::dvec3(kept.click), glm::dvec3(through), "click kept");

    // The slice at the frame's middle misses it: the click goes to its centre.
    const ScanPlacement shown =
        PlaceImportedScan(kWorldToScene, kExtent, minimum, maximum, glm::dvec4(0, 0, 0, 1), kAxial);
    EXPECT_FALSE(shown.moved);
    ExpectNear(shown.shift, glm::dvec3(0.0), "no shift");
    EXPECT_TRUE(shown.clickMoved);
    ExpectNear(glm::dvec3(shown.click), glm::dvec3(15.0 - 175.0), "click at the scan's centre");
}

// The set's first scan has its file's origin at the frame's centre: it
// meets the frame from a corner, and is centred all the same; a scan the
// user aligned before goes back to where its centre was, even outside the
// frame.
TEST(ImportedScanPlacement, TheSetsFirstScanIsCentredAndAnAlignedScanGoesBackToItsCentre) {
    struct Case {
        const char* what;
        PlacementRule rule;
        glm::dvec3 minimum, maximum;
        bool moved;
    };
    // The frame's centre in the scene is (175, 175, 175).
    const Case cases[] = {
        {"corner at the centre, first scan", PlacementRule::Centre, glm::dvec3(175.0), glm::dvec3(195.0, 195.0, 255.0), true},
        {"corner at the centre, joining others", PlacementRule::IntoTheFrame, glm::dvec3(175.0),
         glm::dvec3(195.0, 195.0, 255.0), false},
        {"already centred, first scan", PlacementRule::Centre, glm::dvec3(165.0), glm::dvec3(185.0), false},
        {"aligned before with its centre at the frame's", PlacementRule::AtStoredCentre, glm::dvec3(-100.0),
         glm::dvec3(-50.0), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The stored centre in world coordinates is the frame's centre, so
        // every moving rule here lands the scan there.
        const ScanPlacement placement =
            PlaceImportedScan(kWorldToScene, kExtent, c.minimum, c.maximum, glm::dvec4(0, 0, 0, 1), kAxial, c.rule,
                              glm::dvec4(0.0, 0.0, 0.0, 1.0));
        EXPECT_EQ(placement.moved, c.moved);
        const glm::dvec3 centre = (c.minimum + c.maximum) * 0.5;
        ExpectNear(placement.shift, c.moved ? glm::dvec3(175.0) - centre : glm::dvec3(0.0), "shift");
        // The slice shown goes to the scan's centre whenever it moved or
        // the slice misses it.
        const glm::dvec3 landed = centre + placement.shift;
        const bool sliceCuts = landed.z - (c.maximum.z - c.minimum.z) * 0.5 <= 175.0 &&
                               175.0 <= landed.z + (c.maximum.z - c.minimum.z) * 0.5;
        EXPECT_EQ(placement.clickMoved, placement.moved || !sliceCuts);
        if (placement.clickMoved) ExpectNear(glm::dvec3(placement.click), landed - glm::dvec3(175.0), "click");
    }
}

namespace {

using ScanPlacementImport = SeriesImportFixture;

// The scan's centre at the frame's centre, and the slice shown through it.
void ExpectCentredWithTheSliceThrough(const Seen& seen) {
    ExpectNear(seen.ScanCentre(), seen.FrameCentre(), "the scan's centre at the frame's");
    ExpectNear(seen.click, seen.ScanCentre(), "the slice shown is the scan's centre slice");
}

std::vector<String> SmallSeries(const fs::path& folder, const std::string& arguments) {
    const testsupport::ToolRun run = testsupport::RunPythonTool("ct_small_series.py", "'" + folder.string() + "' " + arguments);
    EXPECT_EQ(run.exitCode, 0) << run.output;
    std::vector<String> files;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) files.push_back(String(entry.path().string()));
    std::sort(files.begin(), files.end());
    return files;
}

std::vector<String> CtSmallSeries(const fs::path& folder) { return SmallSeries(folder, "24"); }

}  // namespace

TEST_F(ScanPlacementImport, CtSmallFarFromTheChestLandsInTheFrameWithTheClickAtItsCentre) {
    LoadChest();
    const DicomDirectory::Pointer directory = importtest::FiledDirectory(CtSmallSeries(scope.Path() / "ct-small"));
    const ImportDicomSeries::Pointer series = importtest::OnlySeries(*directory);
    ASSERT_TRUE(series);
    testsupport::LogCapture log;
    PACSImport::AskImportMode(series);
    Answer("Append To Images");
    RunChecksAndLoad();
    ASSERT_EQ(Volumes()->GetCount(), 2u);
    const auto volume = Volumes()->GetVolumes().back();

    bool placed = false;
    for (const std::string& message : log.Messages())
        placed = placed || message.rfind("Placed CT small x24 at the body area's centre, moved by (", 0) == 0;
    EXPECT_TRUE(placed) << "the move is logged";
    const LocalPlacement local = volume->GetLocalPlacement();
    EXPECT_GT(glm::length(glm::dvec3(local.translation)), 50.0) << "moved through its alignment translation";

    const Seen seen = Look(*volume);
    EXPECT_TRUE(seen.frame.Intersects(seen.scan)) << "the scan meets the frame";
    double centre[3];
    seen.scan.GetCenter(centre);
    EXPECT_NEAR(seen.click.x, centre[0], 1e-6);
    EXPECT_NEAR(seen.click.y, centre[1], 1e-6);
    EXPECT_NEAR(seen.click.z, centre[2], 1e-6) << "the slice shown is the scan's centre slice";
}

TEST_F(ScanPlacementImport, TheFixtureCtInsideTheChestStaysWhereItsFilesPutIt) {
    LoadChest();
    testsupport::LogCapture log;
    PACSImport::AskImportMode(ct.series);
    Answer("Append To Images");
    RunChecksAndLoad();
    ASSERT_EQ(Volumes()->GetCount(), 2u);
    const auto volume = Volumes()->GetVolumes().back();
    for (const std::string& message : log.Messages()) EXPECT_EQ(message.rfind("Placed ", 0), std::string::npos) << message;
    EXPECT_EQ(volume->GetLocalPlacement().translation, glm::dvec4(0.0, 0.0, 0.0, 1.0));
    const Seen seen = Look(*volume);
    EXPECT_TRUE(seen.frame.Intersects(seen.scan));
}

TEST_F(ScanPlacementImport, ASeriesWithMissingSlicesIsToldOnce) {
    LoadChest();
    const fs::path folder = scope.Path() / "ct-small-gapped";
    const testsupport::ToolRun run = testsupport::RunPythonTool("ct_small_series.py", "'" + folder.string() + "' 24 6-10");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    std::vector<String> files;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) files.push_back(String(entry.path().string()));
    const DicomDirectory::Pointer directory = importtest::FiledDirectory(files);
    const ImportDicomSeries::Pointer series = importtest::OnlySeries(*directory);
    ASSERT_TRUE(series);
    PACSImport::AskImportMode(series);
    Answer("Append To Images");
    RunChecksAndLoad();
    ASSERT_EQ(Volumes()->GetCount(), 2u);
    EXPECT_EQ(box->GetTitle(), "Missing Slices");
    EXPECT_EQ(box->GetMessage(), "The series has 5 missing slices between -55.7 mm and -25.7 mm; they are shown empty.");
    EXPECT_EQ(box->progressAttached.size(), 1u) << "told once";
}

TEST_F(ScanPlacementImport, TheUsersAlignmentOfAnImportedScanIsReusedAtItsNextImport) {
    LoadChest();
    const DicomDirectory::Pointer directory = importtest::FiledDirectory(CtSmallSeries(scope.Path() / "ct-small"));
    const ImportDicomSeries::Pointer series = importtest::OnlySeries(*directory);
    ASSERT_TRUE(series);
    const auto importReplacing = [&] {
        PACSImport::AskImportMode(series);
        Answer("Replace All Images");
        RunChecksAndLoad();
    };
    importReplacing();
    ASSERT_EQ(Volumes()->GetCount(), 1u);
    const auto first = Volumes()->GetVolumes().front();
    const std::shared_ptr<BodyArea> area = synk->GetBodyArea();
    ASSERT_TRUE(area);

    // The user moves the anatomy onto the scan, as the key form does; the
    // save runs at the next drain of the render tasks.
    const BodyArea::TemplateTransform before = area->GetTemplateTransform();
    const glm::dvec4 aligned = before.translation + glm::dvec4(7.0, -4.0, 3.0, 0.0);
    area->SetTemplateTransform(before.rotation, aligned, before.scale);
    RenderTaskQueue::RunAll();
    const String document = synk->DocumentPath("Alignment.");
    ASSERT_FALSE(document.empty()) << "the imported scan has a key for its documents";
    ASSERT_TRUE(fs::exists(ToNativePath(document))) << document;

    importReplacing();
    ASSERT_EQ(Volumes()->GetCount(), 1u);
    const auto again = Volumes()->GetVolumes().front();
    ASSERT_NE(again, first) << "a new volume from the same files";
    const glm::dvec4 reused = area->GetTemplateTransform().translation;
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(reused[i], aligned[i], 1e-6) << "axis " << i;
    EXPECT_EQ(synk->DocumentPath("Alignment."), document) << "keyed by the scan's contents";
    EXPECT_EQ(again->GetLocalPlacement().translation, first->GetLocalPlacement().translation)
        << "the scan itself lands where it did";
}

// pydicom's MR_small made coarse (ten slices 8 mm apart) replacing the
// chest: the set's only scan, centred in the frame with the slice view at
// its centre slice, not seen from its corner.
TEST_F(ScanPlacementImport, ACoarseMrReplacingTheChestIsCentredWithTheSliceAtItsCentre) {
    LoadChest();
    const DicomDirectory::Pointer directory = importtest::FiledDirectory(SmallSeries(scope.Path() / "mr-small", "mr"));
    const ImportDicomSeries::Pointer series = importtest::OnlySeries(*directory);
    ASSERT_TRUE(series);
    testsupport::LogCapture log;
    PACSImport::AskImportMode(series);
    Answer("Replace All Images");
    RunChecksAndLoad();
    ASSERT_EQ(Volumes()->GetCount(), 1u);
    const auto volume = Volumes()->GetFirst().lock();
    ASSERT_TRUE(volume);
    EXPECT_EQ(volume->name, "MR small x10");
    bool placed = false;
    for (const std::string& message : log.Messages())
        placed = placed || message.rfind("Placed MR small x10 at the body area's centre, moved by (", 0) == 0;
    EXPECT_TRUE(placed) << "the move is logged";
    ExpectCentredWithTheSliceThrough(Look(*volume));
}

// The alignment the user gives an appended scan is the scan's own: the
// same files imported again the next day land where the user moved them,
// not at the frame's centre once more, whether they replace the chest (a
// set of their own: the scan's own document) or join it again (the same
// set: its document and the scan's).
TEST_F(ScanPlacementImport, AnAppendedScanTheUserMovedLandsThereWhenImportedAgain) {
    const fs::path files = scope.Path() / "ct-small";
    const auto import = [&](const char* answer) -> std::shared_ptr<BasicVolumeTexture> {
        const DicomDirectory::Pointer directory = importtest::FiledDirectory(CtSmallSeries(files));
        const ImportDicomSeries::Pointer series = importtest::OnlySeries(*directory);
        if (!series) return nullptr;
        PACSImport::AskImportMode(series);
        Answer(answer);
        RunChecksAndLoad();
        return Volumes()->GetCount() > 0 ? Volumes()->GetVolumes().back() : nullptr;
    };
    // Where the scan sits in the frame: its centre from the frame's.
    const auto inTheFrame = [this](BasicVolumeTexture& volume) {
        const Seen seen = Look(volume);
        return seen.ScanCentre() - seen.FrameCentre();
    };
    LoadChest();
    const auto first = import("Append To Images");
    ASSERT_TRUE(first);
    ASSERT_EQ(first->name, "CT small x24");
    ASSERT_EQ(Volumes()->GetCount(), 2u);
    ExpectNear(inTheFrame(*first), glm::dvec3(0.0), "centred at its first import");

    // The user moves the images in QuadView: the set's global translation;
    // the save runs at the next drain of the render tasks.
    const glm::dvec4 move(12.0, -8.0, 5.0, 0.0);
    Volumes()->EditGlobalTransform([&](VolumeTexture::GlobalTransform& t) { t.translation += move; });
    RenderTaskQueue::RunAll();
    const String own = ScanDocumentPath(first->GetKeptHash());
    ASSERT_TRUE(fs::exists(ToNativePath(own))) << "the scan's own document: " << own;
    const glm::dvec3 moved = inTheFrame(*first);
    ASSERT_GT(glm::length(moved), 10.0);

    // The next day, replacing the chest.
    {
        testsupport::LogCapture log;
        const auto alone = import("Replace All Images");
        ASSERT_TRUE(alone);
        ASSERT_EQ(Volumes()->GetCount(), 1u);
        EXPECT_NE(alone, first) << "a new volume from the same files";
        EXPECT_TRUE(log.HasMessage("Placed CT small x24 where it was aligned before"));
        ExpectNear(inTheFrame(*alone), moved, "where the user moved it, alone");
    }

    // And joining the chest again.
    ModalImportPrompt::ReplaceSceneVolumes();
    RenderTaskQueue::RunAll();
    LoadChest();
    testsupport::LogCapture log;
    const auto again = import("Append To Images");
    ASSERT_TRUE(again);
    ASSERT_EQ(Volumes()->GetCount(), 2u);
    EXPECT_TRUE(log.HasMessage("Placed CT small x24 where it was aligned before"));
    ExpectNear(inTheFrame(*again), moved, "where the user moved it, beside the chest");
    ExpectNear(glm::dvec3(again->GetLocalPlacement().translation), glm::dvec3(first->GetLocalPlacement().translation),
               "its own placement as the user left it");
}

TEST(ImportedScanPlacement, AnAlignedScanOutsideTheFrameStaysOutside) {
    // Stored where the user left it, 40 mm beyond the frame's corner.
    const glm::dvec4 stored(-215.0, -215.0, -215.0, 1.0);
    const ScanPlacement placement = PlaceImportedScan(kWorldToScene, kExtent, glm::dvec3(10.0), glm::dvec3(30.0),
                                                      glm::dvec4(0, 0, 0, 1), kAxial, PlacementRule::AtStoredCentre,
                                                      stored);
    EXPECT_TRUE(placement.moved);
    ExpectNear(placement.shift, glm::dvec3(-40.0) - glm::dvec3(20.0), "to the stored centre");
    EXPECT_TRUE(placement.clickMoved);
    ExpectNear(glm::dvec3(placement.click), glm::dvec3(stored), "the slice through it");
}
