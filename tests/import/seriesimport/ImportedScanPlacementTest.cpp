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
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(actual[i], expected[i], 1e-9) << what << " axis " << i;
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

namespace {

class ScanPlacementImport : public SeriesImportFixture {
protected:
    // The frame and the scan's box in the set's scene coordinates, and the
    // click there, as the slice pass maps them.
    struct Seen {
        vtkBoundingBox frame;
        vtkBoundingBox scan;
        glm::dvec3 click;
    };
    Seen Look(BasicVolumeTexture& volume) const {
        const std::shared_ptr<BodyArea> area = synk->GetBodyArea();
        const glm::dmat4 toScene = Volumes()->GetBaseMatrix() * glm::inverse(Volumes()->ComposeAlignment()) *
                                   glm::inverse(area->GetCentringTranslation() * area->GetViewMatrix());
        Seen seen;
        const glm::dvec3 half = area->GetGrid().extent * 0.5;
        for (int corner = 0; corner < 8; ++corner) {
            const glm::dvec4 w((corner & 1) ? half.x : -half.x, (corner & 2) ? half.y : -half.y,
                               (corner & 4) ? half.z : -half.z, 1.0);
            const glm::dvec4 s = toScene * w;
            seen.frame.AddPoint(s.x, s.y, s.z);
        }
        seen.scan = volume.ComputeBounds();
        seen.click = glm::dvec3(toScene * glm::dvec4(glm::dvec3(BodyArea::GetClickPosition()), 1.0));
        return seen;
    }
};

std::vector<String> CtSmallSeries(const fs::path& folder) {
    const testsupport::ToolRun run = testsupport::RunPythonTool("ct_small_series.py", "'" + folder.string() + "' 24");
    EXPECT_EQ(run.exitCode, 0) << run.output;
    std::vector<String> files;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) files.push_back(String(entry.path().string()));
    std::sort(files.begin(), files.end());
    return files;
}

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
