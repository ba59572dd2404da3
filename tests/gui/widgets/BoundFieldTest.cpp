// Sliders and check boxes bound to fields of a live record and to atomics:
// they follow a value set elsewhere at the next frame and write through the
// record's Update, while frames copy the record on another thread.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "gl/view/LiveRecord.h"
#include "gui/support/InputThreadFixture.h"
#include "gui/widgets/CheckBox.h"
#include "gui/widgets/Slider.h"

namespace {

struct Settings {
    float opacity = 0.25f;
    bool spin = false;
};

class BoundFields : public widgettest::InputThreadFixture {
protected:
    LiveRecord<Settings> record;
};

}  // namespace

TEST_F(BoundFields, ASliderAndABoxFollowALiveFieldSetElsewhereByTheNextFrame) {
    auto slider = std::make_shared<Slider>("SliderOpacity", 10, 40, 200, 16, true);
    auto box = std::make_shared<CheckBox>("ToggleSpin", 40, 40);
    slider->Bind(LiveField<&Settings::opacity>(record), 0.25f, 0.0f, 2.0f);
    box->Bind(LiveField<&Settings::spin>(record), false);
    EXPECT_FLOAT_EQ(slider->GetPosition(), 0.125f);
    EXPECT_FALSE(box->IsChecked());

    record.Update([](Settings& s) {
        s.opacity = 1.5f;
        s.spin = true;
    });
    slider->OnUpdate();  // the frame's update
    EXPECT_FLOAT_EQ(slider->GetPosition(), 0.75f);
    EXPECT_FLOAT_EQ(slider->GetValue(), 1.5f);
    EXPECT_TRUE(box->IsChecked());
}

TEST_F(BoundFields, ClicksAndDragsWriteThroughTheRecordWhileFramesCopyIt) {
    auto slider = std::make_shared<Slider>("SliderOpacity", 10, 40, 200, 16, true);
    auto box = std::make_shared<CheckBox>("ToggleSpin", 40, 40);
    doc->AddChild(slider);
    doc->AddChild(box);
    const auto bind = [&] {
        slider->Bind(LiveField<&Settings::opacity>(record), 0.25f, 0.0f, 2.0f);
        box->Bind(LiveField<&Settings::spin>(record), false);
    };
    bind();  // as the form's first frame does, before any click can come
    std::atomic<bool> stop{false};
    std::thread frames([&] {
        // Frames copy the record and rebind every time, as forms do.
        while (!stop) {
            const Settings copy = record.Copy();
            (void)copy;
            bind();
            slider->OnUpdate();
        }
    });
    // A drag to the slider's far end, and a click on the box.
    Send({{MouseMessage::LeftDown, MouseMessage::LeftButton, 100, 18},
          {MouseMessage::Move, MouseMessage::LeftButton, 160, 18},
          {MouseMessage::Move, MouseMessage::LeftButton, 260, 18},
          {MouseMessage::LeftUp, 0, 260, 18}});
    ClickAt(45, 45);
    stop = true;
    frames.join();
    const Settings now = record.Copy();
    EXPECT_FLOAT_EQ(now.opacity, 2.0f);
    EXPECT_TRUE(now.spin);
}

TEST_F(BoundFields, AnAtomicBindsABoxAndAnUnboundAccessorFallsBackToTheBoxsOwnState) {
    std::atomic<bool> hidden{false};
    auto box = std::make_shared<CheckBox>("CheckHidden", 40, 40);
    box->Bind(AtomicField(hidden), false);
    box->Check(false);
    EXPECT_TRUE(hidden.load());
    hidden = false;
    EXPECT_FALSE(box->IsChecked());
    box->Bind(FieldAccessor<bool>{}, true);
    box->Check(false);
    EXPECT_FALSE(hidden.load());
    EXPECT_TRUE(box->IsChecked());
}
