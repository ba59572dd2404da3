// The colour swatches: ColorExample reports clicks with its colour and
// leaves them for its ancestors; ColorSelector follows its variable, draws
// it, and opens the colour form on it, passing the saved colour on through
// its own signal. Real clicks go through the mouse input thread.
#include <gtest/gtest.h>

#include <GL/glew.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "gui/root/MouseInput.h"
#include "gui/support/RecordingControl.h"
#include "gui/support/RecordingDocument.h"
#include "gui/support/WidgetFixture.h"
#include "gui/widgets/ColorSwatches.h"

using testsupport::Rgba;
using widgettest::Click;

namespace {

::testing::AssertionResult IsColour(const Rgba& a, const Color& c) {
    // Each channel may be off by one, so a drawn 199 passes for 200 and 198 does not. Alpha is not
    // compared.
    if (std::abs(a.r - c.r) <= 1 && std::abs(a.g - c.g) <= 1 && std::abs(a.b - c.b) <= 1)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << int(a.r) << ", " << int(a.g) << ", " << int(a.b)
                                         << ") instead of " << c.ToHex();
}

// Records what a selector asks the colour form to do, and can answer as
// the form's Save would.
struct FormStandIn {
    FormStandIn() {
        // The opener captures this object, so it must not stay installed after the object is gone;
        // the destructor takes it out again.
        SetColorFormOpener([this](Color* variable, std::function<void(Color)> onSaved) {
            // The selector may call the opener on the mouse input thread while the test thread
            // asks Opened(), hence the lock.
            std::lock_guard hold(lock);
            variables.push_back(variable);
            // The callback is only stored, so a test decides when, and with which colour, the form
            // "saves". Entry i of both vectors belongs to the same request.
            callbacks.push_back(std::move(onSaved));
        });
    }
    ~FormStandIn() { SetColorFormOpener(nullptr); }
    std::size_t Opened() {
        std::lock_guard hold(lock);
        return variables.size();
    }

    std::mutex lock;
    std::vector<Color*> variables;
    std::vector<std::function<void(Color)>> callbacks;
};

// Tests either call handlers and draw through the base fixture's root, or call
// UseRecordingDocument first and then ClickAt for clicks through the input thread.
class ColorSwatches : public widgettest::WidgetFixture {
protected:
    void TearDown() override {
        // The input thread stops first, so it cannot be handling a message while the children are
        // removed.
        MouseInputThread::StopAndJoin();
        // Null in the tests that never call UseRecordingDocument.
        if (doc) doc->ClearChildren();
        root->ClearChildren();
        WidgetFixture::TearDown();
    }
    // A root as the program has one, for real clicks.
    void UseRecordingDocument() {
        // The thread has to be down before the previous mouse state and the document are replaced
        // under it. Resetting the previous state keeps an earlier test's last event from affecting
        // the first click here.
        MouseInputThread::StopAndJoin();
        TheMouseInput().previous = MouseEventArgs();
        doc = std::make_shared<guitest::RecordingDocument>();
        doc->SetBounds(0, 0, 1000, 800);
        SetLockedDocument(doc);
    }
    // Left press and release at window pixel (x, y), handled by the thread.
    void ClickAt(int x, int y) {
        namespace mm = MouseMessage;
        // The processed count is a running total, so the target is the count so far plus the two
        // messages queued below; messages from an earlier ClickAt cannot satisfy the wait.
        const std::uint64_t target = TheMouseInput().Processed() + 2;
        HeadControl::QueueMouseMessage(mm::LeftDown, mm::LeftButton, mm::Position(x, y));
        HeadControl::QueueMouseMessage(mm::LeftUp, 0, mm::Position(x, y));
        MouseInputThread::Start();
        // A failed wait leaves only this function, with the thread still running; TearDown stops
        // it then.
        ASSERT_TRUE(TheMouseInput().WaitForProcessed(target, 5000));
        // Once the thread is joined, the caller can read what the slots and handlers wrote without
        // racing them.
        MouseInputThread::StopAndJoin();
    }
    // This draws without updating. A selector takes over its variable's value in root->Update(),
    // so call that first when the variable has changed.
    void Redraw() {
        glClear(GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        root->DrawGui();
    }

    std::shared_ptr<guitest::RecordingDocument> doc;
};

}  // namespace

TEST_F(ColorSwatches, AnExampleFiresItsColourAndLeavesTheClickToItsAncestors) {
    UseRecordingDocument();
    // Positions are given as top, left, width, height. The example sits at left 20 + 10 and top 10
    // + 10 in the window, covering x 30 to 50 and y 20 to 40, so the click at (40, 30) hits its
    // middle.
    const auto panel = guitest::Make("Panel", 10, 20, 200, 100, doc);
    const auto example =
        std::make_shared<ColorExample>("ColorExample", 10, 10, 20, 20, Color(76, 127, 126), String("Off Green"));
    panel->AddChild(example);
    EXPECT_EQ(example->GetTooltip(), String("Off Green"));
    std::mutex lock;
    std::vector<Color> colors;
    std::shared_ptr<ColorExample> sender;
    std::thread::id firedOn;
    example->colorChanged.connect([&](std::shared_ptr<ColorExample> s, Color c) {
        std::lock_guard hold(lock);
        sender = s;
        colors.push_back(c);
        firedOn = std::this_thread::get_id();
    });
    ClickAt(40, 30);
    std::lock_guard hold(lock);
    ASSERT_EQ(colors.size(), 1u);
    EXPECT_EQ(colors[0], Color(76, 127, 126));
    EXPECT_EQ(sender, example);
    // The slot runs on the input thread, so whatever it shares with the main thread needs a lock.
    EXPECT_NE(firedOn, std::this_thread::get_id());
    bool parentClicked = false;
    // The panel may record other handlers for the same press and release, so one LeftClick
    // anywhere in the list is enough.
    for (const std::string& handler : panel->Handlers()) parentClicked |= handler == "LeftClick";
    EXPECT_TRUE(parentClicked) << "the click goes on to the ancestors";
}

TEST_F(ColorSwatches, AnExampleFiresEvenOnAConsumedEventAndOnADragThatEnds) {
    const auto example = std::make_shared<ColorExample>("E", 0, 0, 20, 20, Color(1, 2, 3), String());
    int fired = 0;
    example->colorChanged.connect([&](std::shared_ptr<ColorExample>, Color) { ++fired; });
    MouseEventArgs consumed = Click(5, 5);
    // Consumed before the example sees it, and it fires all the same; ColorSelector ignores such a
    // click.
    consumed.consumed = true;
    example->OnLeftClick(consumed);
    EXPECT_EQ(fired, 1);
    MouseEventArgs held = Click(5, 5, MouseEventType::LeftDrag);
    held.leftButton = true;
    example->OnLeftDrag(held);
    EXPECT_EQ(fired, 1) << "not while the button is held";
    // The left button is not set here, which marks the drag as ended over the example: dragging
    // onto a swatch and letting go chooses it.
    MouseEventArgs released = Click(5, 5, MouseEventType::LeftDrag);
    example->OnLeftDrag(released);
    EXPECT_EQ(fired, 2);
    EXPECT_FALSE(released.consumed);
}

TEST_F(ColorSwatches, ASelectorOpensTheFormOnItsVariableAndPassesTheSavedColourOn) {
    UseRecordingDocument();
    FormStandIn form;
    Color variable(10, 20, 30);
    const auto selector = std::make_shared<ColorSelector>("Background", 40, 50, 30, 20, &variable);
    doc->AddChild(selector);
    // No lock is needed: the signal fires only when the test itself calls the stored callback, on
    // this thread.
    std::vector<std::pair<std::shared_ptr<ColorSelector>, Color>> fired;
    selector->colorChanged.connect(
        [&](std::shared_ptr<ColorSelector> s, Color c) { fired.emplace_back(s, c); });

    ClickAt(60, 50);
    ASSERT_EQ(form.Opened(), 1u);
    // The form gets the address of the variable itself, not of a copy.
    EXPECT_EQ(form.variables[0], &variable);
    for (const std::string& handler : doc->handlers) EXPECT_NE(handler, "LeftClick") << "consumed by the selector";
    EXPECT_TRUE(fired.empty()) << "nothing until the form saves";

    form.callbacks[0](Color(200, 100, 0));
    ASSERT_EQ(fired.size(), 1u);
    EXPECT_EQ(fired[0].first, selector);
    EXPECT_EQ(fired[0].second, Color(200, 100, 0));
}

TEST_F(ColorSwatches, ASelectorIgnoresConsumedClicksAndClicksBesideIt) {
    FormStandIn form;
    Color variable;
    const auto selector = std::make_shared<ColorSelector>("S", 40, 50, 30, 20, &variable);
    struct Case {
        const char* what;
        double x, y;
        bool consumed, drag;
        // The total of openings so far, as all cases share one form; the order of the table
        // therefore matters.
        std::size_t opened;
    };
    const Case cases[] = {
        {"a consumed click", 60, 50, true, false, 0},
        {"a click beside it", 200, 50, false, false, 0},
        {"a click on it", 60, 50, false, false, 1},
        {"a drag over it", 55, 45, false, true, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MouseEventArgs e = Click(c.x, c.y);
        e.consumed = c.consumed;
        if (c.drag) {
            e.type = MouseEventType::LeftDrag;
            // The button is still held, and the selector opens the form at once, where
            // ColorExample waits for the release.
            e.leftButton = true;
            selector->OnLeftDrag(e);
        } else {
            selector->OnLeftClick(e);
        }
        EXPECT_EQ(form.Opened(), c.opened);
        // Because the total never falls, this holds only while each case after the first opening
        // opens the form too. A new case that opens nothing belongs above "a click on it".
        EXPECT_EQ(e.consumed, c.consumed || c.opened > 0);
    }
}

TEST_F(ColorSwatches, ASelectorFollowsItsVariableAndDrawsIt) {
    Color variable(0, 200, 100);
    const auto bound = std::make_shared<ColorSelector>("Bound", 10, 10, 40, 30, &variable);
    const auto unbound = std::make_shared<ColorSelector>("Unbound", 10, 80, 40, 30, nullptr);
    const auto example = std::make_shared<ColorExample>("Example", 10, 150, 40, 30, Color(255, 85, 85), String());
    root->AddChild(bound);
    root->AddChild(unbound);
    root->AddChild(example);
    EXPECT_EQ(unbound->GetLastColor(), Color(255, 255, 255, 255));
    // Until this update the bound selector has not been asked to read its variable.
    root->Update();
    EXPECT_EQ(bound->GetLastColor(), Color(0, 200, 100));
    EXPECT_EQ(unbound->GetLastColor(), Color(255, 255, 255, 255)) << "unbound stays opaque white";

    Redraw();
    EXPECT_TRUE(IsColour(WindowPixel(30, 25), Color(0, 200, 100)));
    // Black is what the clear left there: the white reported by GetLastColor is not painted when
    // there is no variable.
    EXPECT_TRUE(IsColour(WindowPixel(100, 25), Color(0, 0, 0))) << "an unbound selector has no fill";
    EXPECT_TRUE(IsColour(WindowPixel(170, 25), Color(255, 85, 85)));

    variable = Color(90, 0, 30);
    // Update before Redraw: the first fetches the new value, the second draws it.
    root->Update();
    EXPECT_EQ(bound->GetLastColor(), Color(90, 0, 30));
    Redraw();
    SaveWindowPng("color-swatches.png");
    EXPECT_TRUE(IsColour(WindowPixel(30, 25), Color(90, 0, 30))) << "the fill follows the variable";
}
