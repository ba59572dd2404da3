// The encoding thread between the main loop and the file: a full queue
// drops frames and counts them without waiting, Finish encodes everything
// queued before the file is finished, and a failure keeps what was written.
// The encoder is a stand-in that hands out a real H.264 stream picture by
// picture and can be held at a picture; files are read back with ffprobe.
#include <gtest/gtest.h>

#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "capture/mp4/H264TestStream.h"
#include "capture/recorder/FrameEncodingThread.h"
#include "capture/recorder/RecordingClock.h"
#include "support/CommandOutput.h"
#include "support/WorkingDirectoryScope.h"

namespace {

namespace fs = std::filesystem;

// Pictures of the test stream in order; holds the encoding of one picture
// until released, and fails at another when asked.
class ScriptedEncoder {
public:
    explicit ScriptedEncoder(std::vector<std::vector<std::uint8_t>> pictures) : pictures_(std::move(pictures)) {}

    // Both callables hold a bare pointer to this object, so the encoder has to outlive the thread
    // that gets them; the tests declare it before the thread for that reason. Ending the stream
    // logs "end" and returns no packets, so it adds no picture to the file.
    FrameEncoderCalls Calls() {
        return {[this](const CapturedFrame& frame) { return Encode(frame); },
                [this] {
                    std::lock_guard hold(lock_);
                    calls_.push_back("end");
                    return EncodedPackets{};
                }};
    }
    // Neither this nor FailAt takes the lock, so both are called before the encoding thread is
    // made. Pictures are counted from 0.
    void HoldAt(int picture) { holdAt_ = picture; }
    void FailAt(int picture) { failAt_ = picture; }
    // Blocks until the held picture has reached Encode. held_ is never cleared, so later calls
    // return at once, but without a HoldAt for a picture that is submitted this waits forever.
    void WaitUntilHeld() {
        std::unique_lock hold(lock_);
        changed_.wait(hold, [this] { return held_; });
    }
    // released_ stays true, so a release that comes before the hold lets the picture straight
    // through.
    void Release() {
        std::lock_guard hold(lock_);
        released_ = true;
        changed_.notify_all();
    }
    std::vector<std::string> CallLog() const {
        std::lock_guard hold(lock_);
        return calls_;
    }

private:
    // Pictures are numbered by calls, not by submitted frames, so a dropped frame uses up no
    // picture. Only the frame's time is looked at. It is logged before the hold and before the
    // failure, so a picture that fails still shows in the log.
    EncodedPackets Encode(const CapturedFrame& frame) {
        std::unique_lock hold(lock_);
        const int picture = next_++;
        calls_.push_back(std::to_string(frame.time));
        if (picture == holdAt_) {
            held_ = true;
            changed_.notify_all();
            // Waiting gives up the lock, which lets Release and CallLog take it while the picture
            // is held.
            changed_.wait(hold, [this] { return released_; });
        }
        if (picture == failAt_) throw Exception("the scripted failure");
        // One frame gives exactly one packet. at() throws if a test asks for more pictures than
        // the stream has.
        return {pictures_.at(std::size_t(picture))};
    }

    std::vector<std::vector<std::uint8_t>> pictures_;
    mutable std::mutex lock_;
    std::condition_variable changed_;
    std::vector<std::string> calls_;
    int next_ = 0;
    // -1 matches no picture, as next_ counts up from 0: by default nothing is held and nothing
    // fails.
    int holdAt_ = -1;
    int failAt_ = -1;
    bool held_ = false;
    bool released_ = false;
};

class FrameEncodingThreadTest : public ::testing::Test {
protected:
    void SetUp() override {
        pictures_ = mp4test::AccessUnits(mp4test::MakeTestStream(folder_.Native("pictures.h264")));
        ASSERT_EQ(pictures_.size(), std::size_t(mp4test::TestStreamPictures));
        output_ = Mp4Muxer::Open(std::fopen(File().c_str(), "wb"));
        ASSERT_NE(output_, nullptr);
        Mp4TrackInfo info;
        info.mediaKind = Mp4Video;
        info.timeScale = RecordingClock::kTimeScale;
        info.defaultDuration = RecordingClock::kFrameDuration;
        info.width = mp4test::TestStreamWidth;
        info.height = mp4test::TestStreamHeight;
        track_ = Mp4Muxer::AddTrack(output_, info);
        ASSERT_EQ(track_, 0);
        Mp4Muxer::SetSps(output_, track_);
        Mp4Muxer::SetPps(output_, track_);
    }
    // Runs after a failed assertion too, and closes the file only if CloseFile has not done so
    // already.
    void TearDown() override {
        if (output_) Mp4Muxer::Close(output_);
    }

    std::string File() const { return folder_.Native("take.mp4").string(); }
    // The tests close the file before ffprobe reads it. The null handle tells TearDown that
    // nothing is left to close.
    void CloseFile() {
        ASSERT_EQ(Mp4Muxer::Close(output_), Mp4Muxer::Ok);
        output_ = nullptr;
    }
    // One line per packet, in ticks of the track's time scale.
    std::string Durations() const {
        return testsupport::CommandOutput(
            "ffprobe -v error -select_streams v:0 -show_entries packet=duration -of csv=p=0 '" + File() + "'");
    }
    // The pixels are mere filler, since ScriptedEncoder never reads them.
    static CapturedFrame Frame(std::int64_t time) {
        return {std::vector<std::uint8_t>(16, 0), mp4test::TestStreamWidth, mp4test::TestStreamHeight, time};
    }

    testsupport::WorkingDirectoryScope folder_;
    std::vector<std::vector<std::uint8_t>> pictures_;
    Mp4Muxer::Handle* output_ = nullptr;
    int track_ = -1;
};

TEST_F(FrameEncodingThreadTest, AFullQueueDropsFramesAndCountsThemWithoutWaiting) {
    ScriptedEncoder encoder(pictures_);
    encoder.HoldAt(0);
    {
        // Room for two waiting frames. The inner block destroys the thread before the file it
        // writes to is closed.
        FrameEncodingThread thread(encoder.Calls(), output_, track_, 2, RecordingClock::kFrameDuration);
        ASSERT_TRUE(thread.Submit(Frame(0)));
        // Without this wait the first frame could still be in the queue and take one of the two
        // places, and the expected answers below would vary from run to run.
        encoder.WaitUntilHeld();
        // The encoder is busy with the first picture: two more wait, the
        // rest find the queue full.
        const std::vector<bool> expected = {true, true, false, false, false};
        for (std::size_t index = 0; index < expected.size(); ++index)
            EXPECT_EQ(thread.Submit(Frame(std::int64_t(index + 1) * 9000)), expected[index]) << "frame " << index + 1;
        EXPECT_EQ(thread.FramesDropped(), 3u);
        encoder.Release();
        // The end time settles the last frame's duration: the last one taken is at 18000, so it
        // lasts 54000 - 18000 = 36000.
        thread.Finish(54000);
        // The held frame and the two that waited.
        EXPECT_EQ(thread.FramesEncoded(), 3u);
        EXPECT_EQ(thread.FramesDropped(), 3u);
        EXPECT_FALSE(thread.Failed());
    }
    CloseFile();
    // The frame before the dropped ones lasts until the end.
    EXPECT_EQ(Durations(), "9000\n9000\n36000\n");
    EXPECT_EQ(encoder.CallLog(), (std::vector<std::string>{"0", "9000", "18000", "end"}));
}

TEST_F(FrameEncodingThreadTest, FinishEncodesEverythingQueuedBeforeTheStreamEnds) {
    ScriptedEncoder encoder(pictures_);
    encoder.HoldAt(0);
    FrameEncodingThread thread(encoder.Calls(), output_, track_, 4, RecordingClock::kFrameDuration);
    for (int frame = 0; frame < 5; ++frame) {
        ASSERT_TRUE(thread.Submit(Frame(frame * 4500)));
        // Once picture 0 is out of the queue and held, the other four frames fill the four places
        // exactly, so none is dropped.
        if (frame == 0) encoder.WaitUntilHeld();
    }
    // Finish blocks this thread until the queue is empty, so the release has to come from another
    // one. The delay gives Finish time to start while the encoder is still held.
    std::thread releaser([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        encoder.Release();
    });
    // The end is at 22500 and the last frame at 18000, so it lasts 4500 like the others.
    thread.Finish(5 * 4500);
    releaser.join();
    EXPECT_EQ(thread.FramesEncoded(), 5u);
    EXPECT_EQ(thread.FramesDropped(), 0u);
    EXPECT_EQ(encoder.CallLog(), (std::vector<std::string>{"0", "4500", "9000", "13500", "18000", "end"}));
    EXPECT_FALSE(thread.Submit(Frame(30000))) << "nothing is taken after the finish";
    CloseFile();
    EXPECT_EQ(Durations(), "4500\n4500\n4500\n4500\n4500\n");
}

TEST_F(FrameEncodingThreadTest, AnEncoderFailureKeepsTheFramesBeforeAndIsReported) {
    ScriptedEncoder encoder(pictures_);
    encoder.FailAt(2);
    // Room for eight frames, so a refused Submit in this test cannot come from a full queue.
    FrameEncodingThread thread(encoder.Calls(), output_, track_, 8, RecordingClock::kFrameDuration);
    for (int frame = 0; frame < 3; ++frame) ASSERT_TRUE(thread.Submit(Frame(frame * 6000)));
    // The failure happens on the encoding thread; waiting makes sure the third frame was tried
    // before the state is read.
    thread.WaitUntilIdle();
    EXPECT_TRUE(thread.Failed());
    EXPECT_EQ(thread.Failure(), "Recording ended by an encoder failure: the scripted failure");
    EXPECT_FALSE(thread.Submit(Frame(18000)));
    // The later end time must not stretch the second picture, which keeps 12000 - 6000 = 6000.
    thread.Finish(24000);
    EXPECT_EQ(thread.FramesEncoded(), 2u);
    CloseFile();
    // The second picture lasts until the frame that failed.
    EXPECT_EQ(Durations(), "6000\n6000\n");
    EXPECT_EQ(encoder.CallLog(), (std::vector<std::string>{"0", "6000", "12000"})) << "no end after a failure";
}

}  // namespace

TEST_F(FrameEncodingThreadTest, TheQueuesBuffersAreMadeWhenTheRecordingStarts) {
    ScriptedEncoder encoder(pictures_);
    // A 64 by 48 picture with four bytes a pixel, 12288 bytes.
    constexpr std::size_t kFrameBytes = 64 * 48 * 4;
    FrameEncodingThread thread(encoder.Calls(), output_, track_, 2, RecordingClock::kFrameDuration, kFrameBytes);
    // The queue's two, and one for the frame being encoded.
    for (int buffer = 0; buffer < 3; ++buffer)
        EXPECT_EQ(thread.TakeBuffer().size(), kFrameBytes) << "buffer " << buffer;
    // The three buffers were not handed back with a frame, so a fourth take gets an empty one.
    EXPECT_TRUE(thread.TakeBuffer().empty()) << "no more than the queue can hold";
    thread.Finish(0);
}
