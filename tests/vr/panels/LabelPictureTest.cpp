// Labels and picture buttons drawn into an offscreen target and read back
// (one pixel per millimetre, the panel 0.4 m square filling the target).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "gl/textures/TextureManager.h"
#include "gui/fonts/FontLibrary.h"
#include "support/PngWriter.h"
#include "vr/controls/ControlTestSupport.h"
#include "vr/controls/PrimaryControl3D.h"
#include "vr/panels/Label3D.h"
#include "vr/panels/PanelTarget.h"
#include "vr/panels/PictureButton3D.h"

using namespace controltest;
using namespace paneltest;

namespace {

// Draws labels and picture buttons and judges them by the pixels read back. The label tests reduce
// the image to the bounding box of everything drawn, then compare its centre and width with the
// panel and with the label's own measurement. The picture test writes two plain PNG files,
// registers them as textures and samples points inside and beside the stretched picture. In each
// test the target is made before the drawing, and ReadBack comes before pixels are examined.
struct Box {
    int left = 1 << 30, bottom = 1 << 30, right = -1, top = -1;
};

// The bounding box of the pixels that are not transparent.
Box DrawnBox(const PanelTarget& target) {
    // The box starts inside out, so the first drawn pixel replaces all four sides. If nothing is
    // drawn, right stays at -1, which the tests use as the sign of an empty image.
    Box box;
    for (int y = 0; y < target.Size(); ++y)
        for (int x = 0; x < target.Size(); ++x)
            if (target.At(x, y).a != 0) {
                box.left = std::min(box.left, x);
                box.right = std::max(box.right, x);
                box.bottom = std::min(box.bottom, y);
                box.top = std::max(box.top, y);
            }
    return box;
}

// Leaves the font unset; a test that wants text must assign TextFont before drawing.
std::shared_ptr<Label3D> SquareLabel() {
    auto label = Control3D::Make<Label3D>(nullptr, glm::mat4(1.0f));
    label->Size = glm::vec2(0.4f, 0.4f);
    // An opaque fill colour, so a panel drawn by mistake would show up in the bounding box.
    label->Color = glm::vec4(0.0f, 0.0f, 1.0f, 1.0f);
    label->TextColor = glm::vec4(1.0f, 1.0f, 1.0f, 1.0f);
    label->Text = "HHHH";
    return label;
}

// A plain picture file registered with the texture manager under its path.
String RegisterPicture(const std::string& name, int width, int height, testsupport::Rgba colour) {
    testsupport::TestWindow();  // the texture is made in the window's context
    // The absolute path is also the name the texture is registered under, so the caller must pass
    // the returned string on unchanged.
    const std::filesystem::path path = std::filesystem::absolute(name + ".png");
    const std::vector<std::uint8_t> png =
        testsupport::MakePng(width, height, std::vector<testsupport::Rgba>(std::size_t(width * height), colour));
    // The stream is a temporary, closed at the end of this statement, so the file is complete
    // before LoadFile reads it.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
    static_cast<void>(TextureManager::Instance().LoadFile(path.string()));
    EXPECT_TRUE(TextureManager::Instance().IsRegistered(path.string()));
    return path.string();
}

class LabelPicture : public SimulatedHands {};

}  // namespace

TEST_F(LabelPicture, ALabelDrawsOnlyItsTextCentredOnThePanel) {
    PanelTarget target;
    auto label = SquareLabel();
    label->TextFont = FontLibrary::Instance()->GetFont("Liberation Sans", 24, 8);
    ASSERT_NE(label->TextFont, nullptr);
    label->Draw(glm::mat4(1.0f));
    target.ReadBack("label-text-only");
    const Box box = DrawnBox(target);
    // Stops here on an empty image, whose starting values would make the checks below meaningless.
    ASSERT_GE(box.right, 0) << "the text is drawn";
    EXPECT_GT(box.right - box.left, 20);
    EXPECT_NEAR((box.left + box.right) / 2.0, 200.0, 4.0) << "centred across";
    EXPECT_NEAR((box.bottom + box.top) / 2.0, 200.0, 8.0) << "centred up and down";
    // A drawn panel would reach nearly from column 0 to 399, well over this limit.
    EXPECT_LT(box.right - box.left, 300) << "no panel drawn";
    EXPECT_EQ(target.At(3, 200).a, 0) << "no border";
    const glm::vec2 size = label->GetTextSize();
    // One metre is 1000 pixels. The 1 is added because both end columns count: columns 150 to 249
    // are 100 pixels, though their difference is 99.
    EXPECT_NEAR(size.x * 1000.0f, float(box.right - box.left + 1), 8.0f) << "measured width in metres";
    EXPECT_GT(size.y, 0.0f);
}

TEST_F(LabelPicture, ALabelWithoutAFontMeasuresNothingAndDrawsNothing) {
    PanelTarget target;
    auto label = SquareLabel();
    EXPECT_EQ(label->GetTextSize(), glm::vec2(0.0f));
    label->Draw(glm::mat4(1.0f));
    target.ReadBack("label-without-font");
    EXPECT_LT(DrawnBox(target).right, 0) << "nothing drawn";
}

TEST_F(LabelPicture, APictureButtonStretchesItsPictureToTheHoverPicturesProportions) {
    // The two pictures have opposite proportions and different colours, so the samples tell both
    // which picture was drawn and whose shape the quad took.
    const String wide = RegisterPicture("picture-wide", 40, 20, {255, 0, 0, 255});
    const String tall = RegisterPicture("picture-tall", 20, 40, {0, 255, 0, 255});
    auto button = Control3D::Make<PictureButton3D>(nullptr, glm::mat4(1.0f), wide, tall);
    button->Size = glm::vec2(0.4f, 0.4f);
    button->Color = glm::vec4(0.0f, 0.0f, 1.0f, 1.0f);
    struct Case {
        bool hovered;
        int r, g;
        const char* name;
    };
    // Both states are sampled at the same points. The quad covers columns 100 to 300 over the full
    // height, so 105 and 294 lie just inside. A normal picture kept at its own 2:1 would be only
    // 0.2 m tall and would miss rows 5 and 395.
    for (const Case c : {Case{false, 255, 0, "picture-button-normal"}, Case{true, 0, 255, "picture-button-hovered"}}) {
        // A new target for each state keeps the first picture out of the second reading.
        PanelTarget target;
        PrimaryControl3D::GetInstance()->SetHovered(c.hovered ? button.get() : nullptr, kRightHand);
        button->Draw(glm::mat4(1.0f));
        // The hovered control lives in a shared instance, so it is cleared before the button goes
        // away.
        PrimaryControl3D::GetInstance()->SetHovered(nullptr, kRightHand);
        target.ReadBack(c.name);
        // The hover picture is 1:2: the quad is 0.2 m wide and 0.4 m tall.
        for (const auto& [x, y] : {std::pair{200, 200}, std::pair{105, 200}, std::pair{294, 200}, std::pair{200, 395},
                                   std::pair{200, 5}})
            ExpectNear(target.At(x, y), c.r, c.g, 0, 255, 2, std::string(c.name) + " inside the quad");
        // Ten pixels beyond either side of the quad. The blue needs only to pass 100, which leaves
        // room for a shaded fill.
        for (const auto& [x, y] : {std::pair{90, 200}, std::pair{310, 200}}) {
            const Pixel p = target.At(x, y);
            EXPECT_EQ(p.r, 0) << c.name << " beside the quad";
            EXPECT_GT(p.b, 100) << c.name << " the button's fill beside the quad";
        }
    }
}
