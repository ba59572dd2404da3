// The main tool bar: its rows by the session's mode, the toggles that follow
// their forms every frame, the buttons enabled by the loaded volumes, the
// Home, Quit, Snapshot and Import roads, the stereo controls and the window
// calls of On Top and Minimize.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "anatomy/scene/DataSynk.h"
#include "anatomy/scene/SceneHooks.h"
#include "foundation/threads/RenderTaskQueue.h"
#include "gl/window/MainWindow.h"
#include "gl/window/RemoteSession.h"
#include "gl/view/Viewport.h"
#include "gl/window/WindowState.h"
#include "gui/forms/MessageBoxForm.h"
#include "gui/support/WidgetFixture.h"
#include "gui/widgets/Button.h"
#include "gui/widgets/Menu.h"
#include "gui/widgets/Slider.h"
#include "gui/widgets/ToggleButtons.h"
#include "info/search/SearchBox.h"
#include "info/shared/ToolBarSlots.h"
#include "info/toolbar/SearchForm.h"
#include "platform/window/GLWindow.h"
#include "support/LogCapture.h"
#include "volume/data/BasicVolumeTexture.h"
#include "volume/set/VolumeTexture.h"

namespace {

using ControlPtr = Control::ControlPtr;

// A controller whose scan set the test chooses.
class SceneSynk : public DataSynk {
public:
    using DataSynk::ReplaceScene;
};

// The slots the tool bar reaches, each filled with a plain hidden form.
std::vector<ControlSlot*> FormSlots() {
    // FillFormSlots() and TearDown() both walk this list, so a slot added here is filled and
    // emptied alike. A slot left out would carry a form set by one test into the next.
    return {&ThePACSPatientForm, &TheVolumeForm,   &TheWindowingForm,     &TheKeyAlignForm, &ThePresentationForm,
            &TheRecorderForm,    &TheVRControlForm, &TheMiddleManForm, &TheOverlayImportForm, &TheCaptureForm};
}

// Every control name below the control.
void CollectNames(const ControlPtr& control, std::set<std::string>& names) {
    // Walks depth first into a set, so the result tells whether a name occurs, not how often.
    for (const ControlPtr& child : control->CopyChildren()) {
        names.insert(child->name);
        CollectNames(child, names);
    }
}

// Prepares the window size, message box and hooks, but leaves the tool bar to each test, because
// modes, slots and the full-screen flag have to be set before the bar is made.
class SearchFormTest : public widgettest::WidgetFixture {
protected:
    void SetUp() override {
        WidgetFixture::SetUp();
        // A GUI wide enough for both rows.
        GL::ResizeWindow(1280, 720);
        savedFullScreen_ = GL::FullScreen;
        GL::FullScreen = false;
        // At 0 the Home button only logs; a test that wants its question sets another number, such
        // as 108.
        CurrentBodyAreaNumber = 0;
        TheMessageBoxForm = std::make_shared<MessageBoxForm>("MessageBoxForm", 100, 100, 400, 200);
        root->AddChild(TheMessageBoxForm);
        ToolBarHooks hooks;
        hooks.goHomeAnswer = [this](int answer) { homeAnswers.push_back(answer); };
        hooks.quitAnswer = [this](int answer) { quitAnswers.push_back(answer); };
        hooks.enterCaptureMode = [this] { ++captureModeEntries; };
        hooks.isVRRunning = [this] { return vrRunning; };
        // Hands the toggle the fixture's own atomic, so a click on the overlay button shows up
        // directly in videoOverlay.
        hooks.videoOverlay = AtomicField(videoOverlay);
        SetToolBarHooks(hooks);
    }
    void TearDown() override {
        // Pending tasks run before anything is taken away. The hooks go next, because they capture
        // this fixture and must not outlive it.
        RenderTaskQueue::RunAll();
        SetToolBarHooks({});
        for (ControlSlot* slot : FormSlots()) slot->Set(nullptr);
        TheDataSynk.Set(nullptr);
        TheMessageBoxForm.reset();
        SetEmulateThinClient(false);
        GL::StereoMode = 0;
        GL::FullScreen = savedFullScreen_;
        CurrentBodyAreaNumber = 0;
        platform::GLWindow& window = testsupport::TestWindow();
        // Undoes the 1280 by 720 set in SetUp(), going by the real size of the test window.
        GL::ResizeWindow(window.Width(), window.Height());
        WidgetFixture::TearDown();
    }

    // May be called more than once in a test; an earlier bar stays attached to the root beside the
    // new one.
    std::shared_ptr<SearchForm> MakeToolBar() {
        auto form = std::make_shared<SearchForm>("SearchForm", 0, 0, GL::ScaledCellWidth, 20);
        root->AddChild(form);
        return form;
    }

    // Every slot filled with a hidden form that has a close box.
    void FillFormSlots() {
        for (ControlSlot* slot : FormSlots()) {
            // All the forms share the name "Tool", so a test has to reach one through its slot,
            // not by name.
            auto form = std::make_shared<Form>("Tool", 200, 200, 300, 200, true);
            root->AddChild(form);
            slot->Set(form);
        }
    }

    // The hooks append here without a lock, so Home and Quit may be clicked only on the test's own
    // thread. The two-thread test below presses neither.
    std::vector<int> homeAnswers, quitAnswers;
    int captureModeEntries = 0;
    bool vrRunning = false;
    // Atomic because the two-thread test clicks the overlay toggle on a second thread while the
    // main thread updates and draws the bar.
    std::atomic<bool> videoOverlay{false};

private:
    bool savedFullScreen_ = true;
};

// The session modes and the controls each shows.
struct ModeCase {
    const char* name;
    bool remote;
    bool vr;
    bool passiveStereo;
    std::vector<std::string> present;
    std::vector<std::string> absent;
};
// GoogleTest finds this by argument-dependent lookup and prints the case's name in a failure
// message instead of the bytes of the struct.
void PrintTo(const ModeCase& c, std::ostream* os) { *os << c.name; }

class SearchFormRows : public SearchFormTest, public ::testing::WithParamInterface<ModeCase> {};

// Checked in every mode, so a ModeCase lists only controls whose presence depends on the mode.
const std::vector<std::string> kAlwaysThere{
    "SearchLabel",  "Searchbox",          "GoButton",           "ResetButton",    "Home",          "PACSPreviewButton",
    "VolumesButton", "VolumeRenderButton", "EnableAlignButton", "TogglePresentation", "ToggleRecorder",
    "NetworkButton", "QuitButton"};

TEST_P(SearchFormRows, ShowTheControlsOfTheMode) {
    const ModeCase& c = GetParam();
    SetEmulateThinClient(c.remote);
    vrRunning = c.vr;
    GL::StereoMode = c.passiveStereo ? 1 : 0;
    // Made after the three mode settings, since the bar's choice of controls is what is being
    // tested.
    const auto form = MakeToolBar();
    std::set<std::string> names;
    CollectNames(form, names);
    for (const std::string& name : kAlwaysThere) EXPECT_TRUE(names.count(name)) << name;
    for (const std::string& name : c.present) EXPECT_TRUE(names.count(name)) << name;
    for (const std::string& name : c.absent) EXPECT_FALSE(names.count(name)) << name;
    EXPECT_EQ(form->GetText(), "Search");
    EXPECT_FALSE(form->allowDetach.load()) << "no right-click menu";
    EXPECT_FALSE(form->movableX.load() || form->movableY.load());
    EXPECT_FALSE(form->IsHidden());
    EXPECT_EQ(form->GetWidth(), GL::ScaledCellWidth.load()) << "across the GUI";
    // Measured in this mode only: the windowed and VR cases expect no stereo slider to compare
    // with.
    if (c.passiveStereo) {
        // The third row lies below the second.
        EXPECT_GT(Control::GetAbsoluteTopInverted(form->quitButton),
                  Control::GetAbsoluteTopInverted(form->stereoSlider));
    }
}

// The lambda's result becomes the end of the test's name, as in
// ByMode/SearchFormRows.ShowTheControlsOfTheMode/Windowed. Case names must therefore be unique and
// hold only letters, digits and underscores. The remote case has an empty present list because
// that mode only takes controls away.
INSTANTIATE_TEST_SUITE_P(
    ByMode, SearchFormRows,
    ::testing::Values(
        ModeCase{"Windowed",
                 false,
                 false,
                 false,
                 {"OnTop", "ButtonMinimum", "CaptureButton", "ScreenshotScreenshotButton"},
                 {"ToggleVR", "StereoReverseEyesToggle", "ButtonRecenterStereo", "StereoSlider"}},
        ModeCase{"RemoteSession",
                 true,
                 false,
                 false,
                 {},
                 {"OnTop", "ButtonMinimum", "CaptureButton", "ScreenshotScreenshotButton", "ToggleVR"}},
        ModeCase{"VRMode", false, true, false, {"ToggleVR", "CaptureButton"}, {"StereoSlider"}},
        ModeCase{"PassiveStereo",
                 false,
                 false,
                 true,
                 {"StereoReverseEyesToggle", "ButtonRecenterStereo", "StereoSlider"},
                 {"ToggleVR"}}),
    [](const ::testing::TestParamInfo<ModeCase>& info) { return std::string(info.param.name); });

TEST_F(SearchFormTest, EveryButtonCarriesItsTooltipAndCaption) {
    const auto form = MakeToolBar();
    EXPECT_EQ(form->goButton->GetTooltip(), "Performs the search.");
    EXPECT_EQ(form->resetButton->GetTooltip(), "Resets the text in the search box.");
    EXPECT_EQ(form->onTopButton->GetTooltip(),
              "Enables/Disables the Velkora Viewer being the top-most application on the desktop.");
    EXPECT_EQ(form->importButton->GetTooltip(), "Opens/Closes the form for importing patient files.");
    EXPECT_EQ(form->importButton->GetText(), "Import");
    EXPECT_EQ(form->quitButton->GetTooltip(), "Quits Velkora Viewer.");
    EXPECT_EQ(form->statusButton->GetTooltip(), "Shows the current status for Updates and Text.");
    EXPECT_EQ(form->stereoSlider->GetTooltip(),
              "Changes the magnitude of the eye separation (which defines depth perception).");
    // The expected size follows the line height: with a height of 20 the Home button is 80 wide
    // and 60 high.
    const int u = LineHeight();
    EXPECT_EQ(form->homeButton->GetWidth(), 4 * u);
    EXPECT_EQ(form->homeButton->GetHeight(), 3 * u);
}

TEST_F(SearchFormTest, ItLogsWhenItIsFinishedAndDocksInFullScreenOnly) {
    // Capture starts before the bar is made, because the message is logged while it is being
    // built.
    testsupport::LogCapture log;
    const auto windowed = MakeToolBar();
    EXPECT_TRUE(log.HasMessage("Finished SearchForm"));
    EXPECT_EQ(windowed->dockEdge.load(), MinimalForm::EdgeNone);
    // Changed between the two bars, so each is made under a different setting; TearDown() restores
    // the saved value.
    GL::FullScreen = true;
    const auto fullScreen = MakeToolBar();
    EXPECT_EQ(fullScreen->dockEdge.load(), MinimalForm::EdgeTop) << "the auto-hide tab on its lower edge";
    EXPECT_TRUE(fullScreen->IsAutoHide());
}

TEST_F(SearchFormTest, TogglesMirrorTheirFormsEveryFrameWithoutSignals) {
    FillFormSlots();
    // The VR toggle is in the bar only while VR runs, and the pairs below need it.
    vrRunning = true;
    const auto form = MakeToolBar();
    const std::vector<std::pair<std::shared_ptr<PictureToggleButton>, ControlSlot*>> pairs{
        {form->statusButton, &TheMiddleManForm},      {form->volumesButton, &TheVolumeForm},
        {form->renderingButton, &TheWindowingForm},   {form->importButton, &ThePACSPatientForm},
        {form->presenterButton, &ThePresentationForm}, {form->recorderButton, &TheRecorderForm},
        {form->vrButton, &TheVRControlForm},          {form->quadViewButton, &TheKeyAlignForm}};
    int signals = 0;
    // Declared after the counter, so the connections are cut before the counter their handlers
    // refer to is destroyed. Eight toggles with three signals each make 24 connections.
    std::vector<boost::signals2::scoped_connection> connections;
    for (const auto& [toggle, slot] : pairs) {
        ASSERT_TRUE(toggle);
        for (CheckBox::StateSignal* signal : {&toggle->changed, &toggle->checked, &toggle->unchecked})
            connections.emplace_back(signal->connect([&](std::shared_ptr<CheckBox>, bool) { ++signals; }));
    }
    for (const auto& [toggle, slot] : pairs) {
        // The form is shown directly and not through its toggle, so only OnUpdate() can bring the
        // new state across.
        slot->Get()->Show(false);
        form->OnUpdate();
        EXPECT_TRUE(toggle->IsChecked()) << toggle->name;
        slot->Get()->Hide();
        form->OnUpdate();
        EXPECT_FALSE(toggle->IsChecked()) << toggle->name;
    }
    // Mirroring has to stay silent: a handler that ran here could open or close the very form
    // whose state is only being copied.
    EXPECT_EQ(signals, 0);
}

TEST_F(SearchFormTest, ATogglesClickOpensAndClosesItsFormAndAnEmptySlotLeavesItInert) {
    FillFormSlots();
    const auto form = MakeToolBar();
    const ControlPtr presenter = ThePresentationForm.Get();
    // No scene is loaded, a state in which the enabling rules switch this button off. Enabling it
    // by hand keeps the two clicks independent of those rules.
    form->presenterButton->disabled = false;
    form->presenterButton->PerformClick();
    EXPECT_FALSE(presenter->IsHidden());
    form->presenterButton->PerformClick();
    EXPECT_TRUE(presenter->IsHidden());

    TheRecorderForm.Set(nullptr);
    // The click flips the toggle's own state to checked. The update then leaves it so, where a
    // hidden form in the slot would have unchecked it.
    form->recorderButton->PerformClick();
    form->OnUpdate();
    EXPECT_TRUE(form->recorderButton->IsChecked()) << "nothing mirrors an empty slot, nothing breaks";
}

TEST_F(SearchFormTest, TheOverlayToggleFollowsTheDocumentsVideoOverlayFlag) {
    const auto form = MakeToolBar();
    form->OnUpdate();
    // No update follows this write, yet the toggle reads as checked at once, so it looks at the
    // flag itself and not at a copy taken each frame. The click then turns true into false.
    videoOverlay = true;
    EXPECT_TRUE(form->overlayButton->IsChecked());
    form->overlayButton->PerformClick();
    EXPECT_FALSE(videoOverlay.load()) << "the click writes the document's flag";
}

// The loaded scan set and the enabled state of the volume buttons.
struct VolumesCase {
    const char* name;
    // When this is false the next two fields are ignored, and the volume count matters only when
    // volumeTexture is true. A scene without a scan set is thus a different case from a scan set
    // holding no volumes.
    bool synk;
    bool volumeTexture;
    int volumes;
    bool volumesEnabled;
    bool othersEnabled;
};
void PrintTo(const VolumesCase& c, std::ostream* os) { *os << c.name; }

class SearchFormEnabling : public SearchFormTest, public ::testing::WithParamInterface<VolumesCase> {};

TEST_P(SearchFormEnabling, FollowsTheLoadedVolumes) {
    const VolumesCase& c = GetParam();
    FillFormSlots();
    if (c.synk) {
        auto synk = std::make_shared<SceneSynk>();
        std::shared_ptr<VolumeTexture> set;
        if (c.volumeTexture) {
            set = std::make_shared<VolumeTexture>();
            for (int i = 0; i < c.volumes; ++i) set->AddVolume(std::make_shared<BasicVolumeTexture>("Scan"));
        }
        synk->ReplaceScene(nullptr, set);
        // Finishes any work the scene change has posted before the bar looks at the scene.
        RenderTaskQueue::RunAll();
        TheDataSynk.Set(synk);
    }
    const auto form = MakeToolBar();
    form->OnUpdate();
    EXPECT_EQ(!form->volumesButton->disabled, c.volumesEnabled);
    // These three share one rule, which differs from that of the volumes button when there is a
    // scene but no scan set.
    for (const auto& button : {form->renderingButton, form->quadViewButton, form->presenterButton})
        EXPECT_EQ(!button->disabled, c.othersEnabled) << button->name;
}

// A scene with no scan set enables the three other buttons but not the volumes button. An empty
// scan set disables all four, and a single volume is enough to enable all four.
INSTANTIATE_TEST_SUITE_P(ByScene, SearchFormEnabling,
                         ::testing::Values(VolumesCase{"NoScene", false, false, 0, false, false},
                                           VolumesCase{"SceneWithoutScanSet", true, false, 0, false, true},
                                           VolumesCase{"NoVolume", true, true, 0, false, false},
                                           VolumesCase{"OneVolume", true, true, 1, true, true}),
                         [](const ::testing::TestParamInfo<VolumesCase>& info) { return std::string(info.param.name); });

TEST_F(SearchFormTest, WithoutTheirFormsTheButtonsKeepTheirEnabledState) {
    const auto form = MakeToolBar();
    // There is no scene here either, but with the slots empty the update leaves the buttons alone.
    // In the NoScene case above, where the forms exist, the same update disables both.
    form->OnUpdate();
    EXPECT_FALSE(form->volumesButton->disabled.load());
    EXPECT_FALSE(form->renderingButton->disabled.load());
}

TEST_F(SearchFormTest, HomeOnTheHomeScreenOnlyLogs) {
    const auto form = MakeToolBar();
    testsupport::LogCapture log;
    form->homeButton->PerformClick();
    EXPECT_TRUE(log.HasMessage("Home Button Hit"));
    EXPECT_FALSE(TheMessageBoxForm->IsShown());
    EXPECT_TRUE(homeAnswers.empty());
}

TEST_F(SearchFormTest, HomeInTheSceneAsksAndPassesTheAnswer) {
    const auto form = MakeToolBar();
    // Set after the bar is made: the button reads the number when it is clicked, not when it is
    // built.
    CurrentBodyAreaNumber = 108;
    form->homeButton->PerformClick();
    ASSERT_TRUE(TheMessageBoxForm->IsShown());
    EXPECT_EQ(TheMessageBoxForm->GetTitle(), "Home?");
    EXPECT_EQ(TheMessageBoxForm->GetMessage(),
              "Are you sure you want to return to the home screen?  (Any unsaved progress will be permanently lost.)");
    EXPECT_EQ(TheMessageBoxForm->GetVisibleButtons(), MessageBoxForm::ButtonYes | MessageBoxForm::ButtonNo);
    TheMessageBoxForm->OnButtonClick(MessageBoxForm::AnswerNo);
    // A No is passed on just like a Yes, so the code behind the hook must tell the two apart.
    EXPECT_EQ(homeAnswers, std::vector<int>{MessageBoxForm::AnswerNo});
}

TEST_F(SearchFormTest, QuitAsksAndPassesTheAnswer) {
    const auto form = MakeToolBar();
    testsupport::LogCapture log;
    // The body area number is still 0 here, so unlike Home, Quit asks its question on the home
    // screen too.
    form->quitButton->PerformClick();
    EXPECT_TRUE(log.HasMessage("Quit Button Hit"));
    ASSERT_TRUE(TheMessageBoxForm->IsShown());
    EXPECT_EQ(TheMessageBoxForm->GetTitle(), "Quit?");
    EXPECT_EQ(TheMessageBoxForm->GetMessage(), "Are you sure you want to quit?");
    TheMessageBoxForm->OnButtonClick(MessageBoxForm::AnswerYes);
    EXPECT_EQ(quitAnswers, std::vector<int>{MessageBoxForm::AnswerYes});
}

TEST_F(SearchFormTest, ClosingImportClosesAShownAlignmentFormAndHidesTheWindowingForm) {
    FillFormSlots();
    const auto form = MakeToolBar();
    const auto align = std::dynamic_pointer_cast<Form>(TheKeyAlignForm.Get());
    const ControlPtr windowing = TheWindowingForm.Get(), import = ThePACSPatientForm.Get();
    int alignCloses = 0;
    // Counts clicks on the close box itself, because IsHidden() alone could not tell a pressed
    // close box from a plain Hide().
    boost::signals2::scoped_connection counting =
        align->closeBox->click.connect([&](std::shared_ptr<Button>) { ++alignCloses; });
    align->Show(false);
    windowing->Show(false);

    form->importButton->PerformClick();  // opens
    EXPECT_FALSE(import->IsHidden());
    EXPECT_EQ(alignCloses, 0) << "opening closes nothing";
    EXPECT_FALSE(windowing->IsHidden());

    form->importButton->PerformClick();  // closes
    EXPECT_TRUE(import->IsHidden());
    EXPECT_EQ(alignCloses, 1) << "through its close box";
    EXPECT_TRUE(align->IsHidden());
    EXPECT_TRUE(windowing->IsHidden());
}

TEST_F(SearchFormTest, SnapshotSetsTheRequestAndLogsTheCounter) {
    const auto form = MakeToolBar();
    GL::ScreenshotRequested = false;
    // A known value makes the log text predictable: the message must carry 7 as it stands, not a
    // number already raised.
    GL::ScreenshotCounter = 7;
    testsupport::LogCapture log;
    form->snapshotButton->PerformClick();
    EXPECT_TRUE(GL::ScreenshotRequested.load());
    EXPECT_TRUE(log.HasMessage("Screenshot signalled 7"));
    // TearDown() does not touch these two globals, so the test puts them back itself.
    GL::ScreenshotRequested = false;
    GL::ScreenshotCounter = 0;
}

TEST_F(SearchFormTest, TheEyeSeparationStartsAtZeroFollowsTheSliderAndRecenters) {
    // Starts away from zero, so the zero read below proves that making the bar wrote the value.
    std::atomic_ref<float>(GL::EyeSeparation).store(0.3f);
    GL::StereoMode = 1;
    const auto form = MakeToolBar();
    EXPECT_EQ(GL::EyeSeparationNow(), 0.0f);
    // The separation checked here is the slider position minus 0.5: 1.0 gives 0.5 and 0.25 gives
    // -0.25, so the middle of the slider means none.
    form->stereoSlider->SetPosition(1.0f, true);
    EXPECT_FLOAT_EQ(GL::EyeSeparationNow(), 0.5f);
    form->stereoSlider->SetPosition(0.25f, true);
    EXPECT_FLOAT_EQ(GL::EyeSeparationNow(), -0.25f);
    form->recenterButton->PerformClick();
    EXPECT_EQ(GL::EyeSeparationNow(), 0.0f);
}

TEST_F(SearchFormTest, TheEyeSeparationIsZeroedOutsidePassiveStereoToo) {
    std::atomic_ref<float>(GL::EyeSeparation).store(-0.2f);
    // The returned form is not needed: making the bar is what zeroes the value, even with stereo
    // off and no slider in it.
    MakeToolBar();
    EXPECT_EQ(GL::EyeSeparationNow(), 0.0f);
}

TEST_F(SearchFormTest, ReverseFlipsTheEyeOrderOnceASceneExists) {
    GL::StereoMode = 1;
    std::atomic_ref<bool>(GL::SwapEyes).store(false);
    const auto form = MakeToolBar();
    form->OnUpdate();
    form->reverseEyesButton->PerformClick();
    EXPECT_FALSE(GL::SwapEyesNow()) << "bound only once the scene controller exists";
    TheDataSynk.Set(std::make_shared<SceneSynk>());
    // The first update with a controller in its slot binds the toggle to SwapEyes. From then on it
    // shows the flag, still false, whatever the earlier click did to the toggle, so the next click
    // goes from false to true.
    form->OnUpdate();
    EXPECT_EQ(form->reverseEyesButton->IsChecked(), false) << "now showing the flag";
    form->reverseEyesButton->PerformClick();
    EXPECT_TRUE(GL::SwapEyesNow());
    // Also leaves the flag false for later tests, since TearDown() does not reset it.
    form->reverseEyesButton->PerformClick();
    EXPECT_FALSE(GL::SwapEyesNow());
}

TEST_F(SearchFormTest, OnTopAndMinimizeReachTheWindowSystem) {
    platform::GLWindow* const saved = GL::Window;
    GL::Window = &testsupport::TestWindow();
    // Recording starts before the bar is made. As the list below must match exactly, it also
    // proves that building the bar places no window calls of its own.
    platform::RecordWindowPlacementCalls(true);
    const auto form = MakeToolBar();
    EXPECT_FALSE(form->IsOnTop()) << "the window starts not topmost";
    form->onTopButton->PerformClick();
    EXPECT_TRUE(form->IsOnTop());
    form->onTopButton->PerformClick();
    form->minimizeButton->PerformClick();
    using platform::WindowPlacementCall;
    EXPECT_EQ(platform::TakeWindowPlacementCalls(),
              (std::vector{WindowPlacementCall::AlwaysOnTop, WindowPlacementCall::NotOnTop,
                           WindowPlacementCall::Minimize}));
    // The checks above are EXPECTs, which carry on after a failure. A failed ASSERT would return
    // early and leave recording on and GL::Window changed for later tests.
    platform::RecordWindowPlacementCalls(false);
    GL::Window = saved;
}

TEST_F(SearchFormTest, MenusOfferOnlyTheItemsWhoseTargetsExist) {
    const auto bare = MakeToolBar();
    EXPECT_FALSE(bare->volumesButton->contextMenu) << "no windowing form";
    ASSERT_TRUE(bare->overlayButton->contextMenu) << "capture mode is the document's";
    EXPECT_EQ(bare->overlayButton->contextMenu->items->CopyChildren().size(), 1u);

    FillFormSlots();
    // A new bar, made with the slots filled; the checks on the first one needed them empty.
    const auto form = MakeToolBar();
    ASSERT_TRUE(form->volumesButton->contextMenu);
    std::vector<ControlPtr> items = form->overlayButton->contextMenu->items->CopyChildren();
    // Has to be an ASSERT, because items[0] and items[2] are used below and a shorter list would
    // be read past its end.
    ASSERT_EQ(items.size(), 3u);
    std::vector<std::string> texts;
    for (const ControlPtr& item : items) texts.push_back(item->GetText());
    EXPECT_EQ(texts, (std::vector<std::string>{"Capture Mode", "Overlay Import", "Overlay Settings"}));
    // The actions are called directly, so no menu has to be opened or clicked.
    std::static_pointer_cast<MenuItem>(items[0])->action();
    EXPECT_EQ(captureModeEntries, 1);
    const ControlPtr settings = TheCaptureForm.Get();
    std::static_pointer_cast<MenuItem>(items[2])->action();
    EXPECT_FALSE(settings->IsHidden());

    const ControlPtr windowing = TheWindowingForm.Get();
    std::static_pointer_cast<MenuItem>(form->volumesButton->contextMenu->items->CopyChildren()[0])->action();
    EXPECT_FALSE(windowing->IsHidden());
}

TEST_F(SearchFormTest, TheSearchBoxTakesTheWidthTheButtonsLeaveAndResetEmptiesIt) {
    const auto form = MakeToolBar();
    EXPECT_NE(form->searchBox->GetWidth(), 0) << "the box takes the width the buttons leave";
    EXPECT_GT(form->goButton->GetLeft(), form->searchBox->GetLeft());
    // Text goes in first, because an empty box would pass the last check whatever the button did.
    form->searchBox->SetText("heart");
    form->resetButton->PerformClick();
    EXPECT_TRUE(form->searchBox->GetText().empty());
}

// One thread clicks while this one drains tasks, updates and draws. The main point is that both
// run to the end without a crash or a deadlock, so only one result is checked afterwards.
TEST_F(SearchFormTest, ClicksOnTheMouseThreadWhileTheMainThreadUpdatesAndDraws) {
    FillFormSlots();
    platform::GLWindow* const saved = GL::Window;
    GL::Window = &testsupport::TestWindow();
    // Puts the slider, recentre and reverse controls in the bar, all of which the second thread
    // uses.
    GL::StereoMode = 1;
    TheDataSynk.Set(std::make_shared<SceneSynk>());
    const auto form = MakeToolBar();
    // Run once before the thread starts, so the reverse toggle is already bound to its flag at the
    // first click.
    form->OnUpdate();
    std::atomic<bool> finished{false};
    std::thread mouseThread([&] {
        // The number of rounds must stay even: On Top is flipped once a round, and the last check
        // expects it to be off again after 40.
        for (int i = 0; i < 40; ++i) {
            for (const ControlPtr& button :
                 {ControlPtr(form->importButton), ControlPtr(form->statusButton), ControlPtr(form->overlayButton),
                  ControlPtr(form->reverseEyesButton), ControlPtr(form->onTopButton), ControlPtr(form->snapshotButton),
                  ControlPtr(form->recenterButton)})
                button->PerformClick();
            // Runs through the positions 0.0 to 0.9 in steps of a tenth, four times over.
            form->stereoSlider->SetPosition(float(i % 10) / 10.0f, true);
        }
        finished = true;
    });
    // Drawing and queued tasks stay on this thread; the other one only clicks and moves the
    // slider.
    while (!finished) {
        RenderTaskQueue::RunAll();
        form->OnUpdate();
        root->DrawGui();
    }
    // Still needed after the flag is seen, because the thread sets it just before it ends and a
    // std::thread destroyed unjoined terminates the program. The drain that follows picks up tasks
    // posted by the last clicks.
    mouseThread.join();
    RenderTaskQueue::RunAll();
    GL::Window = saved;
    GL::ScreenshotRequested = false;
    std::atomic_ref<bool>(GL::SwapEyes).store(false);
    EXPECT_EQ(form->IsOnTop(), false) << "an even number of clicks";
}

}  // namespace
