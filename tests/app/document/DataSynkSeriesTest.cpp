// The scene controller on the DICOM road, with the series loader the
// document lends it: body area 2 of the tiny phantom (the chest), its series
// converted and cached once, the heart's volume and its stencil; and the
// document's centring on the tumour target that the controller asks for.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <numbers>

#include <glm/vector_relational.hpp>

#include "anatomy/scene/BodyArea.h"
#include "anatomy/support/DataSynkFixture.h"
#include "app/document/GLDocument.h"
#include "app/document/SceneHookFill.h"
#include "gl/meshes/ComplexObject.h"
#include "gl/meshes/MeshTestSupport.h"
#include "gui/forms/MessageBoxForm.h"
#include "import/preview/ImportVolumeHook.h"
#include "import/scan/DicomFileFiling.h"
#include "import/seriesimport/PACSImport.h"
#include "import/server/StoreSCP.h"
#include "import/tree/DicomDirectory.h"
#include "gui/progress/PromptForm.h"
#include "support/LogCapture.h"
#include "volume/data/DeferredCacheWrite.h"
#include "volume/data/SeriesVolume.h"
#include "volume/set/VolumeTexture.h"

namespace {

// Loads the chest through the scene controller and measures what comes out: the scan and its
// cache, the attached meshes, the volume told in a message box and the stencil volumes added
// beside the scan. A load takes three steps in order, which LoadChest bundles: LoadBodyArea, the
// structure load, then the wait for the cache writes. FillSceneHooks connects the controller to
// the document. The hooks, the message box and the primary document are global state, so whatever
// a test installs is taken out again. A second fixture checks centring with a document of its own
// and without the series.
constexpr std::int32_t Heart = 2000103;
// The phantom's heart: an ellipsoid of half axes 15, 13 and 17 mm.
const double HeartVolume = 4.0 / 3.0 * std::numbers::pi * 15 * 13 * 17;

// The voxels the stencil kept (every other is 0), times the voxel volume.
double FilledVolume(const BasicVolumeTexture& volume) {
    // Takes the smaller of the buffer length and the grid size, so the loop neither reads past the
    // buffer nor counts entries beyond the grid. The cast comes first so that the product is
    // formed in size_t and not in int. For example, 1000 filled voxels of 1 x 1 x 2 mm give 2000
    // cubic millimetres.
    std::size_t filled = 0;
    const std::size_t count = std::min(volume.voxels.size(), std::size_t(volume.dimensions.x) * volume.dimensions.y * volume.dimensions.z);
    for (std::size_t i = 0; i < count; ++i)
        if (volume.voxels[i] > 0.0f) ++filled;
    return double(filled) * volume.spacing.x * volume.spacing.y * volume.spacing.z;
}

class DataSynkSeries : public synktest::DataSynkFixture {
protected:
    void SetUp() override {
        DataSynkFixture::SetUp();
        FillSceneHooks();
    }
    void TearDown() override {
        // The loader and the import hook outlive the fixture object, so they are cleared here,
        // before the base class takes down what it set up.
        SetBodyAreaSeriesLoader({});
        SetImportVolumeHook(nullptr);
        TheMessageBoxForm = nullptr;
        DataSynkFixture::TearDown();
    }

    // Body area 2 with its structures, and the series cache written as the
    // program writes it after its first frame (or at its end).
    void LoadChest() {
        // The wait comes last because the cache is written apart from the load; a test that looked
        // at the folder or loaded again sooner could find it unfinished.
        synk->LoadBodyArea(2, 0, -1);
        RunStructureLoad();
        WaitForVolumeCacheWrites();
    }
};

}  // namespace

TEST_F(DataSynkSeries, TheChestLoadsItsSeriesCachesItAndAttachesEveryMesh) {
    {
        // Lives only for this block, so the message expected from the second load cannot be
        // mistaken for one from the first.
        testsupport::LogCapture log;
        LoadChest();
        EXPECT_FALSE(log.HasMessage("Loaded the series from a set file")) << "converted from the DICOM files";
    }
    const std::shared_ptr<VolumeTexture> volumes = synk->GetVolumeTexture();
    ASSERT_EQ(volumes->GetCount(), 1u);
    EXPECT_EQ(volumes->GetFirst().lock()->name, "Series");
    // is_empty throws when the folder does not exist, so a cache that was never created fails the
    // test too.
    EXPECT_FALSE(std::filesystem::is_empty(scope.Native("Images"))) << "the series cache written";
    synktest::ExpectEveryMeshAttached(synk->GetBodyArea()->GetAnatomicalStructures(), 2);

    testsupport::LogCapture log;
    // Loading the same area again in this process stands for the second start; what it finds on
    // disk is what the first load wrote.
    synk->LoadBodyArea(2, 0, -1);
    RunStructureLoad();
    EXPECT_TRUE(log.HasMessage("Loaded the series from a set file")) << "the second start reads the cache";
}

TEST_F(DataSynkSeries, WithoutTheLoaderTheChestHasNoScan) {
    // Takes out the loader SetUp installed. The load still runs to its end and leaves an empty
    // volume set, not a missing one.
    SetBodyAreaSeriesLoader({});
    LoadChest();
    EXPECT_EQ(synk->GetVolumeTexture()->GetCount(), 0u) << "no bitmap slices for the chest either";
}

TEST_F(DataSynkSeries, TheHeartsVolumeIsToldInCubicCentimetres) {
    LoadChest();
    // The controller reports through the global TheMessageBoxForm; the local pointer is kept to
    // read the title and text back.
    const auto box = std::make_shared<MessageBoxForm>();
    TheMessageBoxForm = box;
    synk->ShowElementVolume(Element::Find(Heart));
    EXPECT_EQ(box->GetTitle(), "Volume Calculations");
    const String message = box->GetMessage();
    const String prefix = "The volume of 'Heart' is ";
    ASSERT_EQ(message.rfind(prefix, 0), 0u) << message;
    // The prefix was asserted above, so the rest begins with the number; stod stops at the first
    // character that does not belong to it and ignores the unit.
    const double told = std::stod(message.substr(prefix.size()));
    // The ellipsoid holds about 13886 cubic millimetres, so 13.89 is expected, give or take 0.14,
    // as a mesh only approximates the curved surface.
    EXPECT_NEAR(told, HeartVolume / 1000, HeartVolume / 1000 * 0.01);
    EXPECT_NE(message.find(" cubic centimeters (cm^3)."), std::string::npos);

    // A box has flat faces, so its mesh volume is exact and the whole text can be compared: 25 x
    // 10 x 10 is 2500 cubic millimetres, told as 2.500000.
    Element* block = Element::CreateCustom("Block");
    Element::AttachObject(block, std::make_shared<ComplexObject>(meshtest::Box({0, 0, 0}, {25, 10, 10}), false),
                          Element::KindReference);
    synk->ShowElementVolume(block);
    EXPECT_EQ(box->GetMessage(), "The volume of 'Block' is 2.500000 cubic centimeters (cm^3).");
}

TEST_F(DataSynkSeries, TheHeartsStencilLiesOnTheScanWithItsWindow) {
    LoadChest();
    const std::shared_ptr<VolumeTexture> volumes = synk->GetVolumeTexture();
    const auto scan = volumes->GetFirst().lock();
    // Set before the stencil is made, to values the checks below look for again, so they show that
    // the stencil takes its window and threshold from the scan.
    scan->transferFunction.SetWindowMinimum(0.2f);
    scan->transferFunction.SetWindowMaximum(0.7f);
    scan->lowerThreshold = 0.3f;
    synk->MakeStencilVolume(Element::Find(Heart));
    ASSERT_EQ(volumes->GetCount(), 2u);
    const auto stencil = volumes->FindByName("Heart Image Stencil From (Heart)").lock();
    ASSERT_TRUE(stencil);
    // Counting whole voxels gives the curved surface steps, hence the 3 percent, about 417 cubic
    // millimetres either way.
    EXPECT_NEAR(FilledVolume(*stencil), HeartVolume, HeartVolume * 0.03);
    EXPECT_EQ(stencil->GetLocalPlacement(), scan->GetLocalPlacement());
    EXPECT_EQ(stencil->GetFixedMatrix(), scan->GetFixedMatrix());
    EXPECT_EQ(stencil->GetOrigin(), scan->GetOrigin());
    EXPECT_FLOAT_EQ(stencil->transferFunction.GetWindowMinimum(), 0.2f);
    EXPECT_FLOAT_EQ(stencil->transferFunction.GetWindowMaximum(), 0.7f);
    EXPECT_FLOAT_EQ(stencil->lowerThreshold.load(), 0.3f);
}

TEST_F(DataSynkSeries, AStructureOutsideTheAnatomyIsCutWhereItIsOnTheImage) {
    LoadChest();
    const auto scan = synk->GetVolumeTexture()->GetFirst().lock();
    // A block in the image's own coordinates, well inside it.
    const glm::dvec3 size = glm::dvec3(scan->dimensions) * scan->spacing;
    // Spans a quarter of the image along each axis: on an axis 100 mm long, from 25 to 50. That
    // leaves room on every side for a misplaced block to show up as voxels outside.
    const glm::dvec3 lo = size * 0.25, hi = size * 0.5;
    Element* block = Element::CreateCustom("Marker");
    Element::AttachObject(block, std::make_shared<ComplexObject>(meshtest::Box(lo, hi), false),
                          Element::KindReference);
    synk->MakeStencilVolume(block);
    const auto stencil = synk->GetVolumeTexture()->FindByName("Marker Image Stencil From (Marker)").lock();
    ASSERT_TRUE(stencil);
    // Every kept voxel lies in the block (a voxel of slack for the edges),
    // and the block is mostly kept: the scan is blank only in places there.
    const glm::ivec3 dims = stencil->dimensions;
    std::size_t outside = 0;
    for (int z = 0; z < dims.z; ++z)
        for (int y = 0; y < dims.y; ++y)
            for (int x = 0; x < dims.x; ++x) {
                // x runs fastest, then y, then z: in a grid of 10 x 10 x 10 the voxel (1, 2, 3)
                // has index (3 * 10 + 2) * 10 + 1 = 321.
                if (stencil->voxels[(std::size_t(z) * dims.y + y) * dims.x + x] <= 0.0f) continue;
                const glm::dvec3 p = glm::dvec3(x, y, z) * stencil->spacing;
                if (glm::any(glm::lessThan(p, lo - stencil->spacing)) || glm::any(glm::greaterThan(p, hi + stencil->spacing)))
                    ++outside;
            }
    EXPECT_EQ(outside, 0u) << "rasterised with the identity";
    const glm::dvec3 extent = hi - lo;
    // Without this an empty stencil would pass, as it has no voxel outside the block either.
    EXPECT_GT(FilledVolume(*stencil), 0.8 * extent.x * extent.y * extent.z);
}

TEST_F(DataSynkSeries, StencilFailuresAreLoggedOrTold) {
    {
        testsupport::LogCapture log;
        synk->MakeStencilVolume(nullptr);
        EXPECT_TRUE(log.HasMessage("Missing Lookup for Stencil"));
    }
    // Both flags are set before the load, so the body area arrives with a volume set that holds no
    // scan.
    NoBodyArea = NoBodyAreaTexture = true;
    synk->LoadBodyArea(2, 0, -1);
    {
        testsupport::LogCapture log;
        synk->MakeStencilVolume(Element::Find(Heart));
        EXPECT_TRUE(log.HasMessage("Missing Texture for Stencil")) << "an empty scan set";
    }
    // The next load brings the scan back while NoBodyArea stays set. What is lacking now is the
    // element's mesh, and that failure is told in the message box instead of the log.
    NoBodyAreaTexture = false;
    synk->LoadBodyArea(2, 0, -1);
    const auto box = std::make_shared<MessageBoxForm>();
    TheMessageBoxForm = box;
    synk->MakeStencilVolume(Element::CreateCustom("Meshless"));
    EXPECT_EQ(box->GetTitle(), "Stencil Error");
    EXPECT_EQ(box->GetMessage(), "Unable to calculate a stencil map for 'Meshless'.");
    // The one volume is the scan: a failed stencil adds nothing to the set.
    EXPECT_EQ(synk->GetVolumeTexture()->GetCount(), 1u);

    // Done before the capture starts, so that whatever the change itself logs is not counted
    // below.
    synk->ChangeBodyArea(-1);
    testsupport::LogCapture log;
    synk->MakeStencilVolume(Element::Find(Heart));
    EXPECT_TRUE(log.Messages().empty()) << "without a body area nothing happens";
}

// Targets 0 and -1 mean no target, even when an element carries that uid.
class CentringOnTheTarget : public synktest::DataSynkFixture, public ::testing::WithParamInterface<int> {};

TEST_P(CentringOnTheTarget, MovesTheClickOnlyForATargetAboveZero) {
    NoBodyArea = true;
    synk->LoadBodyArea(1, 0, -1);
    const auto document = std::make_shared<GLDocument>();
    PrimaryDocument = document;
    const std::int32_t uid = GetParam();
    // Creates the element for 0 and -1 as well, and it gets a mesh below, so a click that stays
    // put is due to the uid and not to a missing target.
    Element* target = Element::FindOrCreate(uid);
    ASSERT_TRUE(target);
    Element::AttachObject(target, std::make_shared<ComplexObject>(meshtest::Box({40, 40, 20}, {60, 60, 30}), false),
                          Element::KindReference);
    // Start from a reset click and remember it; the comparison after CenterOnTarget needs only to
    // see whether it changed.
    synk->GetBodyArea()->ResetClickPosition();
    const glm::dvec4 before = BodyArea::GetClickPosition();
    document->TumorModeTargetUID = uid;
    // Called after PrimaryDocument and its target uid are set, so the centring finds this test's
    // document.
    FillSceneHooks();
    CenterOnTarget();
    const bool moved = BodyArea::GetClickPosition() != before;
    EXPECT_EQ(moved, uid > 0);
    // Takes the box off the element again, since elements are looked up by uid outside any one
    // test.
    Element::AttachObject(target, nullptr, Element::KindReference);
    document->StoreServer->Stop();
    PrimaryDocument.reset();
}

INSTANTIATE_TEST_SUITE_P(Targets, CentringOnTheTarget, ::testing::Values(-1, 0, 1999990),
                         [](const auto& info) {
                             // Test names may hold only letters, digits and underscores, so the
                             // minus sign is spelled out: -1 becomes MinusOne, 0 becomes Uid0.
                             return info.param < 0 ? std::string("MinusOne") : "Uid" + std::to_string(info.param);
                         });

TEST_F(DataSynkSeries, APreviewsImportVolumeOpensTheSeriesImportPrompt) {
    const auto directory = std::make_shared<DicomDirectory>();
    // The chest's scans folder: its DICOM files, beside what else lies there.
    for (const auto& entry : std::filesystem::directory_iterator(scope.Path() / "Viewer" / "Scans" / "2"))
        FileDicomPath(*directory, String(entry.path().string()));
    const auto patients = directory->GetPatients();
    ASSERT_EQ(patients.size(), 1u);
    // Only the patient count is asserted; the first study and the first series are then taken as
    // they come.
    const auto series = patients[0]->GetStudies()[0]->GetSeries()[0];

    AskImportVolume(series);
    const std::shared_ptr<PromptForm> prompt = PACSImport::GetCurrentPrompt();
    ASSERT_TRUE(prompt) << "the document's hook leads to the prompt";
    EXPECT_EQ(prompt->name, "PACSPromptForm");
    EXPECT_TRUE(document->HasChild(prompt));
    // Answers with cancel, which closes the prompt and leaves none current for a later test to
    // find.
    PACSImport::OnImportModeChosen(PACSImport::CancelAnswer, series);
    EXPECT_FALSE(PACSImport::GetCurrentPrompt());
}
