// Real clicks through the mouse input thread: the widgets' signals fire on
// that thread, each with the widget's own shared pointer.
#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>
#include <thread>

#include "gui/support/InputThreadFixture.h"
#include "gui/support/RecordingControl.h"
#include "gui/support/TranslatedMouse.h"
#include "gui/widgets/CheckBox.h"
#include "gui/widgets/Button.h"
#include "gui/widgets/Label.h"
#include "gui/widgets/Slider.h"

namespace {

class WidgetInputThread : public widgettest::InputThreadFixture {
protected:
    // Tells whether a right click was consumed by a child or passed on: the parent records the
    // names of the handlers that ran, and this counts the right clicks among them.
    static long RightClicks(const guitest::RecordingControl& control) {
        const std::vector<std::string> handlers = control.Handlers();
        return std::count(handlers.begin(), handlers.end(), "RightClick");
    }

    // Guards the locals that the signal handlers write on the input thread and the test body reads
    // on its own.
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

    // Taken on the test's thread, to be compared with the ids the handlers record.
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

    // x comes first here, so (35, 25) is 5 pixels inside the button's corner at left 30, top 20.
    ClickAt(35, 25);
    // Three quarters along the track between the end caps' middles.
    ClickAt(30 + 9 + (200 - 18) * 3 / 4, 65);
    ClickAt(35, 105);

    std::lock_guard hold(lock);
    EXPECT_EQ(clickedButton, button);
    EXPECT_EQ(movedSlider, slider);
    // 182 x 3 / 4 is cut to 136 in integer arithmetic, and 136 / 182 is about 0.747, so the
    // tolerance is one pixel's share of the track.
    EXPECT_NEAR(value, 0.75f, 1.0f / 182);
    EXPECT_EQ(clickedLabel, label);
    // At least three, since the slider may report more than one value during a click; every id
    // recorded must differ from the test's thread.
    ASSERT_GE(threads.size(), 3u);
    for (const std::thread::id id : threads) EXPECT_NE(id, mainThread);
    for (const std::string& handler : doc->handlers) EXPECT_NE(handler, "LeftClick") << "consumed by the widgets";
}

TEST_F(WidgetInputThread, ARightClickOnALabelAndAClickOnReadThisSpeakTheText) {
    const auto parent = guitest::Make("Parent", 90, 20, 300, 40, doc);
    const auto label = std::make_shared<Label>("Label", 10, 10, 0, String("Femur"), Label::AlignLeft);
    parent->AddChild(label);
    // The label's place is relative to its parent, which puts it at left 20 + 10 = 30, top 90 + 10
    // = 100, so this click lands 10 right of and 5 below its corner.
    RightClickAt(40, 105);
    const std::shared_ptr<Menu> menu = Menu::GetOpenMenu();
    ASSERT_TRUE(menu);
    EXPECT_EQ(menu, label->contextMenu);
    EXPECT_EQ(menu->left, 40) << "opened at the mouse";
    EXPECT_EQ(menu->top, 105);
    const Control::ControlPtr entry = menu->items->GetFirst();
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->GetText(), "Read This");
    // Opening the menu must not speak yet; only choosing the entry does.
    EXPECT_TRUE(speech->Spoken().empty());
    EXPECT_EQ(RightClicks(*parent), 0) << "consumed by the label";

    // The menu's item list and its entries hold positions relative to their parents, so the
    // offsets are added up to reach window coordinates, plus 5 to land inside the entry.
    ClickAt(menu->left + menu->items->left + entry->left + 5, menu->top + menu->items->top + entry->top + 5);
    EXPECT_EQ(speech->Spoken(), std::vector<std::string>{"Femur"});
    EXPECT_FALSE(Menu::IsOpen());
}

TEST_F(WidgetInputThread, ARightClickOnAButtonShowsItsContextMenu) {
    const auto parent = guitest::Make("Parent", 10, 20, 300, 80, doc);
    const auto button = std::make_shared<Button>("Button", 10, 10, String("OK"));
    const auto plain = std::make_shared<Button>("Plain", 50, 10, String("No menu"));
    button->contextMenu = std::make_shared<Menu>();
    button->contextMenu->AddItem("Reset");
    parent->AddChild(button);
    parent->AddChild(plain);
    // The button without a menu sits at window position (60, 30) as top and left and is clicked
    // first. Its click reaches the parent, and that count of 1 must then stay unchanged when the
    // button with a menu is clicked.
    RightClickAt(35, 65);
    EXPECT_FALSE(Menu::IsOpen());
    EXPECT_EQ(RightClicks(*parent), 1) << "not consumed without a menu";
    RightClickAt(35, 25);
    EXPECT_EQ(Menu::GetOpenMenu(), button->contextMenu);
    EXPECT_EQ(button->contextMenu->left, 35);
    EXPECT_EQ(button->contextMenu->top, 25);
    EXPECT_EQ(RightClicks(*parent), 1) << "consumed by the button";
}

TEST_F(WidgetInputThread, ADoubleClickIsTwoClicksOnButtonsCheckBoxesAndSliders) {
    const auto button = std::make_shared<Button>("Button", 20, 30, String("OK"));
    bool ticked = false;
    const auto box = std::make_shared<CheckBox>("CheckBox", 60, 30, &ticked);
    const auto slider = std::make_shared<Slider>("Slider", 100, 30, 200, 16, true);
    doc->AddChild(button);
    doc->AddChild(box);
    doc->AddChild(slider);
    // These counters need no lock: they are read only after StopAndJoin, when the input thread has
    // finished.
    int buttonClicks = 0, boxChanges = 0, sliderValues = 0;
    button->click.connect([&](std::shared_ptr<Button>) { ++buttonClicks; });
    box->changed.connect([&](std::shared_ptr<CheckBox>, bool) { ++boxChanges; });
    slider->valueChanged.connect([&](std::shared_ptr<Slider>, float) { ++sliderValues; });

    // Each double click as the window layer hands it over.
    const struct {
        int x, y;
    } targets[] = {{35, 25}, {35, 65}, {30 + 100, 105}};
    std::size_t queued = 0;
    // The processed count is read before anything is queued, so start + queued is the total at
    // which all three double clicks have been handled.
    const std::uint64_t start = TheMouseInput().Processed();
    for (const auto& target : targets)
        queued += guitest::QueueTranslated(guitest::DoubleClickEvents(SDL_BUTTON_LEFT, target.x, target.y));
    MouseInputThread::Start();
    ASSERT_TRUE(TheMouseInput().WaitForProcessed(start + queued, 5000));
    MouseInputThread::StopAndJoin();

    EXPECT_EQ(buttonClicks, 2);
    EXPECT_EQ(boxChanges, 2);
    // Two clicks toggle the box twice, from false to true and back, which is why the change count
    // is checked as well as the final value.
    EXPECT_FALSE(ticked) << "ticked and unticked again";
    EXPECT_EQ(sliderValues, 2);
}
