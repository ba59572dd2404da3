// Read back: the NIfTI tab with its collection row, and a collection form
// whose previews show each file's middle slice windowed over the whole
// volume, equal to that windowing computed here from nibabel's decode, the
// first row at the bottom, with "+" at each view's lower right. PNGs of the
// tab and of the collection form are saved.
#include <gtest/gtest.h>

#include <GL/glew.h>
#include <itkImage.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "foundation/threads/TaskQueue.h"
#include "gl/view/Viewport.h"
#include "gui/groups/ControlGroup.h"
#include "gui/support/OffscreenScreen.h"
#include "gui/widgets/PictureButtons.h"
#include "import/browser/BrowserPanelFixture.h"
#include "import/browser/NiftiSelectionForm.h"
#include "import/niftiforms/NiftiCollectionForm.h"
#include "import/niftiforms/NiftiFilesPreview.h"
#include "import/niftiforms/NiftiFolders.h"
#include "import/niftiforms/NiftiPatientSummary.h"
#include "import/niftiforms/NiftiStudyInfo.h"
#include "import/niftiforms/NiftiVisibleCollectionsForm.h"
#include "import/preview/PreviewSupport.h"
#include "import/preview/WindowedVolumeView.h"
#include "import/studies/StudyRowSupport.h"
#include "import/support/DicomFixtures.h"

using namespace browsertest;
using importtest::ScratchFolder;

namespace {

// The windowing as written down: the fraction of the way through the window
// times 255, cut to a whole byte; below the window 0, at or above its top 255.
int ExpectedByte(double value, double minimum, double maximum) {
    if (value < minimum) return 0;
    if (value >= maximum) return 255;
    return int(std::floor((value - minimum) / (maximum - minimum) * 255.0));
}

class NiftiPreviewPicture : public PanelFixture {
protected:
    void SetUp() override {
        PanelFixture::SetUp();
        screen = std::make_unique<widgettest::OffscreenScreen>(1600, 1000);
    }
    void TearDown() override {
        screen.reset();
        PanelFixture::TearDown();
    }
    void Paint() {
        screen->Bind();
        doc->Update();
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        GL::SelectViewportCell(GL::PackCell(0, 0));
        GL::ApplyCellViewport();
        GL::SetProjection2D(GL::ScaledCellWidth, GL::ScaledCellHeight);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        doc->Draw();
        glDisable(GL_BLEND);
        glFinish();
    }
    static void RunWorker() {
        PostGLTask("Sentinel", [] {});
        for (;;) {
            NamedTask task = GLTaskQueue().Take();
            if (task.name == "Sentinel") return;
            task.body();
        }
    }
    // The window position of a control's top-left corner.
    std::pair<int, int> Corner(const Control::ControlPtr& target) {
        const auto [x, y] = studiestest::Middle(doc, target);
        return {x - target->width / 2, y - target->height / 2};
    }

    std::unique_ptr<widgettest::OffscreenScreen> screen;
};

TEST_F(NiftiPreviewPicture, EachPreviewShowsItsFilesMiddleSliceWindowedOverTheVolume) {
    ScratchFolder scratch("nifti-picture");
    const String folder = niftitest::CopyVolumeFolder("collection", scratch.Native("collection"));
    const auto panel = NiftiSelectionForm::Create("NiftiSelectionForm", 0, 0, 1100, 300);
    doc->AddChild(panel);
    doc->Relayout();
    panel->ProcessFolder(folder);
    Paint();
    testsupport::GuiFixture::SaveWindowPng("nifti-tab.png");
    const auto rows = panel->listPatients->CopyChildren();
    ASSERT_EQ(rows.size(), 1u);
    const auto row = std::dynamic_pointer_cast<NiftiPatientSummary>(rows[0]);
    ASSERT_TRUE(row);
    // The row's "View" is drawn: its pixels are not the black background.
    {
        const auto [bx, by] = Corner(row->buttonView);
        const auto p = testsupport::GuiFixture::WindowPixel(bx + row->buttonView->width / 2, by + 3);
        EXPECT_GT(int(p.r) + p.g + p.b, 30);
    }

    row->OnView();
    RunWorker();
    const auto form = row->GetCollectionForm();
    ASSERT_TRUE(form);
    form->SetBounds(320, 40, 1000, 420);
    Paint();
    testsupport::GuiFixture::SaveWindowPng("nifti-collection-form.png");

    std::shared_ptr<NiftiStudyInfo> info;
    for (const auto& child : form->visibleCollections->listVisibleStudies->CopyChildren())
        if (const auto found = std::dynamic_pointer_cast<NiftiStudyInfo>(child)) info = found;
    ASSERT_TRUE(info);
    int checked = 0;
    for (const auto& child : info->CopyChildren()) {
        const auto preview = std::dynamic_pointer_cast<NiftiFilesPreview>(child);
        if (!preview) continue;
        const auto file = preview->GetFile();
        SCOPED_TRACE(std::string(file->GetName()));
        const importtest::ExpectedVolume expected =
            importtest::ReadExpectedVolume(niftitest::FixtureOf(file->GetName()));
        const int w = int(expected.size[0]), h = int(expected.size[1]), d = int(expected.size[2]);
        const auto [low, high] = std::minmax_element(expected.values.begin(), expected.values.end());
        const auto view = preview->GetView();
        ASSERT_TRUE(view);
        EXPECT_EQ(view->GetSliceIndex(), d / 2);
        ASSERT_EQ(view->GetTextureSize(), (std::array<std::int32_t, 4>{w, h, 1, 1}));
        const std::vector<std::uint8_t> texels = previewtest::TextureBytes(*view);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const double value = expected.values[std::size_t(x) + std::size_t(w) * (y + std::size_t(h) * (d / 2))];
                ASSERT_EQ(texels[std::size_t(y) * w + x], ExpectedByte(value, *low, *high)) << x << ", " << y;
            }
        // Drawn fitted and upright: the picture's middle pixel is the
        // filtered texel at the slice's middle, row 0 at the bottom.
        const auto [vx, vy] = Corner(view);
        const double scale = std::min(256.0 / w, 256.0 / h);
        const int drawnW = int(std::lround(w * scale)), drawnH = int(std::lround(h * scale));
        const int left = vx + (256 - drawnW) / 2, top = vy + (256 - drawnH) / 2;
        for (const auto& [fx, fy] : {std::pair{0.5, 0.5}, std::pair{0.25, 0.3}, std::pair{0.7, 0.8}}) {
            const int px = left + int(fx * drawnW), py = top + int(fy * drawnH);
            const double u = (px - left + 0.5) / scale, v = (top + drawnH - (py + 0.5)) / scale;
            const auto pixel = testsupport::GuiFixture::WindowPixel(px, py);
            EXPECT_NEAR(int(pixel.r), previewtest::Bilinear(texels, w, h, u, v), 3.0) << fx << ", " << fy;
        }
        // "+" drawn green-ish at the view's lower right.
        const auto [bx, by] = Corner(preview->GetImportButton());
        EXPECT_EQ(bx + 16, vx + 256);
        EXPECT_EQ(by + 16, vy + 256);
        const auto plus = testsupport::GuiFixture::WindowPixel(bx + 8, by + 8);
        EXPECT_GT(plus.g, plus.r + 40);
        ++checked;
    }
    EXPECT_EQ(checked, 3);
    doc->RemoveChild(form);
    doc->RemoveChild(panel);
}

}  // namespace
