// The alignment-quality form drawn after a Refresh and a measure: the rows
// in the list (the first in the highlight colour), the histogram as a white
// curve beside them and the entropy in the title. Saves a PNG.
#include <gtest/gtest.h>

#include <GL/glew.h>

#include <memory>
#include <vector>

#include "anatomy/scene/BodyArea.h"
#include "anatomy/scene/DataSynk.h"
#include "anatomy/support/BodyAreaFixture.h"
#include "gui/support/OffscreenScreen.h"
#include "gui/support/WidgetDrawFixture.h"
#include "gui/scrolling/ScrollingControl.h"
#include "gui/widgets/ListItemControl.h"
#include "support/WorkingDirectoryScope.h"
#include "tools/registration/AutoRegistrationForm.h"
#include "volume/data/BasicVolumeTexture.h"
#include "volume/elements/Element.h"
#include "volume/set/VolumeTexture.h"
#include "volumeforms/histograms/HistogramControl.h"

namespace {

constexpr int ScreenWidth = 640, ScreenHeight = 480;

// The using declaration makes ReplaceScene callable from the test body, which installs its own
// area and volume set.
class SceneSynk : public DataSynk {
public:
    using DataSynk::ReplaceScene;
};

const bodyareatest::Definition Small{2, 1, 4, 4.0, {32.0, 32.0, 16.0}, {1, 2}};

class AutoRegistrationFormDraw : public widgettest::WidgetDrawFixture {
protected:
    // Undoes the set-up in reverse: the form was made after TheDataSynk was set, so it is released
    // before the synk is cleared, and the base fixture goes last.
    void TearDown() override {
        form.reset();
        TheDataSynk.Set(nullptr);
        WidgetDrawFixture::TearDown();
    }
    // Pixels of the colour inside a control of the form.
    int CountInside(const Control& part, int r, int g, int b) {
        // A part's left and top count from the form's corner, so one offset gives window pixels:
        // with the form at 10, a part at left 20 starts at x = 30. This holds for direct children
        // of the form; a control nested deeper would need its parents' offsets too.
        int count = 0;
        for (int y = form->top + part.top; y < form->top + part.top + part.height; ++y)
            for (int x = form->left + part.left; x < form->left + part.left + part.width; ++x)
                count += widgettest::IsColour(WindowPixel(x, y), r, g, b) ? 1 : 0;
        return count;
    }

    testsupport::WorkingDirectoryScope scope;
    std::shared_ptr<AutoRegistrationForm> form;
};

}  // namespace

TEST_F(AutoRegistrationFormDraw, ShowsTheRowsTheHistogramAndTheEntropy) {
    widgettest::OffscreenScreen screen(ScreenWidth, ScreenHeight);
    root = std::make_shared<testsupport::StandInRoot>();
    SetLockedDocument(root);
    const auto synk = std::make_shared<SceneSynk>();
    const auto volumes = std::make_shared<VolumeTexture>();
    auto area = BodyArea::Make();
    // The definition has to be loaded before SetupFromDefinition asks for it by number.
    bodyareatest::LoadDefinitions(scope, {Small});
    area->SetupFromDefinition(Small.number);
    // The scene is filled before TheDataSynk publishes it, so a reader of the global finds both
    // the area and the volumes.
    synk->ReplaceScene(area, volumes);
    TheDataSynk.Set(synk);
    auto scan = std::make_shared<BasicVolumeTexture>("Head CT");
    scan->name = "Head CT";
    scan->internalFormat = GL_R32F;
    scan->pixelType = GL_FLOAT;
    scan->pixelFormat = GL_RED;
    scan->dimensions = glm::ivec3(8);
    scan->SetPhysicalSize(glm::dvec3(8.0));
    scan->voxels.assign(512, 0.5f);
    ASSERT_TRUE(scan->CreateGLTextures());
    volumes->AddVolume(scan);

    form = std::make_shared<AutoRegistrationForm>("AutoRegistrationForm", 10, 10, 600, 440);
    root->AddChild(form);
    const Element* first = Element::CreateCustom("First structure");
    const Element* second = Element::CreateCustom("Second structure");
    form->SetStructureUids({first->GetUid(), second->GetUid()});
    form->Refresh();
    std::vector<glm::vec4> bins(256, glm::vec4(0.0f));
    // Four ramps from 0 to 1: bin 0 is 0, bin 63 is 63/63 = 1 and bin 64 is 0 again.
    for (int i = 0; i < 256; ++i) bins[std::size_t(i)].x = float(i % 64) / 63.0f;
    // Title and curve are both set from these bins rather than through a row click, so the picture
    // does not depend on what a measure would read.
    form->SetTitle(AutoRegistrationForm::TitleFor(bins));
    Histogram shown;
    for (const glm::vec4& bin : bins) shown.push_back({bin.x, 0.0f, 0.0f, 0.0f});
    form->entropyHistogram->SetData(shown);
    form->Show(true);
    form->Update();
    screen.Bind();
    Redraw();
    SaveWindowPng("auto-registration-form.png");

    // The highlighted first row's text in the list, the curve in the
    // histogram's rectangle.
    EXPECT_GT(CountInside(*form->scrollElements, 128, 128, 255), 10);
    // A lower bound, not an exact count, so the test does not pin the shape of the curve.
    EXPECT_GT(CountInside(*form->entropyHistogram, 255, 255, 255), 100);
}
