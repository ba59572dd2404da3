// Real clicks through the mouse input thread: the widgets' signals fire on
// that thread, each with the widget's own shared pointer.
#include <gtest/gtest.h>

#include <mutex>
#include <thread>

#include "gui/root/MouseInput.h"
#include "gui/support/RecordingDocument.h"
#include "gui/support/WidgetFixture.h"
#include "gui/widgets/Button.h"
#include "gui/widgets/Label.h"
#include "gui/widgets/Slider.h"

namespace mm = MouseMessage;

namespace {

class WidgetInputThread : public widgettest::WidgetFixture {
protected:
    void SetUp() override {
        WidgetFixture::SetUp();
        MouseInputThread::StopAndJoin();
        TheMouseInput().previous = MouseEventArgs();
        doc->SetBounds(0, 0, 1000, 800);
        SetLockedDocument(doc);
    }
    void TearDown() override {
        MouseInputThread::StopAndJoin();
        doc->ClearChildren();
        WidgetFixture::TearDown();
    }
    // Left press and release at window pixel (x, y), handled by the thread.
    void ClickAt(int x, int y) {
        const std::uint64_t target = TheMouseInput().Processed() + 2;
        HeadControl::QueueMouseMessage(mm::LeftDown, mm::LeftButton, mm::Position(x, y));
        HeadControl::QueueMouseMessage(mm::LeftUp, 0, mm::Position(x, y));
        MouseInputThread::Start();
        ASSERT_TRUE(TheMouseInput().WaitForProcessed(target, 5000));
        MouseInputThread::StopAndJoin();
    }

    std::shared_ptr<guitest::RecordingDocument> doc = std::make_shared<guitest::RecordingDocument>();
    std::mutex lock;
};

}  // namespace

TEST_F(WidgetInputThread, SignalsFireOnTheInputThreadWithTheWidgetsOwnPointer) {
    const auto button = std::make_shared<Button>("Button", 20, 30, String("OK"));
    const auto slider = std::make_shared<Slider>("Slider", 60, 30, 200, 16, true);
    const auto label = std::make_shared<Label>("Label", 100, 30, 0, String("Femur"), Label::AlignLeft);
    doc->AddChild(button);
    doc->AddChild(slider);
    doc->AddChild(label);

    const std::thread::id mainThread = std::this_thread::get_id();
    std::vector<std::thread::id> threads;
    std::shared_ptr<Button> clickedButton;
    std::shared_ptr<Slider> movedSlider;
    float value = -1;
    std::shared_ptr<Label> clickedLabel;
    button->click.connect([&](std::shared_ptr<Button> b) {
        std::lock_guard hold(lock);
        clickedButton = b;
        threads.push_back(std::this_thread::get_id());
    });
    slider->valueChanged.connect([&](std::shared_ptr<Slider> s, float v) {
        std::lock_guard hold(lock);
        movedSlider = s;
        value = v;
        threads.push_back(std::this_thread::get_id());
    });
    label->click.connect([&](std::shared_ptr<Label> l) {
        std::lock_guard hold(lock);
        clickedLabel = l;
        threads.push_back(std::this_thread::get_id());
    });

    ClickAt(35, 25);
    // Three quarters along the track between the end caps' middles.
    ClickAt(30 + 9 + (200 - 18) * 3 / 4, 65);
    ClickAt(35, 105);

    std::lock_guard hold(lock);
    EXPECT_EQ(clickedButton, button);
    EXPECT_EQ(movedSlider, slider);
    EXPECT_NEAR(value, 0.75f, 1.0f / 182);
    EXPECT_EQ(clickedLabel, label);
    ASSERT_GE(threads.size(), 3u);
    for (const std::thread::id id : threads) EXPECT_NE(id, mainThread);
    for (const std::string& handler : doc->handlers) EXPECT_NE(handler, "LeftClick") << "consumed by the widgets";
}
