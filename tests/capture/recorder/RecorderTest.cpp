// The process's one recorder, reached from several threads; without an
// encoder it never records.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "capture/recorder/Recorder.h"

TEST(Recorder, EveryThreadGetsTheSameRecorderWhichNeverRecords) {
    std::vector<Recorder*> seen(4, nullptr);
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < seen.size(); ++i)
        threads.emplace_back([&seen, i] {
            seen[i] = &GetRecorder();
            for (int frame = 0; frame < 100; ++frame) seen[i]->CaptureFrame();
        });
    for (std::thread& thread : threads) thread.join();
    for (Recorder* recorder : seen) EXPECT_EQ(recorder, &GetRecorder());
    EXPECT_EQ(GetRecorder().FramesOffered(), 400u);
    EXPECT_FALSE(GetRecorder().IsRecording());
    GetRecorder().FinishRecording();
    EXPECT_FALSE(GetRecorder().IsRecording());
}
