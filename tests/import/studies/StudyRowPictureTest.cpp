// A study's rows as drawn, read back from the screen: the summary row with
// its texts and buttons, a CT tile showing its image with the two button
// pictures at its bottom-right, and a text tile with its two lines and its
// faced import button at the same corner.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "gui/support/OffscreenScreen.h"
#include "gui/widgets/Button.h"
#include "gui/widgets/Label.h"
#include "gui/widgets/PictureButtons.h"
#include "import/preview/ImagesView.h"
#include "import/seriesimport/SeriesImportFixture.h"
#include "import/studies/NonSeriesPreview.h"
#include "import/studies/SeriesPreview.h"
#include "import/studies/StudyRowSupport.h"
#include "import/studies/StudySummary.h"

using namespace seriesimporttest;
using namespace studiestest;

namespace {

// Window positions in pixels. A tile is 256 wide, so the image tile covers x 20 to 276 and the
// text tile, from 300, stays clear of it. The row has the 80 pixels from 20 to 100 before the
// tiles begin.
constexpr int RowTop = 20, TilesTop = 100, ImageLeft = 20, TextLeft = 300;

// Puts the row and both tiles under one root on a 1000 by 800 offscreen screen. A test calls
// Redraw to draw a frame, then turns a control into a window rectangle with Of and reads its
// pixels with HasText or Pixels.
class StudyRowPicture : public SeriesImportFixture {
protected:
    void SetUp() override {
        SeriesImportFixture::SetUp();
        screen = std::make_unique<widgettest::OffscreenScreen>(1000, 800);
        root = std::make_shared<testsupport::StandInRoot>();
        SetLockedDocument(root);
        glEnable(GL_BLEND);
        // Ordinary alpha blending, so the transparent parts of a picture leave what lies behind
        // them visible.
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        rt = FileStudy({"rt-study"});
        summary = StudySummary::Create("StudySummary", 0, 0, 0, 0, rt.study);
        image = SeriesPreview::Create("SeriesPreview", SeriesOfModality(*rt.study, "CT"));
        text = NonSeriesPreview::Create("Description1", SeriesOfModality(*rt.study, "RTSTRUCT"));
        for (const std::shared_ptr<Control>& child : {std::shared_ptr<Control>(summary),
                                                      std::shared_ptr<Control>(image), std::shared_ptr<Control>(text)})
            root->AddChild(child);
        // SetBounds takes top before left, then width and height. The row spans x 10 to 990, and
        // the height of 0 is ignored because the row keeps its own.
        summary->SetBounds(RowTop, 10, 980, 0);
        image->SetBounds(TilesTop, ImageLeft, 0, 0);
        text->SetBounds(TilesTop, TextLeft, 0, 0);
    }
    void TearDown() override {
        glDisable(GL_BLEND);
        screen.reset();
        SeriesImportFixture::TearDown();
    }
    // Update runs before drawing because it fills in the series count. The clear removes the
    // previous frame, without which a button hidden since then would still be seen in the pixels.
    void Redraw() {
        screen->Bind();
        root->Update();
        glClear(GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        root->DrawGui();
    }
    // The window rectangle of a child of a tile or of the row.
    struct Box {
        int x, y, w, h;
    };
    // Adds just two levels, so the child must sit directly in the parent, and the parent directly
    // below a root at the window's origin. A child at left 8 in the text tile gives x 308.
    static Box Of(const Control& parent, const Control& child) {
        return {parent.left + child.left, parent.top + child.top, child.width, child.height};
    }
    static bool HasText(const Box& b) {
        for (int y = b.y; y < b.y + b.h; ++y)
            for (int x = b.x; x < b.x + b.w; ++x) {
                const testsupport::Rgba p = WindowPixel(x, y);
                // The smallest channel decides, so only near-white counts as text: (210, 205, 220)
                // passes, while a strong red of (255, 40, 40) does not.
                if (std::min({p.r, p.g, p.b}) >= 200) return true;
            }
        return false;
    }
    // How many pixels of the rectangle differ between two read-backs.
    static int Changed(const std::vector<testsupport::Rgba>& a, const std::vector<testsupport::Rgba>& b) {
        int count = 0;
        // Adds 1 for a pixel where at least one colour channel differs; alpha is left out. Both
        // vectors must come from the same rectangle, since b is indexed up to a's size.
        for (std::size_t i = 0; i < a.size(); ++i) count += a[i].r != b[i].r || a[i].g != b[i].g || a[i].b != b[i].b;
        return count;
    }
    // Reads row by row from the top-left, so the same index in two results means the same place in
    // the window.
    static std::vector<testsupport::Rgba> Pixels(const Box& b) {
        std::vector<testsupport::Rgba> pixels;
        for (int y = b.y; y < b.y + b.h; ++y)
            for (int x = b.x; x < b.x + b.w; ++x) pixels.push_back(WindowPixel(x, y));
        return pixels;
    }

    std::unique_ptr<widgettest::OffscreenScreen> screen;
    std::shared_ptr<testsupport::StandInRoot> root;
    FiledStudy rt;
    std::shared_ptr<StudySummary> summary;
    std::shared_ptr<SeriesPreview> image;
    std::shared_ptr<NonSeriesPreview> text;
};

TEST_F(StudyRowPicture, TheRowAndBothTilesShowTheirTextsImageAndButtonPictures) {
    Redraw();
    SaveWindowPng("study-row.png");
    for (const auto& part : {std::shared_ptr<Control>(summary->seriesCount), std::shared_ptr<Control>(summary->studyDate),
                             std::shared_ptr<Control>(summary->studyDescription),
                             std::shared_ptr<Control>(summary->buttonImportAll),
                             std::shared_ptr<Control>(summary->buttonSaveStudy)})
        EXPECT_TRUE(HasText(Of(*summary, *part))) << part->name;
    // The count comes from the Update inside Redraw; before a first frame the label still reads
    // "0".
    EXPECT_EQ(summary->seriesCount->GetText(), "3");
    EXPECT_TRUE(HasText(Of(*text, *text->GetDescription())));
    ASSERT_TRUE(image->GetImagesView()->HasTexture());
    int lit = 0;
    for (const testsupport::Rgba& p : Pixels(Of(*image, *image->GetImagesView()))) lit += p.r > 40;
    // 256 * 64 is 16384 pixels, a quarter of a 256 by 256 tile, so a few bright spots or a thin
    // border can't pass for the image.
    EXPECT_GT(lit, 256 * 64) << "the CT's picture, windowed, fills the tile";

    // Each button's picture is what its corner shows: hidden, the corner
    // changes (to the image, or to the tile's bare background).
    const std::vector<std::pair<std::shared_ptr<Control>, std::shared_ptr<Control>>> buttons = {
        {image, image->GetImportButton()}, {image, image->GetPreviewButton()}, {text, text->GetImportButton()}};
    for (const auto& [tile, button] : buttons) {
        SCOPED_TRACE(tile->name + " " + button->name);
        const Box corner = Of(*tile, *button);
        // On the image tile at left 20 the import button must end at x 276 and the preview button
        // at 260, 16 pixels further left. On the text tile the import button ends at 556.
        EXPECT_EQ(corner.x + corner.w, (button->name == "ButtonPreview" ? tile->left + 256 - 16 : tile->left + 256));
        EXPECT_EQ(corner.y + corner.h, tile->top + 256);
        const std::vector<testsupport::Rgba> shown = Pixels(corner);
        button->Hide();
        Redraw();
        EXPECT_GT(Changed(shown, Pixels(corner)), 16) << "the picture is drawn there";
        // Puts the button back and draws again, so the next pass takes its `shown` pixels from a
        // frame with the buttons in place.
        button->Show(false);
        Redraw();
    }
}

}  // namespace
