// The import seen where a person looks for it: the chest of the tiny
// phantom's slice as a 2D view draws it, then the CT appended through the
// prompt's answer, the checks and the load, and the slice drawn again. The
// imported volume changes the slice's pixels. The slices are saved as PNGs.
#include <gtest/gtest.h>

#include <GL/glew.h>

#include <cstdint>
#include <string>
#include <vector>

#include "anatomy/scene/BodyArea.h"
#include "gl/shaders/ShaderManager.h"
#include "gl/textures/FrameBufferObject.h"
#include "gl/view/LiveDrawSettings.h"
#include "import/seriesimport/SeriesImportFixture.h"
#include "support/PngWriter.h"
#include "support/PythonTool.h"
#include "volume/elements/Element.h"
#include "volume/support/SuiteShaders.h"

using namespace seriesimporttest;

namespace {

constexpr int Side = 256;

class SeriesImportSlice : public SeriesImportFixture {
protected:
    static void SetUpTestSuite() { shaders.Load(); }
    static void TearDownTestSuite() { shaders.Release(); }

    void SetUp() override {
        SeriesImportFixture::SetUp();
        shaders.MakeCurrent();
        CurrentSettings.Update([](CurrentDrawSettings& s) {
            s.Enabled2D = true;
            s.Enabled3D = false;
            s.Opacity2DBezierLeft = s.Opacity2DBezierRight = 1.0f;
        });
    }

    // The scene's slice through the click position as a 2D view draws it
    // (fitted into a Side x Side target), after the frame's updates; read
    // back bottom row first and saved as pictures/<name>.png.
    std::vector<std::uint8_t> Slice(const std::string& name, const std::shared_ptr<BasicVolumeTexture>& only = nullptr) {
        const std::shared_ptr<BodyArea> area = synk->GetBodyArea();
        EXPECT_TRUE(area);
        if (!area) return {};
        CurrentSettings.BeginFrame();
        // The scene's volumes upload in the frame's update.
        Volumes()->Update();
        area->Update();
        RenderTaskQueue::RunAll();
        const std::shared_ptr<FrameBufferObject> view =
            FrameBufferObject::Get("SeriesImportSliceView", 2, Side, Side).lock();
        EXPECT_TRUE(view && view->id != 0);
        if (!view) return {};
        area->RenderSliceToTarget(view, area->GetClickPosition(), glm::dmat4(1.0), only, only == nullptr);
        std::vector<std::uint8_t> rgba(std::size_t(Side) * Side * 4);
        view->Bind();
        glReadBuffer(GL_COLOR_ATTACHMENT1);
        glReadPixels(0, 0, Side, Side, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        FrameBufferObject::BindDefault();
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR)) << "after the slice " << name;
        EXPECT_TRUE(testsupport::SaveReadBackPng(testsupport::PicturePath(name + ".png"), Side, Side, rgba));
        return rgba;
    }

    static inline testsupport::SuiteShaders shaders;
};

// Pixels whose colour differs by more than a rounding step.
std::size_t ChangedPixels(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
    std::size_t changed = 0;
    for (std::size_t i = 0; i + 3 < a.size() && i + 3 < b.size(); i += 4)
        for (std::size_t c = 0; c < 3; ++c)
            if (std::abs(int(a[i + c]) - int(b[i + c])) > 2) {
                ++changed;
                break;
            }
    return changed;
}

}  // namespace

TEST_F(SeriesImportSlice, AppendingTheCtChangesTheChestsSliceInThe2DView) {
    LoadChest();
    // The CT's slices run from -20 to 10 mm, the chest's from 0 to 120; the
    // click counts from the chest's middle, so the cut 3 mm up the chest
    // passes through both.
    synk->GetBodyArea()->SetClickPosition(glm::dvec4(0.0, 0.0, 3.0 - 60.0, 1.0));
    const std::vector<std::uint8_t> before = Slice("series-import-chest-before");
    const std::vector<std::uint8_t> again = Slice("series-import-chest-again");
    ASSERT_EQ(ChangedPixels(before, again), 0u) << "a frame of the same scene draws the same";
    std::size_t lit = 0;
    for (std::size_t i = 0; i < before.size(); i += 4) lit += before[i] > 16 || before[i + 1] > 16 || before[i + 2] > 16;
    ASSERT_GT(lit, std::size_t(Side) * Side / 20) << "the chest's scan shows before the import";

    PACSImport::AskImportMode(ct.series);
    Answer("Append To Images");
    RunChecksAndLoad();
    ASSERT_EQ(Volumes()->GetCount(), 2u);
    const std::vector<std::uint8_t> after = Slice("series-import-chest-after");
    // The CT covers 22.4 mm square of the chest's 128: a corner of the cut.
    const std::size_t changed = ChangedPixels(before, after);
    EXPECT_GT(changed, std::size_t(100)) << "the imported CT shows on the slice";
    EXPECT_LT(changed, std::size_t(Side) * Side / 20) << "the chest's scan stays as it was around it";
}

TEST_F(SeriesImportSlice, CtSmallInItsOwnCoordinatesFarFromTheChestShowsOnTheSliceAfterAppending) {
    LoadChest();
    // pydicom's CT_small, 24 slices: x from -158 mm, nowhere near the chest.
    const std::filesystem::path folder = scope.Path() / "ct-small";
    const testsupport::ToolRun run = testsupport::RunPythonTool("ct_small_series.py", "'" + folder.string() + "' 24");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    std::vector<String> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) files.push_back(String(entry.path().string()));
    const DicomDirectory::Pointer directory = importtest::FiledDirectory(files);
    const ImportDicomSeries::Pointer series = importtest::OnlySeries(*directory);
    ASSERT_TRUE(series);
    const std::vector<std::uint8_t> before = Slice("series-import-ct-small-before");

    PACSImport::AskImportMode(series);
    Answer("Append To Images");
    RunChecksAndLoad();
    ASSERT_EQ(Volumes()->GetCount(), 2u);
    const std::vector<std::uint8_t> after = Slice("series-import-ct-small-after");
    const std::vector<std::uint8_t> alone = Slice("series-import-ct-small-alone", Volumes()->GetVolumes().back());
    std::size_t lit = 0;
    for (std::size_t i = 0; i < alone.size(); i += 4) lit += alone[i] > 16 || alone[i + 1] > 16 || alone[i + 2] > 16;
    EXPECT_GT(lit, std::size_t(Side) * Side / 20) << "the imported scan lies on the slice shown";
    EXPECT_GT(ChangedPixels(before, after), std::size_t(Side) * Side / 20) << "and the view shows it";
}
