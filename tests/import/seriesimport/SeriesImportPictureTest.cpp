// What the import shows, read back from the screen: the prompt with its
// caption and three answers, and the progress form drawn while a load is
// under way (caught as the load's failure is told, the form still there).
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>

#include "gui/progress/ProgressBarForm.h"
#include "gui/support/OffscreenScreen.h"
#include "import/seriesimport/SeriesImportFixture.h"

using namespace seriesimporttest;

namespace {

// Shows the message box only after calling back, with the progress form
// still attached.
class DrawingMessageBox : public WatchingMessageBox {
public:
    // The callback is moved into the object and called later, so whatever it captures by reference
    // has to outlive this box.
    DrawingMessageBox(std::shared_ptr<Control> document, std::function<void()> draw)
        : WatchingMessageBox(std::move(document)), draw_(std::move(draw)) {}
    // Order matters: the callback draws first, so the picture shows the tree as it was before the
    // base class handles the box.
    void BringToFront() override {
        draw_();
        WatchingMessageBox::BringToFront();
    }

private:
    std::function<void()> draw_;
};

class SeriesImportPicture : public SeriesImportFixture {
protected:
    // The base fixture is set up first, then a 1000 x 800 screen and a fresh root. Blending weighs
    // each drawn pixel by its alpha, so translucent parts mix with what lies beneath them.
    void SetUp() override {
        SeriesImportFixture::SetUp();
        screen = std::make_unique<widgettest::OffscreenScreen>(1000, 800);
        root = std::make_shared<testsupport::StandInRoot>();
        SetLockedDocument(root);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    }
    // Undoes SetUp in reverse: the screen goes before the base fixture does.
    void TearDown() override {
        glDisable(GL_BLEND);
        screen.reset();
        SeriesImportFixture::TearDown();
    }
    // Binding comes first, so that both the clear and the drawing land in the offscreen screen;
    // the root is updated before it is drawn.
    void Redraw() {
        screen->Bind();
        root->Update();
        glClear(GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        root->DrawGui();
    }
    // Whether the window rectangle holds a near-white (text) pixel.
    static bool HasText(int x0, int y0, int width, int height) {
        // The right and bottom edges are excluded, so an empty rectangle holds no text.
        for (int y = y0; y < y0 + height; ++y)
            for (int x = x0; x < x0 + width; ++x) {
                const testsupport::Rgba p = WindowPixel(x, y);
                // The darkest channel decides: (230, 220, 210) counts as text, while a saturated
                // (255, 255, 90) does not.
                if (std::min({p.r, p.g, p.b}) >= 200) return true;
            }
        return false;
    }
    static bool HasText(const Control& parent, const Control& child) {
        // A child's position is relative to its parent: a parent at 300 and a child at 20 give x =
        // 320. Only one level is added, so the parent's own position must already be in window
        // coordinates.
        return HasText(parent.left + child.left, parent.top + child.top, child.width, child.height);
    }

    std::unique_ptr<widgettest::OffscreenScreen> screen;
};

}  // namespace

TEST_F(SeriesImportPicture, ThePromptShowsItsCaptionAndEachAnswer) {
    PACSImport::AskImportMode(ct.series);
    const std::shared_ptr<PromptForm> prompt = PACSImport::GetCurrentPrompt();
    ASSERT_TRUE(prompt);
    ASSERT_TRUE(root->HasChild(prompt));
    Redraw();
    SaveWindowPng("series-import-prompt.png");
    int answers = 0;
    for (const Control::ControlPtr& child : prompt->CopyChildren()) {
        // Children without text have nothing to look for and stay out of the count.
        if (child->GetText().empty()) continue;
        EXPECT_TRUE(HasText(*prompt, *child)) << child->name;
        ++answers;
    }
    EXPECT_EQ(answers, 4) << "the caption and three buttons";
    EXPECT_FALSE(HasText(0, 0, prompt->left, 800)) << "nothing left of the prompt";
}

TEST_F(SeriesImportPicture, TheProgressFormShowsWhileTheSeriesLoads) {
    LoadChest();
    std::shared_ptr<Control> form;
    bool drawn = false;
    const auto drawing = std::make_shared<DrawingMessageBox>(root, [&] {
        form = FindChild(root, "SeriesProgressBarForm");
        // A missing form is reported by the assertion after the load, not here.
        if (!form) return;
        Redraw();
        SaveWindowPng("series-import-progress.png");
        drawn = HasText(*root, *form);
    });
    TheMessageBoxForm = drawing;
    const previewtest::FiledSeries broken = previewtest::FileSeries("series/no-pixel-spacing");
    PACSImport::LoadSeriesVolume(broken.series);
    // Put back before the test ends, because the drawing box's callback refers to this test's
    // locals.
    TheMessageBoxForm = box;
    ASSERT_TRUE(form) << "attached while the load failed";
    EXPECT_TRUE(drawn) << "its title and message drawn";
    const auto progress = std::dynamic_pointer_cast<ProgressBarForm>(form);
    ASSERT_TRUE(progress);
    EXPECT_EQ(progress->bar->GetText(), "Loading Image Volume...");
    // The pointer held above keeps the form readable, but the root must no longer list it.
    EXPECT_FALSE(FindChild(root, "SeriesProgressBarForm"));
}
