// The card's picture as drawn, read back from a framebuffer: colours and
// orientation, the test card without a signal, a size change while
// capturing, and the signal as the poll thread sees it.
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <thread>
#include <vector>

#include "capture/input/CaptureRGB.h"
#include "capture/input/CardLibrary.h"
#include "capture/input/PictureTarget.h"
#include "foundation/time/Clock.h"
#include "gl/window/WindowState.h"
#include "support/GLTestWindow.h"
#include "support/Waiting.h"

namespace {

using cardtest::Near;

// The stand-in's picture: eight bars over the upper three quarters, an
// orange marker in the top-left 16 x 16, the counter below.
struct Colour {
    int r, g, b;
};
constexpr Colour kBars[8] = {{255, 255, 255}, {255, 255, 0}, {0, 255, 255}, {0, 255, 0},
                             {255, 0, 255},   {255, 0, 0},   {0, 0, 255},   {0, 0, 0}};
constexpr Colour kMarker{255, 128, 0};

class CaptureRGBPicture : public ::testing::Test {
protected:
    void SetUp() override {
        static_cast<void>(testsupport::TestWindow());
        savedWidth_ = GL::WindowWidth;
        savedHeight_ = GL::WindowHeight;
    }
    void TearDown() override {
        GL::WindowWidth = savedWidth_;
        GL::WindowHeight = savedHeight_;
    }

    // Starts the card and waits for its first frames.
    void Start(CaptureRGB& card, const char* script) {
        ASSERT_EQ(cardtest::Script(script), 0u);
        ASSERT_TRUE(card.StartCapture());
        ASSERT_TRUE(testsupport::WaitUntil([&] { return card.GetGrabbed() >= 2; }));
    }

    void Draw(CaptureRGB& card, cardtest::PictureTarget& target) {
        target.Begin();
        card.DrawPicture();
        target.Read();
    }

    cardtest::CardScope scope_;
    std::int32_t savedWidth_ = 0, savedHeight_ = 0;
};

TEST_F(CaptureRGBPicture, TheMarkerAndTheBarsLandInTheirColoursTheRightWayUp) {
    CaptureRGB card;
    Start(card, "size 320 240\nrate 60");
    card.SetOutput(0, 0, 320, 240);
    cardtest::PictureTarget target(320, 240);
    Draw(card, target);
    EXPECT_TRUE(Near(target.At(4, 4), kMarker.r, kMarker.g, kMarker.b));
    for (int bar = 1; bar < 8; ++bar) {
        const Colour c = kBars[bar];
        EXPECT_TRUE(Near(target.At(bar * 40 + 20, 100), c.r, c.g, c.b)) << "bar " << bar;
    }
    // Upside down the marker would sit in the lower left; mirrored, at the
    // upper right over the black bar.
    EXPECT_FALSE(Near(target.At(4, 235), kMarker.r, kMarker.g, kMarker.b));
    EXPECT_TRUE(Near(target.At(315, 4), 0, 0, 0));
    EXPECT_TRUE(Near(target.At(20, 100), 255, 255, 255));
    EXPECT_EQ(card.GetDrawn(), 1);
    const std::int32_t grabbed = card.GetGrabbed();
    EXPECT_TRUE(testsupport::WaitUntil([&] { return card.GetGrabbed() > grabbed; }));
    Draw(card, target);
    EXPECT_EQ(card.GetDrawn(), 2);
}

// Across the edge between the white bar and the yellow one (blue 255 and
// 0): drawn texel for pixel the two pixels beside it keep their own
// colours; stretched to twice the size, the pixels beside it blend the two
// (linear sampling: a quarter and three quarters of the way).
TEST_F(CaptureRGBPicture, APictureDrawnTexelForPixelIsExactAndAStretchedOneIsSmooth) {
    CaptureRGB card;
    Start(card, "size 320 240\nrate 60");
    struct Case {
        int width, height, leftOfEdge;
        int blueLeft, blueRight;
    };
    for (const Case c : {Case{320, 240, 39, 255, 0}, Case{640, 480, 79, 191, 64}, Case{320, 240, 39, 255, 0}}) {
        card.SetOutput(0, 0, c.width, c.height);
        cardtest::PictureTarget target(640, 480);
        Draw(card, target);
        EXPECT_NEAR(target.At(c.leftOfEdge, 100)[2], c.blueLeft, 3) << c.width;
        EXPECT_NEAR(target.At(c.leftOfEdge + 1, 100)[2], c.blueRight, 3) << c.width;
        EXPECT_EQ(target.At(c.leftOfEdge, 100)[0], 255) << c.width;
    }
}

TEST_F(CaptureRGBPicture, ThePictureGoesWhereTheOverlaySettingsPutIt) {
    CaptureRGB card;
    Start(card, "size 320 240\nrate 60");
    card.SetOutput(50, 30, 160, 120);
    cardtest::PictureTarget target(320, 240);
    Draw(card, target);
    // The picture's right eighth is the black bar, so what is not black ends
    // 20 pixels short of the rectangle's right edge.
    EXPECT_EQ(target.Drawn(), (std::array<int, 4>{50, 30, 190, 150}));
    EXPECT_TRUE(Near(target.At(53, 33), kMarker.r, kMarker.g, kMarker.b));
    EXPECT_TRUE(Near(target.At(50 + 6 * 20 + 10, 60), 0, 0, 255)) << "the blue bar";
}

TEST_F(CaptureRGBPicture, WithoutSignalTheTestCardMovesAfterThreeSecondsAndAFrameReplacesIt) {
    GL::WindowWidth = 640;
    GL::WindowHeight = 480;
    CaptureRGB card;
    Start(card, "size 320 240\nrate 60\nnosignal 200 1500");
    card.SetOutput(0, 0, 320, 240);
    std::vector<std::uint32_t> randoms = {100, 50, 300, 200};
    std::size_t next = 0;
    card.SetRandomSource([&] { return randoms[next++ % randoms.size()]; });
    ASSERT_TRUE(testsupport::WaitUntil([&] { return card.UpdateSignal() == false; }));

    ManualClock clock(10000);
    cardtest::PictureTarget target(640, 480);
    Draw(card, target);
    const std::array<int, 4> first = target.Drawn();
    ASSERT_GE(first[0], 100);
    ASSERT_GE(first[1], 50);
    EXPECT_LE(first[2], 100 + 150);
    EXPECT_LE(first[3], 50 + 164);
    EXPECT_FALSE(Near(target.At(4, 4), kMarker.r, kMarker.g, kMarker.b));

    clock.Set(10000 + 2999);
    Draw(card, target);
    EXPECT_EQ(target.Drawn(), first) << "moved before three seconds";
    clock.Set(10000 + 3000);
    Draw(card, target);
    const std::array<int, 4> moved = target.Drawn();
    EXPECT_EQ(moved[0] - first[0], 200);
    EXPECT_EQ(moved[1] - first[1], 150);
    EXPECT_EQ(next, 4u);

    ASSERT_TRUE(testsupport::WaitUntil([&] { return card.UpdateSignal(); }));
    Draw(card, target);
    EXPECT_TRUE(Near(target.At(4, 4), kMarker.r, kMarker.g, kMarker.b));
}

TEST_F(CaptureRGBPicture, AResizeWhileCapturingDrawsTheNewSize) {
    CaptureRGB card;
    Start(card, "size 320 240\nrate 60\nresize 400 160 120");
    card.SetOutput(0, 0, 320, 240);
    cardtest::PictureTarget target(320, 240);
    Draw(card, target);
    // At 320 pixels the marker covers 16 of them across.
    EXPECT_TRUE(Near(target.At(24, 4), 255, 255, 255));
    ASSERT_TRUE(testsupport::WaitUntil([] { return cardtest::Counter("width") == 160; }));
    const std::int32_t grabbed = card.GetGrabbed();
    ASSERT_TRUE(testsupport::WaitUntil([&] { return card.GetGrabbed() >= grabbed + 2; }));
    Draw(card, target);
    // A 160-pixel frame stretched to 320: the marker now covers 32.
    EXPECT_TRUE(Near(target.At(24, 4), kMarker.r, kMarker.g, kMarker.b));
}

TEST_F(CaptureRGBPicture, EmptyingTheOutputWidthDrawsNothing) {
    CaptureRGB card;
    Start(card, "size 320 240\nrate 60");
    card.SetOutput(0, 0, 0, 240);
    cardtest::PictureTarget target(320, 240);
    Draw(card, target);
    EXPECT_EQ(target.Drawn(), (std::array<int, 4>{-1, -1, -1, -1}));
}

TEST_F(CaptureRGBPicture, ThePollFollowsASignalLossAndItsReturnWithoutDrawing) {
    CaptureRGB card;
    Start(card, "size 64 64\nrate 60\nnosignal 300 300");
    bool sawLoss = false, sawReturn = false;
    ASSERT_TRUE(testsupport::WaitUntil([&] {
        card.Poll();
        if (!card.HasSignal()) sawLoss = true;
        else if (sawLoss) sawReturn = true;
        return sawReturn;
    }));
    EXPECT_EQ(card.GetDrawn(), 0);
}

}  // namespace
