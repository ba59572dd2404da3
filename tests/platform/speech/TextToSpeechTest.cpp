// Reading texts aloud: what TextToSpeech asks of its engine, in what order
// and from several threads, and espeak-ng synthesising real speech.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/speech/EspeakEngine.h"
#include "platform/speech/TextToSpeech.h"
#include "support/ChildProcess.h"

namespace {

// Records every call; flags calls that overlap.
class RecordingEngine : public platform::SpeechEngine {
public:
    // Shared by the test and the engine, because the engine itself is handed over to TextToSpeech.
    // The lock guards only the list; the two atomics work outside it, so taking the lock cannot
    // hide an overlap.
    struct Record {
        std::mutex lock;
        std::vector<std::string> calls;
        std::atomic<int> inside{0};
        std::atomic<bool> overlapped{false};
    };

    RecordingEngine(std::shared_ptr<Record> record, bool starts)
        : record_(std::move(record)), starts_(starts) {}

    // Gives the answer chosen in the constructor, so a test can play an engine that fails to
    // start.
    bool Initialise() override {
        Note("initialise");
        return starts_;
    }
    void Cancel() override { Note("cancel"); }
    void Speak(const std::string& text) override { Note("speak " + text); }

private:
    // The count of callers inside was 0 before a lone caller's fetch_add; any other value means a
    // second call is still running. The flag is never cleared, so one overlap anywhere in a test
    // stays visible at its end.
    void Note(const std::string& call) {
        if (record_->inside.fetch_add(1) != 0) record_->overlapped = true;
        {
            std::lock_guard<std::mutex> hold(record_->lock);
            record_->calls.push_back(call);
        }
        // Widens the window in which an unserialised caller would overlap.
        std::this_thread::sleep_for(std::chrono::microseconds(200));
        // Leaves only after the sleep, so the whole pause counts as time inside the engine.
        record_->inside.fetch_sub(1);
    }

    std::shared_ptr<Record> record_;
    bool starts_;
};

using Calls = std::vector<std::string>;

struct Speaker {
    // Must stay declared before speech: members are initialised in this order, and speech's
    // initialiser copies this pointer into the engine.
    std::shared_ptr<RecordingEngine::Record> record = std::make_shared<RecordingEngine::Record>();
    TextToSpeech speech;
    explicit Speaker(bool starts = true)
        : speech(std::make_unique<RecordingEngine>(record, starts)) {}
    // Copies the list without taking the lock, so call it only when no other thread can still be
    // speaking.
    Calls calls() { return record->calls; }
};

TEST(TextToSpeech, SpeakCutsOffWhatIsSpokenThenSpeaksTheNewText) {
    Speaker speaker;
    EXPECT_TRUE(speaker.speech.IsReady());
    speaker.speech.Speak("Left kidney");
    speaker.speech.Speak("Aorta");
    EXPECT_EQ(speaker.calls(),
              (Calls{"initialise", "cancel", "speak Left kidney", "cancel", "speak Aorta"}));
}

// An empty text yields a cancel without a speak, so the two calls below leave two cancels.
TEST(TextToSpeech, AnEmptyTextAndStopOnlyCutOff) {
    Speaker speaker;
    speaker.speech.Speak("");
    speaker.speech.Stop();
    EXPECT_EQ(speaker.calls(), (Calls{"initialise", "cancel", "cancel"}));
}

// After a failed start the engine gets no further call, not even a cancel. A null engine behaves
// alike: not ready, and Speak does nothing harmful.
TEST(TextToSpeech, AnEngineThatCannotStartLeavesItSilent) {
    Speaker speaker(false);
    EXPECT_FALSE(speaker.speech.IsReady());
    speaker.speech.Speak("Liver");
    speaker.speech.Stop();
    EXPECT_EQ(speaker.calls(), (Calls{"initialise"}));

    TextToSpeech none(nullptr);
    EXPECT_FALSE(none.IsReady());
    none.Speak("Liver");
}

// Serialising each engine call alone would not be enough: another thread's call could slip between
// a cancel and its text. The overlap flag checks the first, the order of the list the second.
TEST(TextToSpeech, CallsFromSeveralThreadsAreSerialisedCancelBeforeEachText) {
    Speaker speaker;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 10; ++i) {
                speaker.speech.Speak(String(t));
                if (i % 3 == 0) speaker.speech.Stop();
            }
        });
    for (std::thread& thread : threads) thread.join();

    EXPECT_FALSE(speaker.record->overlapped);
    // Read after the joins, when no thread adds to the list any more.
    const Calls calls = speaker.calls();
    ASSERT_FALSE(calls.empty());
    // Each thread speaks 10 times and stops at i = 0, 3, 6 and 9, which makes 14 cancels per
    // thread and 56 in all.
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "cancel"), 4 * (10 + 4));
    // Every text comes right after a cancel of its own.
    for (std::size_t i = 1; i < calls.size(); ++i) {
        if (calls[i].rfind("speak ", 0) == 0) {
            EXPECT_EQ(calls[i - 1], "cancel") << i;
        }
    }
}

TEST(EspeakEngine, SynthesisesHelloIntoMemory) {
    testsupport::InChildProcess([] {
        std::vector<std::int16_t> samples;
        // The sound may arrive in several pieces, so each is appended. samples is declared before
        // the engine and so outlives the callback that refers to it.
        auto engine = std::make_unique<platform::EspeakEngine>(
            platform::SpeechOutput::Memory,
            [&](const std::int16_t* piece, std::size_t count) {
                samples.insert(samples.end(), piece, piece + count);
            });
        // Taken before the move, as the sample rate is asked of the engine itself and not of
        // TextToSpeech.
        platform::EspeakEngine* espeak = engine.get();
        TextToSpeech speech(std::move(engine));
        ASSERT_TRUE(speech.IsReady());
        const int rate = espeak->SampleRate();
        EXPECT_GT(rate, 8000);
        // The samples are checked straight after this call, so with memory output Speak has to
        // deliver all the sound before it returns.
        speech.Speak("hello");
        // A spoken word: a good part of a second of sound, not silence.
        EXPECT_GT(samples.size(), std::size_t(rate / 5));
        EXPECT_LT(samples.size(), std::size_t(rate * 5));
        int loudest = 0;
        // Worked out in int, because the magnitude of -32768 does not fit in 16 bits.
        for (std::int16_t sample : samples) loudest = std::max(loudest, std::abs(int(sample)));
        EXPECT_GT(loudest, 1000);

        const std::size_t once = samples.size();
        speech.Speak("");
        EXPECT_EQ(samples.size(), once);
        // The library serves one kind of output per process.
        EXPECT_FALSE(TextToSpeech().IsReady());
    });
}

TEST(EspeakEngine, SpeakingToTheSoundDeviceReturnsAtOnce) {
    testsupport::InChildProcess([] {
        TextToSpeech speech;
        ASSERT_TRUE(speech.IsReady());
        // Long enough that waiting for it to be spoken would show.
        const auto start = std::chrono::steady_clock::now();
        speech.Speak("This sentence takes several seconds to say out loud, word by word.");
        // Measured before Stop, so only the time Speak took counts. The limit of two seconds lies
        // below the time the sentence takes to say.
        const auto took = std::chrono::steady_clock::now() - start;
        speech.Stop();
        EXPECT_LT(took, std::chrono::seconds(2));
    });
}

}  // namespace
