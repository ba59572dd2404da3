// The filter form: the rows it builds for a filter, Start and Cancel, the
// task reading the form when it runs, the progress form around the
// callback, a CPU filter's run on its own thread while frames go on, a
// second Start refused during a run, the memory bound's question (about
// every input, against the lesser of the available memory and 80 % of the
// machine's), and the volume row's "Go" opening it.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "filters/registry/FilterForm.h"
#include "filters/registry/FilterMemoryBound.h"
#include "filters/registry/FilterTask.h"
#include "filters/support/FilterFixture.h"
#include "foundation/threads/RenderTaskQueue.h"
#include "gui/widgets/Button.h"
#include "gui/widgets/DropDownBox.h"
#include "gui/widgets/Label.h"
#include "gui/progress/ProgressBarForm.h"
#include "gui/widgets/PictureButtons.h"
#include "gui/widgets/ProgressBarControl.h"
#include "platform/dialogs/MessageBox.h"
#include "gui/widgets/TextBox.h"
#include "volumeforms/volumes/VolumeTextureInfo.h"

namespace {

// A filter of the tests that records the maps it receives and whether the
// progress form was attached to the document while it ran.
class RecordingFilter : public FilterInterface {
public:
    // The callback captures this and the registry is handed the same pointer, so an instance must
    // stay where it was built for as long as the name can be looked up. The fixture therefore
    // keeps its filters as function-local statics. Registering comes last, when parameters and
    // callback are filled in.
    RecordingFilter(const char* filterName, std::vector<FilterParameter> list) : FilterInterface(filterName) {
        parameters = std::move(list);
        callback = [this](ParameterMap map) {
            maps.push_back(std::move(map));
            // An empty std::function throws when called, so a run without a hook records false.
            progressShown.push_back(onRun ? onRun() : false);
        };
        Register(name, this);
    }
    std::vector<ParameterMap> maps;
    std::vector<bool> progressShown;
    // Set by a test and kept by the static filter after that test, so whoever sets it must clear
    // it again.
    std::function<bool()> onRun;
};

// A CPU filter of the tests: its callback runs on the run's own thread,
// reports half its work done, adds a step on the main thread and then waits
// until the test lets it finish.
class BlockingFilter : public FilterInterface {
public:
    BlockingFilter() : FilterInterface("~form blocking") {
        parameters = {{"Input", "", FilterParameter::Volume, "", {}}};
        runsOffMainThread = true;
        callback = [this](ParameterMap) {
            callbackThread = std::this_thread::get_id();
            // Half done, which the test reads back from the progress bar as 500 of 1,000.
            ReportFilterProgress(0.5);
            // Called before the lock is taken. The step needs a drain on the main thread, and that
            // thread takes the same lock in Entered() between drains; holding it here could leave
            // the two waiting for each other.
            OnFilterMainThread([this] { stepThread = std::this_thread::get_id(); });
            std::unique_lock hold(lock);
            entered = true;
            changed.notify_all();
            // Waiting gives up the lock, so the test can call Entered() and Release() meanwhile.
            // The predicate covers spurious wake-ups and a Release() that came before the wait:
            // released is then already true and the callback goes straight on.
            changed.wait(hold, [this] { return released; });
        };
        Register(name, this);
    }
    // The filter is one static object, and each teardown leaves released set. Without a reset
    // before the start, the next callback would run through without stopping. Call it only while
    // no run is under way.
    void Reset() {
        std::lock_guard hold(lock);
        entered = released = false;
        callbackThread = stepThread = std::thread::id();
    }
    bool Entered() {
        std::lock_guard hold(lock);
        return entered;
    }
    // Gives up after 30 seconds, so a callback that never arrives fails the test instead of
    // hanging it. It does not drain, so a main-thread step still queued would keep the callback
    // from arriving; drain until Entered() first.
    bool WaitEntered() {
        std::unique_lock hold(lock);
        return changed.wait_for(hold, std::chrono::seconds(30), [this] { return entered; });
    }
    // The flag stays set until Reset(), so a release also counts for a callback that has not
    // reached its wait yet.
    void Release() {
        std::lock_guard hold(lock);
        released = true;
        changed.notify_all();
    }
    std::mutex lock;
    std::condition_variable changed;
    bool entered = false;
    bool released = false;
    // Written without the lock, but before entered is set under it. A test may read them once
    // Entered() or WaitEntered() has returned true, since that orders the writes before the reads.
    std::thread::id callbackThread, stepThread;
};

// Searches depth first and returns the first match, the starting control included; null when
// nothing matches. It walks a copy of each child list, not the list itself.
std::shared_ptr<Control> FindNamed(const std::shared_ptr<Control>& control, const String& wanted) {
    if (!control) return nullptr;
    if (control->name == wanted) return control;
    for (const auto& child : control->CopyChildren())
        if (auto found = FindNamed(child, wanted)) return found;
    return nullptr;
}

class FilterFormTest : public filtertest::FilterFixture {
protected:
    void SetUp() override {
        FilterFixture::SetUp();
        form = std::make_shared<FilterForm>("FilterName", 400, 400, 100, 100);
        doc->AddChild(form);
        // The filters outlive the tests, so runs recorded by an earlier one are cleared. The first
        // call also builds and registers each filter, which has to happen before SetFilter looks
        // it up by name.
        TextFilter().maps.clear();
        TextFilter().progressShown.clear();
        OtherFilter().maps.clear();
        PairFilter().maps.clear();
    }
    void TearDown() override {
        // A test that stopped at a failed ASSERT may leave the callback waiting. It is released
        // first, because the drain below waits for the end of the run and would otherwise not get
        // there.
        Blocking().Release();
        DrainUntilFilterRunEnds();
        // Memory facts and automatic answer are static settings that would carry over into later
        // tests. They are reset once the run is over.
        FilterMemoryBound::SetMemoryFactsForTesting(std::nullopt);
        platform::SetMessageBoxAutoAnswer(std::nullopt);
        doc->RemoveChild(form);
        FilterFixture::TearDown();
    }
    static BlockingFilter& Blocking() {
        static BlockingFilter filter;
        return filter;
    }
    bool ProgressAttached() { return FindNamed(doc, FilterTask::ProgressFormName) != nullptr; }
    static RecordingFilter& TextFilter() {
        // The position in this list becomes part of the control names: "Amount", at index 1, is
        // "~form text1.Value". Type 12 is no known parameter type and stands for a row without a
        // widget.
        static RecordingFilter filter("~form text", {{"Input", "the input", FilterParameter::Volume, "", {}},
                                                     {"Amount", "how much", FilterParameter::Text, "0.5", {}},
                                                     {"Odd", "no widget", 12, "1", {}}});
        return filter;
    }
    static RecordingFilter& OtherFilter() {
        static RecordingFilter filter("~form other", {{"Input", "", FilterParameter::Volume, "", {}},
                                                      {"Flag", "", FilterParameter::CheckBox, "1", {}}});
        return filter;
    }
    // Two inputs, neither named "Input", as the two-volume filters have.
    static RecordingFilter& PairFilter() {
        static RecordingFilter filter("~form pair", {{"Input 1", "", FilterParameter::Volume, "", {}},
                                                     {"Input 2", "", FilterParameter::Volume, "", {}}});
        return filter;
    }
    // Looked up afresh on each call, so a test can tell whether the form still holds the same box.
    std::shared_ptr<TextBox> AmountBox() {
        return std::dynamic_pointer_cast<TextBox>(FindNamed(form, "~form text1.Value"));
    }
    std::shared_ptr<FilterForm> form;
};

TEST_F(FilterFormTest, BuildsOneLabelledRowPerParameterAndShows) {
    AddScan("MR");
    AddScan("CT");
    form->SetFilter("~form text", "CT");
    EXPECT_FALSE(form->hidden);
    EXPECT_EQ(form->GetFilter(), &TextFilter());
    EXPECT_EQ(form->GetText(), "Enter Filter Configuration");
    const auto label = std::dynamic_pointer_cast<Label>(FindNamed(form, "~form text0.Name"));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->GetText(), "Input");
    const auto input = std::dynamic_pointer_cast<DropDownBox>(FindNamed(form, "~form text0.Value"));
    ASSERT_NE(input, nullptr);
    // The entry shows the volume's place in the set, counted from 1, before its name: CT was added
    // second. The filter itself receives the bare name "CT".
    EXPECT_EQ(input->GetSelectedText(), "2) CT");
    EXPECT_EQ(input->GetCount(), 2);
    ASSERT_NE(AmountBox(), nullptr);
    EXPECT_EQ(AmountBox()->GetText(), "0.5");
    // An unknown type code: its label, no widget.
    EXPECT_NE(FindNamed(form, "~form text2.Name"), nullptr);
    EXPECT_EQ(FindNamed(form, "~form text2.Value"), nullptr);
    EXPECT_NE(FindNamed(form, "ButtonStart"), nullptr);
    EXPECT_NE(FindNamed(form, "ButtonCancel"), nullptr);
}

TEST_F(FilterFormTest, StartPostsTheTaskThatRunsTheFilterWithTheWidgetsValues) {
    AddScan("CT");
    form->SetFilter("~form text", "CT");
    AmountBox()->SetText("2.5");
    // Empties the queue, so that what waits after the click comes from the click.
    Drain();
    form->startButton->PerformClick();
    EXPECT_TRUE(form->hidden);
    const std::vector<String> waiting = RenderTaskQueue::WaitingNames();
    EXPECT_NE(std::find(waiting.begin(), waiting.end(), "Filter::ProcessFilterForm::OnStart"), waiting.end());
    // The click hides the form and queues the task but runs nothing itself; the filter is called
    // during the drains that follow.
    EXPECT_TRUE(TextFilter().maps.empty());
    DrainUntilFilterRunEnds();
    ASSERT_EQ(TextFilter().maps.size(), 1u);
    // "Odd" is missing from the map because it has no widget to read a value from.
    EXPECT_EQ(TextFilter().maps[0], (ParameterMap{{"Amount", "2.5"}, {"Input", "CT"}}));
}

TEST_F(FilterFormTest, TaskRunsTheFilterTheFormHoldsWhenItRuns) {
    AddScan("CT");
    form->SetFilter("~form text", "CT");
    Drain();
    form->startButton->PerformClick();
    // The form changes filter between the click and the drain. The queued task carries no filter
    // of its own but asks the form, so the second filter runs, with the values of the second
    // filter's widgets.
    form->SetFilter("~form other", "CT");
    DrainUntilFilterRunEnds();
    EXPECT_TRUE(TextFilter().maps.empty());
    ASSERT_EQ(OtherFilter().maps.size(), 1u);
    EXPECT_EQ(OtherFilter().maps[0], (ParameterMap{{"Flag", "1"}, {"Input", "CT"}}));
}

// A form once set up for a filter of many rows shrinks to the next one's.
TEST_F(FilterFormTest, FormIsSizedToItsRows) {
    // Stands in for the size a filter with many rows would have left behind.
    form->SetBounds(400, 400, 1500, 900);
    form->SetFilter("~form other", "CT");
    const int width = form->GetWidth(), height = form->GetHeight();
    EXPECT_LT(width, 1500);
    EXPECT_LT(height, 900);
    ASSERT_NE(form->content, nullptr);
    // The form follows its content plus fixed margins in both directions, so the bounds it had
    // before play no part.
    EXPECT_EQ(width, form->content->GetWidth() + Form::SideMargins);
    EXPECT_EQ(height, form->content->GetHeight() + Form::VerticalMargins);
}

TEST_F(FilterFormTest, CancelHidesAndKeepsTheWidgets) {
    form->SetFilter("~form text", "CT");
    const auto box = AmountBox();
    box->SetText("7");
    form->cancelButton->PerformClick();
    // Had Cancel queued a run, this drain would start it.
    Drain();
    EXPECT_TRUE(form->hidden);
    EXPECT_TRUE(TextFilter().maps.empty());
    // Compares pointers, not texts: the box must be the very one built before Cancel, both in the
    // form and in the filter's parameter.
    EXPECT_EQ(AmountBox(), box);
    EXPECT_EQ(TextFilter().parameters[1].widget, box);
    EXPECT_EQ(box->GetText(), "7");
}

TEST_F(FilterFormTest, UnknownFilterLeavesTheFormHiddenAndEmptyAndStartPostsNothing) {
    // A known filter comes first so that the form has rows to lose; starting empty, it would pass
    // without clearing anything.
    form->SetFilter("~form text", "CT");
    form->SetFilter("~no such filter", "CT");
    EXPECT_TRUE(form->hidden);
    EXPECT_EQ(form->GetFilter(), nullptr);
    EXPECT_TRUE(form->CopyChildren().empty());
    Drain();
    // Called directly, since the emptied form has no button left to click. The queue was drained
    // just before, so a count of zero speaks for this call alone.
    form->OnStart();
    EXPECT_EQ(RenderTaskQueue::WaitingCount(), 0u);
}

// A filter whose kernels need the main context runs at the drain after the
// one that started it: the frame between shows the progress form.
TEST_F(FilterFormTest, ProgressFormIsAttachedOnlyDuringTheRunAndShowsBeforeAMainThreadFilterRuns) {
    AddScan("CT");
    const auto progressAttached = [this] { return FindNamed(doc, "FilterTaskProgressBarForm") != nullptr; };
    TextFilter().onRun = progressAttached;
    form->SetFilter("~form text", "CT");
    Drain();
    form->startButton->PerformClick();
    EXPECT_FALSE(progressAttached());
    // The first drain runs the queued task, which attaches the progress form and marks the run as
    // going but does not call the filter yet. The callback follows in a later drain.
    Drain();
    EXPECT_TRUE(TextFilter().maps.empty());
    EXPECT_TRUE(progressAttached());
    EXPECT_TRUE(FilterTask::IsRunning());
    DrainUntilFilterRunEnds();
    // The hook captures this test's fixture while the filter lives on, so it is cleared before the
    // ASSERT below could end the test early.
    TextFilter().onRun = nullptr;
    ASSERT_EQ(TextFilter().progressShown, std::vector<bool>{true});
    EXPECT_FALSE(progressAttached());
    EXPECT_FALSE(FilterTask::IsRunning());
}

TEST_F(FilterFormTest, CpuFilterRunsOnItsOwnThreadWhileFramesGoOnAndShowItsProgress) {
    AddScan("CT");
    Blocking().Reset();
    form->SetFilter("~form blocking", "CT");
    Drain();
    form->startButton->PerformClick();
    Drain();
    ASSERT_TRUE(ProgressAttached());
    // The callback's main-thread step waits for the next drains: frames.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // The callback cannot get past its main-thread step unless this thread keeps draining, so the
    // loop polls and drains instead of blocking. The deadline ends it if the callback never
    // arrives.
    while (!Blocking().Entered() && std::chrono::steady_clock::now() < end) {
        Drain();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Returns at once when the loop ended because the callback had entered, and fails the test
    // when it ended at the deadline.
    ASSERT_TRUE(Blocking().WaitEntered());
    EXPECT_NE(Blocking().callbackThread, std::this_thread::get_id());
    EXPECT_EQ(Blocking().stepThread, std::this_thread::get_id());
    // While the work goes on the frames' drains return and the form stays.
    for (int frame = 0; frame < 3; ++frame) Drain();
    // The callback is still blocked here, so the three drains could return only because the work
    // is not done on the draining thread.
    EXPECT_TRUE(FilterTask::IsRunning());
    const auto progress = std::dynamic_pointer_cast<ProgressBarForm>(FindNamed(doc, FilterTask::ProgressFormName));
    ASSERT_NE(progress, nullptr);
    // The reported fraction is shown in thousandths: 0.5 becomes 500 of 1,000.
    EXPECT_EQ(progress->bar->GetTotal(), 1000);
    EXPECT_EQ(progress->bar->GetCount(), 500);
    Blocking().Release();
    DrainUntilFilterRunEnds();
    EXPECT_FALSE(FilterTask::IsRunning());
    EXPECT_FALSE(ProgressAttached());
}

TEST_F(FilterFormTest, SecondStartDuringARunIsRefusedWithAMessage) {
    AddScan("CT");
    Blocking().Reset();
    form->SetFilter("~form blocking", "CT");
    Drain();
    form->startButton->PerformClick();
    Drain();
    ASSERT_TRUE(FilterTask::IsRunning());
    // Another filter can be chosen while a run is going; it is the start that is refused.
    form->SetFilter("~form text", "CT");
    form->startButton->PerformClick();
    const std::vector<String> waiting = RenderTaskQueue::WaitingNames();
    EXPECT_EQ(std::count(waiting.begin(), waiting.end(), String(FilterForm::TaskName)), 0);
    ExpectMessage(FilterTask::BusyCaption, FilterTask::BusyMessage);
    Blocking().Release();
    DrainUntilFilterRunEnds();
    // Checked after the first run has ended, so a refused start is dropped and not put off until
    // later.
    EXPECT_TRUE(TextFilter().maps.empty());
}

// The result of the fixture's 4 x 4 x 4 scan is estimated at 16 bytes a
// voxel, 1,024 bytes: past 80 % of a 1,000-byte machine, within a megabyte.
TEST_F(FilterFormTest, ResultPastTheMemoryBoundIsAskedAboutFirst) {
    const auto ct = AddScan("CT");
    EXPECT_EQ(FilterMemoryBound::EstimatedResultBytes(*ct), 1024u);
    form->SetFilter("~form text", "CT");
    Drain();
    // The counter runs on across tests, so later checks compare against this starting value.
    const int asked = platform::SystemMessageBoxCount();

    // The facts are physical memory, available memory and the process's own size. 80 % of
    // 1,048,576 is about 838,860 and 524,288 are available, so the lesser, 524,288, is the bound
    // and 1,024 bytes pass unasked.
    FilterMemoryBound::SetMemoryFactsForTesting(platform::MemoryFacts{1u << 20, 1u << 19, 0});
    form->startButton->PerformClick();
    EXPECT_EQ(platform::SystemMessageBoxCount(), asked);
    DrainUntilFilterRunEnds();
    ASSERT_EQ(TextFilter().maps.size(), 1u);

    // 80 % of 1,000 is 800, which 1,024 exceeds, although 1.5 GB count as available. That figure
    // is the one the question shows, and 1,024 bytes round to 0.0 GB.
    FilterMemoryBound::SetMemoryFactsForTesting(platform::MemoryFacts{1000, 3u << 29, 0});
    platform::SetMessageBoxAutoAnswer(platform::MessageBoxResult::No);
    form->startButton->PerformClick();
    // Checked before any drain: the question is put during the click, ahead of queuing the task.
    EXPECT_EQ(platform::SystemMessageBoxCount(), asked + 1);
    const std::optional<platform::ShownMessageBox> shown = platform::LastSystemMessageBox();
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->title, "Memory");
    EXPECT_EQ(shown->text, "This result needs about 0.0 GB; 1.5 GB are free. Continue?");
    EXPECT_EQ(shown->buttons, platform::MessageBoxButtons::YesNo);
    DrainUntilFilterRunEnds();
    // Still the one run from before, since No leaves nothing to run.
    EXPECT_EQ(TextFilter().maps.size(), 1u);

    platform::SetMessageBoxAutoAnswer(platform::MessageBoxResult::Yes);
    form->startButton->PerformClick();
    DrainUntilFilterRunEnds();
    EXPECT_EQ(TextFilter().maps.size(), 2u);
}

// Both inputs of a two-volume filter count: 1,024 bytes each, 2,048 in
// all, past the 1,500 bytes available on a machine of a gigabyte, where
// either alone would stay within.
TEST_F(FilterFormTest, TwoInputFilterIsAskedAboutBothItsInputs) {
    AddScan("CT");
    AddScan("MR");
    form->SetFilter("~form pair", "CT");
    const auto first = std::dynamic_pointer_cast<DropDownBox>(FindNamed(form, "~form pair0.Value"));
    const auto second = std::dynamic_pointer_cast<DropDownBox>(FindNamed(form, "~form pair1.Value"));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    // Neither input is called "Input", so the test chooses the first volume itself and leaves the
    // second box alone.
    first->SelectValue("CT", false);
    Drain();
    // 80 % of a gigabyte is far above the 1,500 bytes available, so 1,500 is the bound: 1,024
    // passes it unasked, 2,048 does not.
    FilterMemoryBound::SetMemoryFactsForTesting(platform::MemoryFacts{1u << 30, 1500, 0});
    platform::SetMessageBoxAutoAnswer(platform::MessageBoxResult::No);
    const int asked = platform::SystemMessageBoxCount();

    form->startButton->PerformClick();
    // Ends the run before the second start, which would otherwise be refused as coming during a
    // run and never reach the memory question.
    DrainUntilFilterRunEnds();
    EXPECT_EQ(platform::SystemMessageBoxCount(), asked) << "one input of 1,024 bytes";
    ASSERT_EQ(PairFilter().maps.size(), 1u);

    second->SelectValue("MR", false);
    form->startButton->PerformClick();
    DrainUntilFilterRunEnds();
    EXPECT_EQ(platform::SystemMessageBoxCount(), asked + 1) << "two inputs of 1,024 bytes";
    EXPECT_EQ(PairFilter().maps.size(), 1u) << "answered No";

    platform::SetMessageBoxAutoAnswer(platform::MessageBoxResult::Yes);
    form->startButton->PerformClick();
    DrainUntilFilterRunEnds();
    EXPECT_EQ(PairFilter().maps.size(), 2u) << "answered Yes";
}

TEST(FilterMemoryBoundRunBytes, CountsEveryInputOnce) {
    const auto a = std::make_shared<BasicVolumeTexture>("A");
    a->dimensions = {4, 4, 4};
    const auto b = std::make_shared<BasicVolumeTexture>("B");
    // 8 x 4 x 4 are 128 voxels, at 16 bytes each 2,048; with the 1,024 of the first volume that
    // makes 3,072.
    b->dimensions = {8, 4, 4};
    EXPECT_EQ(FilterMemoryBound::EstimatedRunBytes({a.get()}), 1024u);
    EXPECT_EQ(FilterMemoryBound::EstimatedRunBytes({a.get(), b.get()}), 3072u);
    // The same pointer given twice counts once, so choosing one volume for both inputs does not
    // double the estimate.
    EXPECT_EQ(FilterMemoryBound::EstimatedRunBytes({a.get(), a.get()}), 1024u) << "the same volume twice";
    EXPECT_EQ(FilterMemoryBound::EstimatedRunBytes({}), 0u);
}

// Whether a run of `bytes` is asked about, on machines of these facts:
// physical memory, available memory (MemAvailable), the process's own size.
struct BoundCase {
    const char* label;
    platform::MemoryFacts facts;
    std::uint64_t bytes;
    bool asked;
};
void PrintTo(const BoundCase& c, std::ostream* out) { *out << c.label; }

// Needs neither a document nor a form, as the bound is reached through static functions, but it
// has to undo the same two static settings as the form's tests.
class FilterMemoryBoundFacts : public ::testing::TestWithParam<BoundCase> {
protected:
    void TearDown() override {
        FilterMemoryBound::SetMemoryFactsForTesting(std::nullopt);
        platform::SetMessageBoxAutoAnswer(std::nullopt);
    }
};

TEST_P(FilterMemoryBoundFacts, AskWhenTheRunPassesTheLesserOfAvailableAndEightyPercent) {
    const BoundCase& c = GetParam();
    FilterMemoryBound::SetMemoryFactsForTesting(c.facts);
    // With No as the answer, the returned value alone tells whether the question came: false when
    // it was asked, true when the run passed unasked. The box count confirms it.
    platform::SetMessageBoxAutoAnswer(platform::MessageBoxResult::No);
    const int before = platform::SystemMessageBoxCount();
    EXPECT_EQ(FilterMemoryBound::ConfirmResultMemory(c.bytes), !c.asked);
    EXPECT_EQ(platform::SystemMessageBoxCount(), before + (c.asked ? 1 : 0));
}

// For 10,000 bytes of physical memory the 80 % bound is 8,000, so 8,500 is asked about even with
// 9,500 available. With 3,000 available, 4,000 is asked about but exactly 3,000 is not. A fact of
// 0 means not known and drops out of the comparison; with both unknown, even 2 to the power of 40
// bytes pass. The process's own size changes nothing.
INSTANTIATE_TEST_SUITE_P(
    Table, FilterMemoryBoundFacts,
    ::testing::Values(BoundCase{"WithinBoth", {10000, 9000, 0}, 7000, false},
                      BoundCase{"PastEightyPercentOfPhysical", {10000, 9500, 0}, 8500, true},
                      BoundCase{"PastWhatIsAvailable", {10000, 3000, 0}, 4000, true},
                      BoundCase{"JustWithinWhatIsAvailable", {10000, 3000, 0}, 3000, false},
                      BoundCase{"OwnSizeIsNoPartOfIt", {10000, 9000, 9000}, 7000, false},
                      BoundCase{"AvailableNotToldBoundsByPhysical", {10000, 0, 0}, 8500, true},
                      BoundCase{"PhysicalNotToldBoundsByAvailable", {0, 3000, 0}, 4000, true},
                      BoundCase{"NothingToldNoBound", {0, 0, 0}, 1ull << 40, false}),
    [](const ::testing::TestParamInfo<BoundCase>& info) { return std::string(info.param.label); });

TEST(FilterMemoryBoundQuestion, GivesTheSizesInGigabytesWithOneDecimal) {
    // Sizes are divided by 2 to the power of 30 and rounded: 1,353,711,616 bytes are about 1.26,
    // shown as 1.3. Cutting off would give 1.2, and dividing by a thousand million 1.4.
    EXPECT_EQ(FilterMemoryBound::Question(1353711616ull, 6ull << 30),
              "This result needs about 1.3 GB; 6.0 GB are free. Continue?");
}

TEST_F(FilterFormTest, VolumeRowsGoOpensTheFormWithTheRowsVolumeChosen) {
    // The volume row reaches the filters through these hooks: one supplies the names for its
    // drop-down, the other is called with the chosen filter and the row's volume. They are set
    // before the row is created, so they are in place whenever it asks.
    SetVolumeToolHooks({{}, [] { return FilterInterface::GetFilterNames(); },
                        [this](const String& filter, const String& volume) { form->SetFilter(filter, volume); }});
    AddScan("MR");
    const auto ct = AddScan("CT");
    const auto row = ScanVolumeTextureInfo::Create("ScanVolumeTextureInfo", 0, 0, 0, 0, ct);
    row->dropDownFilters->SelectValue("Copy", false);
    row->buttonDoFilter->PerformClick();
    EXPECT_FALSE(form->hidden);
    EXPECT_EQ(form->GetFilter(), FilterInterface::Find("Copy"));
    const auto input = std::dynamic_pointer_cast<DropDownBox>(FindNamed(form, "Copy0.Value"));
    ASSERT_NE(input, nullptr);
    // CT is the second volume, so the choice must have come from the row; a form that fell back on
    // the first entry would show MR.
    EXPECT_EQ(input->GetSelectedText(), "2) CT");
}

}  // namespace
