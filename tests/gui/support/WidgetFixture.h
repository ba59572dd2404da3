#pragma once
// The fixture of widget tests: the GUI fixture with Liberation Mono 14 as
// DefaultFont (nearly every byte has the same advance, so widths are easy
// to tell) and a TextToSpeech that records what it is asked to say, so no
// test speaks through the sound device.
#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "gui/fonts/StartupFonts.h"
#include "gui/support/FontTestSupport.h"
#include "gui/widgets/Speech.h"
#include "support/GuiFixture.h"
#include "support/TaskThreads.h"

namespace widgettest {

class RecordingSpeech : public TextToSpeech {
public:
    RecordingSpeech() : TextToSpeech(nullptr) {}
    void Speak(String text) override {
        std::lock_guard lock(lock_);
        spoken_.push_back(text);
    }
    std::vector<std::string> Spoken() {
        std::lock_guard lock(lock_);
        return {spoken_.begin(), spoken_.end()};
    }

private:
    std::mutex lock_;
    std::vector<String> spoken_;
};

class WidgetFixture : public testsupport::GuiFixture {
protected:
    void SetUp() override {
        GuiFixture::SetUp();
        savedFont_ = DefaultFont;
        DefaultFont = std::shared_ptr<Font>(&fonttest::MonoFont(), [](Font*) {});
        speech = std::make_shared<RecordingSpeech>();
        SetTextToSpeech(speech);
    }
    void TearDown() override {
        // A list task may still measure text with the test's font.
        testsupport::WaitForTaskThreads(::testing::UnitTest::GetInstance()->current_test_info()->name());
        SetTextToSpeech(nullptr);
        DefaultFont = savedFont_;
        GuiFixture::TearDown();
    }

    static int LineHeight() { return DefaultFont->GetLineHeight(); }
    static int TextWidth(const char* text) { return DefaultFont->GetTextWidth(text); }

    std::shared_ptr<RecordingSpeech> speech;

private:
    std::shared_ptr<Font> savedFont_;
};

// A left or right click as the root delivers it: the press released.
inline MouseEventArgs Click(double x, double y, std::int32_t type = MouseEventType::LeftRelease) {
    MouseEventArgs e(x, y, 0);
    e.type = type;
    return e;
}

}  // namespace widgettest
