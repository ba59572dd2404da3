// Frames from the library's thread: hostile headers are refused without a
// copy, frames after a stop are ignored, and destroying the card while
// frames arrive ends without a deadlock.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <ostream>
#include <thread>

#include "capture/input/CaptureRGB.h"
#include "capture/input/CardLibrary.h"
#include "capture/input/PictureTarget.h"
#include "support/GLTestWindow.h"
#include "support/Waiting.h"

namespace {

class CaptureRGBFrames : public ::testing::Test {
protected:
    void SetUp() override { static_cast<void>(testsupport::TestWindow()); }

    cardtest::CardScope scope_;
};

struct HeaderCase {
    const char* name;
    std::int32_t width, height;
    std::uint16_t bitCount;
    bool accepted;
};

void PrintTo(const HeaderCase& c, std::ostream* out) { *out << c.name; }

class CaptureRGBHeaders : public CaptureRGBFrames, public ::testing::WithParamInterface<HeaderCase> {};

// The forged frames carry 64 bytes: a header that claims more and were
// believed would read past them (the address sanitizer build sees it).
TEST_P(CaptureRGBHeaders, OnlyHeadersOfAPictureThisCardCanSendAreCopied) {
    const HeaderCase& c = GetParam();
    // A slow rate: the forged frames are the only ones in the test's time.
    ASSERT_EQ(cardtest::Script("size 64 64\nrate 1\nnosignal 0 100000"), 0u);
    CaptureRGB card;
    ASSERT_TRUE(card.StartCapture());
    ASSERT_TRUE(testsupport::WaitUntil([&] { return !card.UpdateSignal(); }));
    const std::int32_t before = card.GetGrabbed();
    ASSERT_TRUE(cardtest::DeliverHeader(c.width, c.height, c.bitCount));
    EXPECT_EQ(card.GetGrabbed(), before + (c.accepted ? 1 : 0));
    EXPECT_EQ(card.UpdateSignal(), c.accepted);
}

INSTANTIATE_TEST_SUITE_P(Forged, CaptureRGBHeaders,
                         ::testing::Values(HeaderCase{"HugeNegativeWidth", -1000000000, 720, 24, false},
                                           HeaderCase{"BitCount0", 1280, 720, 0, false},
                                           HeaderCase{"BitCount1", 1280, 720, 1, false},
                                           HeaderCase{"BitCount64", 1280, 720, 64, false},
                                           HeaderCase{"HeightZero", 1280, 0, 24, false},
                                           HeaderCase{"WidthOver8192", 8193, 1, 24, false},
                                           HeaderCase{"SmallestIntegers", -2147483647 - 1, -2147483647 - 1, 32, false},
                                           // 8 x 2 x 3 = 48 and 4 x 4 x 4 = 64 bytes fit the 64 sent.
                                           HeaderCase{"Small24Bit", 8, -2, 24, true},
                                           HeaderCase{"Small32Bit", -4, 4, 32, true}),
                         [](const ::testing::TestParamInfo<HeaderCase>& info) { return std::string(info.param.name); });

TEST_F(CaptureRGBFrames, AFrameAfterTheStopIsIgnored) {
    ASSERT_EQ(cardtest::Script("size 64 64\nrate 60"), 0u);
    CaptureRGB card;
    ASSERT_TRUE(card.StartCapture());
    ASSERT_TRUE(testsupport::WaitUntil([&] { return card.GetGrabbed() >= 1; }));
    card.StopCapture();
    const std::int32_t grabbed = card.GetGrabbed();
    ASSERT_TRUE(cardtest::DeliverFrame());
    EXPECT_EQ(card.GetGrabbed(), grabbed);
    EXPECT_EQ(cardtest::Counter("capturing"), 0u);
}

TEST_F(CaptureRGBFrames, EachFramesBufferGoesBackUntilTheStopTurnsBuffersOff) {
    ASSERT_EQ(cardtest::Script("size 64 64\nrate 120"), 0u);
    CaptureRGB card;
    ASSERT_TRUE(card.StartCapture());
    ASSERT_TRUE(testsupport::WaitUntil([&] { return card.GetGrabbed() >= 20; }));
    // Three buffers in the ring: without the hand-back the card would have
    // dropped every frame after the third.
    EXPECT_EQ(cardtest::Counter("dropped"), 0u);
    EXPECT_GE(cardtest::Counter("RGBChainOutputBuffer"), 19u);
    card.StopCapture();
    EXPECT_EQ(cardtest::CallsOf("RGBUseOutputBuffers"), std::vector<std::string>{"RGBUseOutputBuffers 4096 0"});
    EXPECT_EQ(cardtest::Counter("outputBuffers"), 0u);
}

TEST_F(CaptureRGBFrames, DestroyingTheCardWhileFramesArriveEndsAndDropsLateFrames) {
    ASSERT_EQ(cardtest::Script("size 1920 1080\nrate 60"), 0u);
    auto card = std::make_unique<CaptureRGB>();
    ASSERT_TRUE(card->StartCapture());
    ASSERT_TRUE(testsupport::WaitUntil([&] { return card->GetGrabbed() >= 3; }));
    // The frame lock is busy with copies while the destructor stops the
    // card, which waits for the card's thread. The bound is against a
    // deadlock, not a measure of speed.
    std::future<void> destroyed = std::async(std::launch::async, [&card] { card.reset(); });
    ASSERT_EQ(destroyed.wait_for(std::chrono::seconds(30)), std::future_status::ready) << "deadlock";
    EXPECT_EQ(cardtest::Counter("capturing"), 0u);
    EXPECT_EQ(cardtest::Counter("frees"), 1u);
    // A library that still calls back finds nobody to count its frame.
    EXPECT_TRUE(cardtest::DeliverFrame());
}

TEST_F(CaptureRGBFrames, SizeChangesWhileFramesArriveAndAreDrawnLeaveAWholePicture) {
    ASSERT_EQ(cardtest::Script("size 320 240\nrate 120\nlimits 64 1920 64 1080"), 0u);
    CaptureRGB card;
    ASSERT_TRUE(card.StartCapture());
    card.SetOutput(0, 0, 64, 48);
    std::atomic<bool> done{false};
    std::thread form([&] {
        for (int i = 0; i < 40; ++i) {
            card.SetCaptureSize(i % 2 ? 160 : 640, i % 2 ? 120 : 480);
            card.Poll();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        done = true;
    });
    cardtest::PictureTarget target(64, 48);
    while (!done) {
        target.Begin();
        card.DrawPicture();
    }
    form.join();
    EXPECT_TRUE(card.IsInputOpen());
    EXPECT_EQ(card.captureWidth.load(), 160u);
    ASSERT_TRUE(testsupport::WaitUntil([&] { return cardtest::Counter("width") == 160; }));
    const std::int32_t grabbed = card.GetGrabbed();
    ASSERT_TRUE(testsupport::WaitUntil([&] { return card.GetGrabbed() >= grabbed + 2; }));
    target.Begin();
    card.DrawPicture();
    target.Read();
    EXPECT_TRUE(cardtest::Near(target.At(2, 2), 255, 128, 0)) << "the last picture drawn is whole";
}

}  // namespace
