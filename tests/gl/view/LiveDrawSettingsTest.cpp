// The live draw settings under concurrent use: writers on other threads,
// readers that copy, and the frame's copy taken at its start.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "gl/view/LiveDrawSettings.h"

namespace {

// A record whose fields all carry one number, so a copy that mixes two
// writes shows as fields that disagree.
CurrentDrawSettings Uniform(double k) {
    // Only the fields set here take part; IsUniform compares the same ones, and a field added to
    // one has to be added to the other.
    CurrentDrawSettings r;
    r.Translate3D = glm::dvec3(k);
    r.Rotate3D = glm::dvec3(k);
    r.ClipPlaneNormal = glm::dvec4(k);
    r.ClipPlanePosition = glm::dvec4(k);
    // A matrix built from one number has it on the diagonal and zeros elsewhere; IsUniform builds
    // its matrix the same way.
    r.ViewScale = glm::dmat4(k);
    r.Rotate2DDegrees = k;
    // Float holds whole numbers exactly up to 2^24, well above the 20000 used here, so the
    // conversion loses nothing.
    r.Opacity3DScan = float(k);
    return r;
}

// True when every field carries the same number.
bool IsUniform(const CurrentDrawSettings& r) {
    const double k = r.Translate3D.x;
    return r.Translate3D == glm::dvec3(k) && r.Rotate3D == glm::dvec3(k) && r.ClipPlaneNormal == glm::dvec4(k) &&
           r.ClipPlanePosition == glm::dvec4(k) && r.ViewScale == glm::dmat4(k) && r.Rotate2DDegrees == k &&
           r.Opacity3DScan == float(k);
}

class LiveDrawSettingsTest : public testing::Test {
protected:
    void SetUp() override { CurrentSettings.Set(CurrentDrawSettings()); }
    // BeginFrame comes after Set so that the frame's copy is refreshed too and no values from this
    // test stay in it.
    void TearDown() override {
        CurrentSettings.Set(CurrentDrawSettings());
        CurrentSettings.BeginFrame();
    }
};

}  // namespace

TEST_F(LiveDrawSettingsTest, CopiesTakenWhileAnotherThreadWritesAreNeverTorn) {
    CurrentSettings.Set(Uniform(0));
    std::atomic<bool> done{false};
    std::thread writer([&] {
        for (int k = 1; k <= 20000; ++k) {
            // Odd numbers go through Set and even ones through Update, so both ways of writing run
            // against the readers.
            if (k % 2)
                CurrentSettings.Set(Uniform(k));
            else
                CurrentSettings.Update([k](CurrentDrawSettings& s) { s = Uniform(k); });
        }
        done = true;
    });
    int torn = 0, copies = 0;
    double last = 0;
    bool ordered = true;
    while (!done) {
        const CurrentDrawSettings copy = CurrentSettings.Copy();
        ++copies;
        if (!IsUniform(copy)) ++torn;
        // There is one writer and its numbers only rise, so a copy with a smaller number than the
        // one before would be out of order.
        if (copy.Translate3D.x < last) ordered = false;
        last = copy.Translate3D.x;
        // Read hands the callback the settings themselves, so this checks that no write gets in
        // while the callback runs. Only the resulting bool leaves it.
        const bool readUniform = CurrentSettings.Read([](const CurrentDrawSettings& s) {
            return s.Translate3D.x == s.Rotate3D.z && s.ViewScale[3][3] == s.Rotate2DDegrees;
        });
        if (!readUniform) ++torn;
    }
    writer.join();
    EXPECT_EQ(torn, 0) << "of " << copies << " copies";
    EXPECT_TRUE(ordered) << "a copy went back to an older write";
    EXPECT_EQ(CurrentSettings.Copy().Translate3D.x, 20000.0);
}

TEST_F(LiveDrawSettingsTest, UpdatesFromSeveralThreadsNeverLoseAChange) {
    // Being constexpr, Steps can be used in the thread's lambda without a capture.
    constexpr int Threads = 4, Steps = 5000;
    std::vector<std::thread> writers;
    for (int t = 0; t < Threads; ++t)
        writers.emplace_back([] {
            for (int i = 0; i < Steps; ++i)
                CurrentSettings.Update([](CurrentDrawSettings& s) { s.Rotate3D.x += 1.0; });
        });
    for (std::thread& writer : writers) writer.join();
    EXPECT_EQ(CurrentSettings.Copy().Rotate3D.x, double(Threads * Steps));
}

TEST_F(LiveDrawSettingsTest, TheFrameDrawsWithTheCopyTakenAtItsStart) {
    CurrentSettings.Set(Uniform(0));
    std::atomic<bool> done{false};
    std::thread writer([&] {
        for (int k = 1; k <= 5000; ++k) CurrentSettings.Set(Uniform(k));
        done = true;
    });
    int frames = 0, torn = 0, changedMidFrame = 0;
    while (!done) {
        CurrentSettings.BeginFrame();
        const CurrentDrawSettings& frame = CurrentSettings.Frame();
        // The number is saved by value, because the frame reference would follow any change to the
        // copy and hide it.
        const double started = frame.Translate3D.x;
        if (!IsUniform(frame)) ++torn;
        std::this_thread::yield();  // the writer moves on while the frame draws
        if (CurrentSettings.Frame().Translate3D.x != started || !IsUniform(CurrentSettings.Frame()))
            ++changedMidFrame;
        ++frames;
    }
    writer.join();
    EXPECT_EQ(torn, 0) << "of " << frames << " frames";
    EXPECT_EQ(changedMidFrame, 0);
    // The writer has finished, so this frame must pick up its last number, 5000.
    CurrentSettings.BeginFrame();
    EXPECT_EQ(CurrentSettings.Frame().Translate3D.x, 5000.0);
    CurrentSettings.Set(Uniform(7));
    EXPECT_EQ(CurrentSettings.Frame().Translate3D.x, 5000.0) << "a write waits for the next frame";
    CurrentSettings.BeginFrame();
    EXPECT_EQ(CurrentSettings.Frame().Translate3D.x, 7.0);
}
