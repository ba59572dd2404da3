// Picture controls: an image file loaded by path, sized to keep its aspect
// ratio, drawn fitted and centred and upright; a texture drawn with row 0
// at the top; the cross cursor over both. Pictures are read back from the
// test window and saved as PNGs.
#include <gtest/gtest.h>

#include <GL/glew.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "gl/textures/TextureManager.h"
#include "gui/support/WidgetFixture.h"
#include "gui/widgets/PictureControl.h"
#include "platform/input/Cursors.h"
#include "support/PngWriter.h"

using testsupport::Rgba;

namespace {

// Two clearly different halves make a picture that is drawn upside down show up in a single pixel.
constexpr Rgba Red{255, 0, 0, 255};
constexpr Rgba Blue{0, 0, 255, 255};

// Within 2 per channel: the picture is drawn through the GUI opacity.
::testing::AssertionResult Same(const Rgba& a, const Rgba& b) {
    // Alpha is not compared, so two colours that differ only there count as the same.
    if (std::abs(a.r - b.r) <= 2 && std::abs(a.g - b.g) <= 2 && std::abs(a.b - b.b) <= 2) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << int(a.r) << ", " << int(a.g) << ", " << int(a.b) << ") instead of ("
                                         << int(b.r) << ", " << int(b.g) << ", " << int(b.b) << ")";
}

// A new picture file: the top half red, the bottom half blue. Every call
// gives a path of its own, since the texture manager keeps loaded paths.
std::string WritePicture(int w, int h) {
    // The counter separates calls within one process and the process id separates test processes
    // that run at the same time in the shared temporary folder.
    static std::atomic<int> serial{0};
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "velkora-picture-tests";
    std::filesystem::create_directories(folder);
    const std::filesystem::path path =
        folder / ("picture-" + std::to_string(::getpid()) + "-" + std::to_string(serial++) + ".png");
    std::vector<Rgba> pixels;
    // Rows are appended from the top down. With an odd height the middle row is blue, since h / 2
    // rounds down: for h = 5 rows 0 and 1 are red.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) pixels.push_back(y < h / 2 ? Red : Blue);
    const std::vector<std::uint8_t> png = testsupport::MakePng(w, h, pixels);
    // The stream is a temporary, so it is flushed and closed at the end of this statement, and the
    // file is complete before its path is handed out.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
    return path.string();
}

class PictureControls : public widgettest::WidgetFixture {
protected:
    void TearDown() override {
        // The root lets go of the pictures while the window fixture is still up; the base teardown
        // then runs with an empty tree.
        root->ClearChildren();
        WidgetFixture::TearDown();
    }
    // Starts from a cleared window, so that pixels of an earlier draw cannot satisfy or spoil a
    // check. AllBlack counts on this for the areas where nothing is drawn.
    void Redraw() {
        glClear(GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        root->DrawGui();
    }
    // Samples every fourth pixel in both directions; x1 and y1 are exclusive. The arguments are x
    // before y, whereas the controls take top before left.
    bool AllBlack(int x0, int y0, int x1, int y1) {
        for (int y = y0; y < y1; y += 4)
            for (int x = x0; x < x1; x += 4)
                if (!Same(WindowPixel(x, y), Rgba{0, 0, 0, 255})) return false;
        return true;
    }
};

}  // namespace

TEST_F(PictureControls, AMissingFileGivesNoPictureAndIgnoresBoundsAndSizes) {
    // The bounds are top 10, left 20, width 100, height 80, which is the area x 20 to 120 and y 10
    // to 90 checked at the end. Without a picture there is no aspect ratio to follow, and the
    // values given here must survive all three setters.
    const auto picture =
        std::make_shared<PictureControl>("P", 10, 20, 100, 80, String("/nonexistent/folder/missing.png"));
    root->AddChild(picture);
    EXPECT_FALSE(picture->HasPicture());
    picture->SetBounds(50, 60, 300, 300);
    picture->SetWidth(7);
    picture->SetHeight(9);
    EXPECT_EQ(picture->GetTop(), 10);
    EXPECT_EQ(picture->GetLeft(), 20);
    EXPECT_EQ(picture->GetWidth(), 100);
    EXPECT_EQ(picture->GetHeight(), 80);
    Redraw();
    EXPECT_TRUE(AllBlack(20, 10, 120, 90));
}

TEST_F(PictureControls, SizesFollowThePicturesAspectRatio) {
    struct Case {
        const char* what;
        int pictureWidth, pictureHeight;
        bool fit, noEnlarge;
        int requestWidth, requestHeight;
        int width, height;
    };
    // With fit, the rectangle grows on one side until it has the picture's ratio. A 200 x 100
    // picture (2:1) in 100 x 100 keeps the height and becomes 200 wide; in 300 x 100 it keeps the
    // width and becomes 300 / 2 = 150 high. With noEnlarge, a request of 100 x 10 would give 100 x
    // 50, but the width stops at the picture's 64 and the height follows to 32.
    const Case cases[] = {
        {"a wide picture widens the rectangle", 200, 100, true, false, 100, 100, 200, 100},
        {"a tall picture heightens it", 50, 100, true, false, 100, 100, 100, 200},
        {"a wider rectangle gets the height", 200, 100, true, false, 300, 100, 300, 150},
        {"no-enlarge keeps the picture's width", 64, 32, true, true, 100, 10, 64, 32},
        {"without fit the picture's own size is reported", 64, 32, false, false, 100, 100, 64, 32},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto picture = std::make_shared<PictureControl>("P", 0, 0, 0, 0);
        picture->fit = c.fit;
        picture->noEnlarge = c.noEnlarge;
        // An ASSERT, because the sizes below mean nothing without a picture. Done also depends on
        // the path being new to the texture manager, which WritePicture sees to.
        ASSERT_EQ(picture->SetImage(WritePicture(c.pictureWidth, c.pictureHeight)), TextureResult::Done);
        // Loading alone already sets the control from 0 x 0 to the picture's own size, before any
        // bounds are given.
        EXPECT_EQ(picture->GetWidth(), c.pictureWidth);
        EXPECT_EQ(picture->GetHeight(), c.pictureHeight);
        picture->SetBounds(5, 6, c.requestWidth, c.requestHeight);
        EXPECT_EQ(picture->GetTop(), 5);
        EXPECT_EQ(picture->GetLeft(), 6);
        EXPECT_EQ(picture->GetWidth(), c.width);
        EXPECT_EQ(picture->GetHeight(), c.height);
    }
}

TEST_F(PictureControls, NoEnlargeCapsWideningAtThePictureWidth) {
    const auto picture = std::make_shared<PictureControl>("P", 0, 0, 0, 0);
    picture->noEnlarge = true;
    ASSERT_EQ(picture->SetImage(WritePicture(64, 32)), TextureResult::Done);
    // The cap comes before the height is derived: 100 becomes 64, and 64 * 32 / 64 gives 32. The
    // later request for 32 is under the cap and is taken as it is, with 32 * 32 / 64 = 16 for the
    // height.
    picture->SetWidth(100);
    EXPECT_EQ(picture->GetWidth(), 64);
    EXPECT_EQ(picture->GetHeight(), 32);
    picture->SetWidth(32);
    EXPECT_EQ(picture->GetWidth(), 32);
    EXPECT_EQ(picture->GetHeight(), 16) << "the height follows the aspect ratio";
}

TEST_F(PictureControls, TheSamePathTwiceLoadsOnceAndShowsIt) {
    const std::string file = WritePicture(40, 40);
    const auto first = std::make_shared<PictureControl>("First", 0, 0, 0, 0);
    // Top 0, left 100: the two 40 x 40 pictures stand side by side, so x = 20 probes the first and
    // x = 120 the second.
    const auto second = std::make_shared<PictureControl>("Second", 0, 100, 0, 0);
    EXPECT_EQ(first->SetImage(file), TextureResult::Done);
    // The folded form of the same path: "\.\" is taken out first.
    const std::filesystem::path p(file);
    // Folding turns "\.\" into a single backslash. The result still differs from the string in
    // file wherever the platform's own separator is a slash, so it is looked up as a new name and
    // loaded again.
    const String detour = p.parent_path().string() + "\\.\\" + p.filename().string();
    EXPECT_EQ(second->SetImage(detour), TextureResult::Done) << "another spelling is another name";
    EXPECT_EQ(second->GetPath(), String(p.parent_path().string() + "\\" + p.filename().string()));
    // The repeated path is compared after folding, so the same detour now matches what GetPath
    // returns. AlreadyExists is not a failure here: both controls keep their picture, as the
    // pixels below show.
    EXPECT_EQ(second->SetImage(detour), TextureResult::AlreadyExists);
    EXPECT_EQ(first->SetImage(file), TextureResult::AlreadyExists);
    root->AddChild(first);
    root->AddChild(second);
    Redraw();
    // Rows 0 to 19 are red and 20 to 39 blue, so y = 5 and y = 35 lie well inside their halves.
    EXPECT_TRUE(Same(WindowPixel(20, 5), Red));
    EXPECT_TRUE(Same(WindowPixel(20, 35), Blue));
    EXPECT_TRUE(Same(WindowPixel(120, 5), Red));
    EXPECT_TRUE(Same(WindowPixel(120, 35), Blue));
}

TEST_F(PictureControls, AFittedPictureIsDrawnCentredAndUpright) {
    const auto picture = std::make_shared<PictureControl>("P", 20, 30, 0, 0);
    ASSERT_EQ(picture->SetImage(WritePicture(200, 100)), TextureResult::Done);
    // A square cell, as a layout may leave it: the picture fills the width
    // and is centred in the height (drawn 200 x 100 from y = 50).
    picture->width = 200;
    // The fields are written directly because the setters would restore the ratio: SetBounds with
    // 200 x 200 would widen this 2:1 picture to 400 x 200, and no empty bands would be left to
    // test.
    picture->height = 200;
    root->AddChild(picture);
    Redraw();
    SaveWindowPng("picture-fitted.png");
    // The free height is 200 - 100 = 100, half of it above, so the picture covers y 70 to 170 in
    // the window and its colours meet at 120. The probes keep 2 units away from each of these
    // edges, where rounding could decide the colour.
    EXPECT_TRUE(AllBlack(30, 20, 230, 20 + 48)) << "the band above the picture is empty";
    EXPECT_TRUE(Same(WindowPixel(30 + 2, 20 + 52), Red));
    EXPECT_TRUE(Same(WindowPixel(30 + 197, 20 + 98), Red)) << "the top half is red: upright";
    EXPECT_TRUE(Same(WindowPixel(30 + 100, 20 + 102), Blue));
    EXPECT_TRUE(Same(WindowPixel(30 + 197, 20 + 148), Blue));
    EXPECT_TRUE(AllBlack(30, 20 + 152, 230, 220)) << "the band below the picture is empty";
}

TEST_F(PictureControls, ATextureIsDrawnWithRowZeroAtTheTopAndNameZeroDrawsNothing) {
    GLuint name = 0;
    glCreateTextures(GL_TEXTURE_2D, 1, &name);
    glTextureStorage2D(name, 1, GL_RGBA8, 2, 2);
    // Two rows of two RGBA texels: row 0 is red, row 1 blue.
    const std::uint8_t texels[16] = {255, 0, 0, 255, 255, 0, 0, 255, 0, 0, 255, 255, 0, 0, 255, 255};
    glTextureSubImage2D(name, 0, 0, 0, 2, 2, GL_RGBA, GL_UNSIGNED_BYTE, texels);
    // Nearest filtering keeps each row a solid 32-unit band of the 64-unit control. Linear
    // filtering would blend red and blue across much of it, and the probes would read mixed
    // colours.
    glTextureParameteri(name, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTextureParameteri(name, GL_TEXTURE_MAG_FILTER, GL_NEAREST);

    const auto control = std::make_shared<TextureControl>("T", 10, 10, 64, 64);
    root->AddChild(control);
    Redraw();
    // No texture has been set yet, so this is the case of name zero.
    EXPECT_TRUE(AllBlack(10, 10, 74, 74));

    control->texture = name;
    Redraw();
    SaveWindowPng("texture-control.png");
    EXPECT_TRUE(Same(WindowPixel(40, 20), Red)) << "row 0 at the top";
    EXPECT_TRUE(Same(WindowPixel(40, 60), Blue));
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D)) << "texturing is left as it was";
    // The test created the name, so it deletes it. The control still holds the number until the
    // teardown removes it, but nothing draws it after this point.
    glDeleteTextures(1, &name);
}

TEST_F(PictureControls, BothShowTheCrossCursorUnlessTheMoveIsConsumed) {
    const auto picture = std::make_shared<PictureControl>("P", 0, 0, 10, 10);
    const auto texture = std::make_shared<TextureControl>("T", 0, 0, 10, 10);
    for (Control* control : {static_cast<Control*>(picture.get()), static_cast<Control*>(texture.get())}) {
        // The second control would otherwise start with the cursor the first one set, and the
        // check for a consumed move would see 3.
        platform::SetMouseCursor(0);
        MouseEventArgs e(5, 5, 0);
        e.consumed = true;
        control->OnMouseMove(e);
        EXPECT_EQ(platform::GetMouseCursor(), 0);
        e.consumed = false;
        control->OnMouseMove(e);
        EXPECT_EQ(platform::GetMouseCursor(), 3);
        // Setting the cursor does not use up the move; it can still go on to other controls.
        EXPECT_FALSE(e.consumed);
    }
    // The cursor is not part of either control and would carry over into later tests.
    platform::SetMouseCursor(0);
}
