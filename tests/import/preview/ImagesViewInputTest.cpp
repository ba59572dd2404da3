// An ImagesView handled through the real mouse input thread, with the raw
// messages a person's mouse makes: right drags and the wheel step through
// the series and stop at its ends, a left drag changes the window every view
// of the series shows (a width dragged to zero renders with 1000, the centre
// stops at 0), and the context menu's entries run on that thread. The input
// thread has no OpenGL context, so the views render through posted tasks,
// run here as the main thread runs them before a frame.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "gui/properties/PropertiesForm.h"
#include "gui/support/InputThreadFixture.h"
#include "gui/widgets/Menu.h"
#include "import/preview/DicomSeriesPreviewForm.h"
#include "import/preview/ImagesView.h"
#include "import/preview/ImportVolumeHook.h"
#include "import/preview/PreviewSupport.h"
#include "support/LogCapture.h"

using namespace previewtest;

namespace {

// Sends mouse messages to an ImagesView and compares the picture it ends up with to what dcm2pnm
// makes of the same image. Handling a message changes the series' current index or window at once,
// while the view's texture and displayed index follow when RunRenderTasks runs the posted task on
// the test's thread. Tests therefore look at the series first and at the view after the tasks.
// Index and window belong to the series and are shared by its views; each view keeps its own
// texture.
constexpr int ViewTop = 50, ViewLeft = 50, ViewWidth = 800, ViewHeight = 600;
// The exact middle, 50 + 400 and 50 + 300. The longest drag below runs from (750, 600) to (100,
// 70) and so stays within the view's 50 to 850 by 50 to 650.
constexpr int X = 450, Y = 350;  // inside the view

class ImagesViewInput : public widgettest::InputThreadFixture {
protected:
    void SetUp() override {
        InputThreadFixture::SetUp();
        filed = FileSeries("ct");
        view = std::make_shared<ImagesView>("ImagePreview", ViewTop, ViewLeft, ViewWidth, ViewHeight, true);
        doc->AddChild(view);
        // Called on the test's thread, so the first picture needs no posted task: the wheel test
        // finds image 6 displayed before it has run any.
        view->SetSeries(filed.series);
        // Connected after the series is set, so that signals from the first showing do not enter
        // the count.
        connection = view->sliceChanged.connect([this](ImageViewBase::Pointer) { ++sliceSignals; });
    }
    void TearDown() override {
        // The slot writes to a member of this fixture and has to go before the fixture does. The
        // import hook is global and may capture locals of a test body that has already returned,
        // so it is cleared as well.
        connection.disconnect();
        SetImportVolumeHook(nullptr);
        InputThreadFixture::TearDown();
    }

    void Wheel(int notches) {
        // One message of 120 or -120 per notch, sent together: wheel messages each count, unlike
        // the moves in Drag.
        std::vector<Message> messages;
        for (int i = 0; i < std::abs(notches); ++i)
            messages.push_back({MouseMessage::Wheel, MouseMessage::WheelParameter(notches > 0 ? 120 : -120, 0), X, Y});
        Send(messages);
    }
    // A drag with the button held through the points, released at the
    // last. Each move is handled before the next is queued, as moves queued
    // together count only as the last of them.
    void Drag(std::uint32_t down, std::uint32_t up, std::uint32_t button, const std::vector<std::pair<int, int>>& path) {
        // The path needs at least one point. The press is at the first and the release at the
        // last, so n points make n - 1 moves; the release carries no button, as none is held any
        // more.
        Send({{down, button, path.front().first, path.front().second}});
        for (std::size_t i = 1; i < path.size(); ++i) Send({{MouseMessage::Move, button, path[i].first, path[i].second}});
        Send({{up, 0, path.back().first, path.back().second}});
    }
    void RightDrag(const std::vector<std::pair<int, int>>& path) {
        Drag(MouseMessage::RightDown, MouseMessage::RightUp, MouseMessage::RightButton, path);
    }
    void LeftDrag(const std::vector<std::pair<int, int>>& path) {
        Drag(MouseMessage::LeftDown, MouseMessage::LeftUp, MouseMessage::LeftButton, path);
    }
    // Read from the series, so it shows a step before the view has rendered it.
    std::size_t Index() const { return filed.series->GetCurrentImageIndex(); }

    // Opens the context menu and clicks the entry with that text.
    void ChooseFromMenu(const std::string& entry) {
        // The menu is held through the click, which may close it while its items are still being
        // walked.
        RightClickAt(X, Y);
        const std::shared_ptr<Menu> menu = Menu::GetOpenMenu();
        ASSERT_TRUE(menu);
        for (const Control::ControlPtr& item : menu->items->CopyChildren()) {
            if (item->GetText() != entry) continue;
            // Three offsets add up, since an item is placed in the list and the list in the menu.
            // A menu at 450 with its list at 2 and an item at 0, 100 wide, is clicked at x = 502.
            ClickAt(menu->left + menu->items->left + item->left + item->width / 2,
                    menu->top + menu->items->top + item->top + item->height / 2);
            return;
        }
        ADD_FAILURE() << "no entry " << entry;
    }

    FiledSeries filed;
    std::shared_ptr<ImagesView> view;
    // Atomic because the input thread counts while the test's thread reads.
    std::atomic<int> sliceSignals{0};
    boost::signals2::connection connection;
};

}  // namespace

TEST_F(ImagesViewInput, TheWheelStepsThroughTheImagesStopsAtTheEndsAndStillSignals) {
    // The series has images 0 to 11 and opens at 6. Three notches give 9, five more would give 14
    // but stop at 11, and twenty back stop at 0. The signals still count 3 + 5 + 20 = 28.
    ASSERT_EQ(Index(), 6u);
    Wheel(3);
    EXPECT_EQ(Index(), 9u) << "forward is the next image";
    EXPECT_EQ(view->GetDisplayedIndex(), 6) << "nothing rendered on the input thread";
    RunRenderTasks();
    EXPECT_EQ(view->GetDisplayedIndex(), 9);
    Wheel(5);
    EXPECT_EQ(Index(), 11u) << "stops at the last";
    Wheel(-20);
    EXPECT_EQ(Index(), 0u) << "stops at the first";
    EXPECT_EQ(sliceSignals.load(), 28) << "one signal a step, also at the ends";
    RunRenderTasks();
    EXPECT_EQ(view->GetDisplayedIndex(), 0);
}

TEST_F(ImagesViewInput, RightDragsStepUpToTheNextAndDownToThePreviousImage) {
    // The number of moves decides, not their length: steps of 10, 5 and 8 pixels all go one image.
    // The release does not step, or this drag would end at 10.
    RightDrag({{X, Y}, {X, Y - 10}, {X, Y - 20}, {X, Y - 30}});
    EXPECT_EQ(Index(), 9u) << "three moves up";
    RightDrag({{X, Y}, {X, Y + 5}, {X + 3, Y + 10}});
    EXPECT_EQ(Index(), 7u) << "two moves down";
    std::vector<std::pair<int, int>> up{{X, Y}};
    for (int i = 1; i <= 10; ++i) up.push_back({X, Y - 8 * i});
    const int before = sliceSignals;
    RightDrag(up);
    EXPECT_EQ(Index(), 11u) << "stops at the last";
    // Ten moves and the release make 11 signals, though from image 7 just four of the moves change
    // the image.
    EXPECT_EQ(sliceSignals - before, 11) << "every drag event signals, the release too";
    RunRenderTasks();
    EXPECT_EQ(view->GetDisplayedIndex(), 11);
}

TEST_F(ImagesViewInput, ALeftDragChangesTheWindowEveryViewOfTheSeriesShows) {
    // Not added to the document, so no frame reaches it by itself; the test calls its OnUpdate
    // further down.
    const auto other = std::make_shared<ImagesView>("ImagePreview", 0, 0, 64, 64, false);
    other->SetSeries(filed.series);
    const ImportDicomSeries::Window start = filed.series->GetWindow();
    ASSERT_EQ(start.centre, 40.0) << "taken from the image";
    ASSERT_EQ(start.width, 400.0);
    const double range = double(view->GetLargestValue()) - double(view->GetSmallestValue());
    ASSERT_GT(range, 100.0);

    LeftDrag({{X, Y}, {X + 10, Y + 4}});
    const ImportDicomSeries::Window dragged = filed.series->GetWindow();
    // A pixel is worth 0.005 of the image's value range, down for the centre and right for the
    // width. With a range of 2000, 4 pixels down add 40 to the centre and 10 to the right add 100
    // to the width.
    EXPECT_DOUBLE_EQ(dragged.centre, 40.0 + range * 4 * 0.005);
    EXPECT_DOUBLE_EQ(dragged.width, 400.0 + range * 10 * 0.005);

    RunRenderTasks();
    other->OnUpdate();  // the other view's next frame
    char window[64];
    // Seventeen digits carry a double over unchanged, so dcm2pnm works with the very window the
    // view used and the bytes can be compared exactly.
    std::snprintf(window, sizeof window, "+Ww %.17g %.17g", dragged.centre, dragged.width);
    const Pnm expected = Dcm2pnm(Fixture("ct/slice0006.dcm"), window);
    EXPECT_EQ(TextureBytes(*view), expected.bytes);
    EXPECT_EQ(TextureBytes(*other), expected.bytes) << "the other view shows the new window too";
}

TEST_F(ImagesViewInput, AWidthDraggedToZeroRendersWith1000AndTheCentreStopsAtZero) {
    // Far up and far left in one move: both would go below 0.
    LeftDrag({{X + 300, Y + 250}, {X - 350, Y - 280}});
    // The drag goes 530 pixels up and 650 left, which takes 2.65 and 3.25 times the value range
    // off the centre and width. Each stops at 0 by itself.
    EXPECT_EQ(filed.series->GetWindow().centre, 0.0);
    EXPECT_EQ(filed.series->GetWindow().width, 0.0);
    RunRenderTasks();
    // The replacement is written back to the series, so its other views get 1000 too, and a later
    // drag starts from there.
    EXPECT_EQ(filed.series->GetWindow().width, 1000.0) << "set in the series by the render";
    EXPECT_EQ(filed.series->GetWindow().centre, 0.0);
    EXPECT_EQ(TextureBytes(*view), Dcm2pnm(Fixture("ct/slice0006.dcm"), "+Ww 0 1000").bytes);
}

TEST_F(ImagesViewInput, AWindowDcmtkRefusesIsLoggedAndTheImageShownWithoutAWindow) {
    // A DICOM linear window needs a width of at least 1, so 0.5 is refused. SetWindow takes it as
    // it is; the refusal comes with the render.
    filed.series->SetWindow({40.0, 0.5});
    testsupport::LogCapture log;
    view->RenderImage();
    EXPECT_TRUE(log.HasMessage("cannot set VOI window center=40.000000 width=0.500000"));
    EXPECT_EQ(TextureBytes(*view), Dcm2pnm(Fixture("ct/slice0006.dcm"), "").bytes);
}

TEST_F(ImagesViewInput, TheContextMenuListsPreviewOnlyForAViewMadeWithTheOption) {
    RightClickAt(X, Y);
    std::shared_ptr<Menu> menu = Menu::GetOpenMenu();
    ASSERT_TRUE(menu);
    std::vector<std::string> texts;
    for (const Control::ControlPtr& item : menu->items->CopyChildren()) texts.push_back(item->GetText());
    EXPECT_EQ(texts, (std::vector<std::string>{"Preview", "Import Volume", "Properties"}));
    // Closed so that the menu found after the next click can only be the second view's.
    Menu::CloseOpenMenu();

    // The constructor takes top before left, while clicks give x before y: this view covers x 900
    // to 990 and y 700 to 790, clear of the first view, and is hit at (940, 740).
    const auto plain = std::make_shared<ImagesView>("ImagePreview", 700, 900, 90, 90, false);
    doc->AddChild(plain);
    RightClickAt(940, 740);
    menu = Menu::GetOpenMenu();
    ASSERT_TRUE(menu);
    texts.clear();
    for (const Control::ControlPtr& item : menu->items->CopyChildren()) texts.push_back(item->GetText());
    EXPECT_EQ(texts, (std::vector<std::string>{"Import Volume", "Properties"}));
}

TEST_F(ImagesViewInput, ImportVolumeCallsTheImportHookWithTheViewsSeriesOnTheInputThread) {
    std::mutex lock;
    std::vector<ImportDicomSeries::Pointer> asked;
    std::vector<std::thread::id> threads;
    // Runs on the input thread, so it only records what it was given and leaves the checks to the
    // test's thread.
    SetImportVolumeHook([&](const ImportDicomSeries::Pointer& series) {
        std::lock_guard hold(lock);
        asked.push_back(series);
        threads.push_back(std::this_thread::get_id());
    });
    ChooseFromMenu("Import Volume");
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0], filed.series);
    // The hook is called straight from the menu entry, not passed on as a task. Whatever is
    // installed there must cope with a thread that has no OpenGL context.
    EXPECT_NE(threads[0], std::this_thread::get_id());
    EXPECT_FALSE(Menu::IsOpen());
}

TEST_F(ImagesViewInput, PropertiesOpensTheImagesPropertiesForm) {
    ChooseFromMenu("Properties");
    const std::shared_ptr<PropertiesForm> form = view->GetPropertiesForm();
    ASSERT_TRUE(form);
    EXPECT_EQ(form->name, "ImageSubPropertiesForm");
    EXPECT_TRUE(doc->HasChild(form));
    EXPECT_FALSE(form->IsHidden());
}

TEST_F(ImagesViewInput, PreviewOpensAFormWhoseViewRendersThroughTheTaskQueue) {
    ChooseFromMenu("Preview");
    const std::shared_ptr<DicomSeriesPreviewForm> form = view->GetPreviewForm();
    ASSERT_TRUE(form);
    EXPECT_TRUE(doc->HasChild(form));
    // The form exists as soon as the entry is handled, but its view stays without a texture until
    // the posted render has run.
    EXPECT_FALSE(form->GetView()->HasTexture()) << "not on the input thread";
    const std::vector<String> waiting = RenderTaskQueue::WaitingNames();
    EXPECT_NE(std::find(waiting.begin(), waiting.end(), String("ImagesView::UpdateRenderImage")), waiting.end());
    RunRenderTasks();
    EXPECT_TRUE(form->GetView()->HasTexture());
    EXPECT_EQ(TextureBytes(*form->GetView()), TextureBytes(*view)) << "the same image and window";
}

TEST_F(ImagesViewInput, AViewGoneBeforeItsPostedRenderIsNotRendered) {
    std::weak_ptr<ImagesView> gone;
    {
        const auto doomed = std::make_shared<ImagesView>("ImagePreview", 0, 0, 64, 64, false);
        gone = doomed;
        // A thread without an OpenGL context makes SetSeries post its render. The join ends the
        // thread's use of the view before the scope drops it.
        std::thread([&] { doomed->SetSeries(filed.series); }).join();
        const std::vector<String> waiting = RenderTaskQueue::WaitingNames();
        EXPECT_NE(std::find(waiting.begin(), waiting.end(), String("ImagesView::UpdateRenderImage")), waiting.end());
    }
    // The render is still waiting at this point, so a task that owned the view would keep it alive
    // and fail here.
    EXPECT_TRUE(gone.expired()) << "the task holds the view weakly";
    RunRenderTasks();
    // The task is taken off the queue although its view is gone; it neither fails nor stays
    // behind.
    EXPECT_EQ(RenderTaskQueue::WaitingCount(), 0u);
}
