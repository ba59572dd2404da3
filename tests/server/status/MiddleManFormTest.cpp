// The connection status form in process with relay servers of the tests'
// own: the short view, the detail view a Shift-click switches to, the
// updater's line from its flags, the capture counters and the form's size.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "gl/window/Keyboard.h"
#include "gui/layouts/ListLayouts.h"
#include "gui/widgets/Button.h"
#include "gui/widgets/Label.h"
#include "platform/input/VirtualKeys.h"
#include "platform/report/SystemReport.h"
#include "server/connection/ServerInterface.h"
#include "server/status/MiddleManForm.h"
#include "server/support/TestRelayServer.h"
#include "server/updater/Runner.h"
#include "server/wire/PortConfig.h"
#include "support/GuiFixture.h"
#include "support/LoopbackPort.h"
#include "support/Waiting.h"
#include "support/Watchdog.h"
#include "support/WorkingDirectoryScope.h"

namespace {

using servertest::TestRelayServer;
using testsupport::WaitUntil;

// An interface without servers whose updater the test sets by hand.
class FlagInterface : public ServerInterface {
public:
    // The Runner is made at once because Updater() dereferences runner_ without a check.
    FlagInterface() : ServerInterface(WithoutServers{}) { runner_ = std::make_unique<Runner>(); }
    Runner& Updater() { return *runner_; }
};

// Splits at '\n' and keeps empty pieces, so the result has at least one entry: "" gives one empty
// line, and "a\n" gives "a" and "". Indexing [0] on a result is therefore valid whatever the text.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(text.substr(start, end - start));
    lines.push_back(text.substr(start));
    return lines;
}

// Surrounds each test with its own socket time-outs and the key table's Init; the helpers build
// the form and bring up a connection. gtest runs TearDown before the members are destroyed, so the
// interface is deleted while the relay servers in servers_ are still running.
class StatusForm : public testsupport::GuiFixture {
protected:
    void SetUp() override {
        testsupport::GuiFixture::SetUp();
        SetSocketTimeouts({500, 500, 500});
        Keyboard::Init();
    }
    void TearDown() override {
        Keyboard::Init();
        DeleteServerInterface();
        SetSocketTimeouts({});
        testsupport::GuiFixture::TearDown();
    }

    // root gets the form as a child and the caller a shared pointer to the same one. Without an
    // argument the hooks are empty, which stands for no capture card.
    std::shared_ptr<MiddleManForm> MakeForm(CaptureStatusHooks capture = {}) {
        auto form = std::make_shared<MiddleManForm>("MiddleManForm", 100, 445, 768, 90, std::move(capture));
        root->AddChild(form);
        // Shown: only a shown form is updated.
        form->SetHidden(false);
        return form;
    }
    // Two of three servers answer.
    void ConnectToThreeServers() {
        const int port = testsupport::FreeLoopbackPort();
        work_.WriteText("Port.cfg", "<ConnectionPort Value=\"" + std::to_string(port) + "\"/>\n");
        PortConfig::Initialize(work_.Native("Port.cfg").string());
        work_.WriteText("Viewer/Viewer.ini", "3\n127.0.0.1\n127.0.0.2\n127.0.0.3\n");
        for (const char* address : {"127.0.0.1", "127.0.0.2"}) {
            TestRelayServer::Options options;
            options.port = port;
            options.address = address;
            servers_.push_back(std::make_unique<TestRelayServer>(TestRelayServer::Script{}, options));
            // The servers have to listen before Connect runs. A failed ASSERT leaves just this
            // helper, and the calling test goes on.
            ASSERT_TRUE(servers_.back()->Listening());
        }
        EXPECT_EQ(CreateServerInterface(), 3);
        ServerInterface::Connect();
        ASSERT_TRUE(WaitUntil([] { return ServerInterface::IsConnected() && ServerInterface::AllDone(); }));
    }
    // The point lies inside the 768 by 90 that MakeForm asks for. Shift is set in the event
    // itself, without touching the key table.
    static MouseEventArgs ClickOn(MiddleManForm& form, bool shift) {
        MouseEventArgs e(form.GetLeft() + 20.0, form.GetTop() + 40.0, 0);
        e.shiftKey = shift;
        return e;
    }
    // Shift is in the click only: the key table has let go of it already,
    // as it may have by the time the mouse thread handles a quick click.
    static void ShiftClick(MiddleManForm& form) {
        MouseEventArgs e = ClickOn(form, true);
        form.OnLeftClick(e);
    }

    // Members are destroyed in reverse order, so the watchdog, declared first, is still there
    // while servers_ goes and joins its threads.
    testsupport::Watchdog watchdog_{std::chrono::seconds(90)};
    testsupport::WorkingDirectoryScope work_;
    std::vector<std::unique_ptr<TestRelayServer>> servers_;
};

TEST_F(StatusForm, IsTheNetworkFormWithItsLabelsAndAHiddenReset) {
    // Made directly, without root and without hooks, so the checks see the state the constructor
    // leaves: no Update has run.
    const auto form = std::make_shared<MiddleManForm>("MiddleManForm", 100, 445, 768, 90);
    EXPECT_EQ(form->name, "MiddleManForm");
    EXPECT_TRUE(form->hidden);
    EXPECT_NE(form->closeBox, nullptr);
    EXPECT_EQ(form->GetText(), "Network");
    EXPECT_EQ(form->statusLabel->name, "MMStatus");
    EXPECT_EQ(form->statusLabel->GetText(), "Status: NOT CONNECTED");
    // 748 is the form's width of 768 less 20, the same difference the size test at the end expects
    // between form and layout.
    EXPECT_EQ(int(form->statusLabel->width), 748);
    EXPECT_EQ(int(form->statusLabel->alignment), Label::AlignLeft);
    EXPECT_EQ(form->runnerLabel->name, "RunnerStatus");
    EXPECT_EQ(form->runnerLabel->GetText(), "");
    EXPECT_EQ(form->captureLabel->name, "CaptureStatus");
    EXPECT_FALSE(form->HasChild(form->captureLabel)) << "no capture card, no capture line";
    EXPECT_EQ(form->resetButton->name, "ButtonReset");
    EXPECT_EQ(form->resetButton->GetText(), "Reset");
    EXPECT_TRUE(form->resetButton->IsHidden());
    EXPECT_TRUE(form->HasChild(form->resetButton));
}

TEST_F(StatusForm, TheShortViewFollowsTheConnection) {
    const auto form = MakeForm();
    work_.WriteText("Viewer/Viewer.ini", "1\n127.0.0.9\n");
    PortConfig::Initialize(work_.Native("Port.cfg").string());
    // Connect is not called on this interface, so there is one to ask but no connection to report.
    CreateServerInterface();
    form->Update();
    EXPECT_EQ(form->statusLabel->GetText(), "Status: NOT CONNECTED");
    EXPECT_EQ(form->runnerLabel->GetText(), "") << "the updater never ran";

    // A new interface is created here while the form stays the same, so Update has to ask the
    // interface of the moment and not one remembered from earlier.
    ConnectToThreeServers();
    form->Update();
    EXPECT_EQ(form->statusLabel->GetText(), "Status: CONNECTED");
    EXPECT_EQ(form->runnerLabel->GetText(), "");
}

TEST_F(StatusForm, AShiftClickShowsTheDetailsAndASecondOneTheShortViewAgain) {
    ConnectToThreeServers();
    const auto form = MakeForm();
    form->Update();
    EXPECT_EQ(form->statusLabel->GetText(), "Status: CONNECTED");

    MouseEventArgs plain(form->GetLeft() + 20.0, form->GetTop() + 40.0, 0);
    form->OnLeftClick(plain);
    form->statusLabel->click(form->statusLabel);
    form->Update();
    EXPECT_FALSE(form->ShowsDetails()) << "a click without Shift changes nothing";
    EXPECT_EQ(form->statusLabel->GetText(), "Status: CONNECTED");

    ShiftClick(*form);
    form->Update();
    ASSERT_TRUE(form->ShowsDetails());
    const std::string text = form->statusLabel->GetText();
    const std::vector<std::string> lines = Lines(text);
    // An ASSERT, because entries 0 and 1 are indexed next.
    ASSERT_GE(lines.size(), 10u) << text;
    EXPECT_EQ(lines[0], "Local Address: " + std::string(platform::GetHostNameText()) + " (" +
                            std::string(platform::GetLocalAddresses()) + ")");
    EXPECT_EQ(lines[1], "Servers: 3");
    const std::string status = ServerInterface::GetStatusText();
    EXPECT_NE(status.find("1) 127.0.0.1 (A1:"), std::string::npos) << status;
    EXPECT_NE(status.find(" - Connected and Scrambled"), std::string::npos) << status;
    // No server answered for the third address, so nothing stands between the bracket and the
    // colon, where the first one has A1.
    EXPECT_NE(status.find("3) 127.0.0.3 (:"), std::string::npos) << status;
    // The expected beginning is built after the form's Update from fresh calls, so it matches only
    // while connections and queues stay as they were in between.
    const std::string expectedStart = lines[0] + "\n" + lines[1] + "\n" + status + "\n" +
                                      std::string(ServerInterface::GetQueueReport()) + "\n\n";
    EXPECT_EQ(text.substr(0, expectedStart.size()), expectedStart);
    const std::string report = platform::GetSystemReport();
    // The report is fetched a second time here and its first line alone is compared, so later
    // lines may differ between the two calls.
    EXPECT_EQ(Lines(text.substr(expectedStart.size()))[0], Lines(report)[0]);
    EXPECT_FALSE(form->runnerLabel->IsHidden());

    MouseEventArgs withoutShift = ClickOn(*form, false);
    form->runnerLabel->OnLeftClick(withoutShift);
    EXPECT_TRUE(form->ShowsDetails());
    MouseEventArgs withShift = ClickOn(*form, true);
    form->statusLabel->OnLeftClick(withShift);  // the text forwards its Shift-click
    form->Update();
    EXPECT_FALSE(form->ShowsDetails());
    EXPECT_EQ(form->statusLabel->GetText(), "Status: CONNECTED");
    EXPECT_TRUE(form->runnerLabel->IsHidden());
    EXPECT_TRUE(form->captureLabel->IsHidden());
}

TEST_F(StatusForm, TheShiftOfTheClickItselfCountsNotTheKeyTable) {
    const auto form = MakeForm();
    struct Case {
        const char* what;
        bool shiftInClick;
        bool shiftInKeyTable;
        bool toggles;
    };
    for (const Case& c : {Case{"Shift released before the click was handled", true, false, true},
                          Case{"Shift pressed after the plain click", false, true, false},
                          Case{"Shift held throughout", true, true, true}}) {
        // Each case runs on the form and then on its text, and a toggling click flips the view
        // each time. That is why the state before is read anew: the first case goes from short to
        // details and back to short.
        for (const bool onLabel : {false, true}) {
            const bool before = form->ShowsDetails();
            Keyboard::KeyState[platform::VK_SHIFT] = c.shiftInKeyTable ? 0x80 : 0;
            MouseEventArgs e = ClickOn(*form, c.shiftInClick);
            if (onLabel)
                form->statusLabel->OnLeftClick(e);
            else
                form->OnLeftClick(e);
            Keyboard::KeyState[platform::VK_SHIFT] = 0;
            EXPECT_EQ(form->ShowsDetails() != before, c.toggles) << c.what << (onLabel ? " (on the text)" : "");
        }
    }
}

TEST_F(StatusForm, TheCaptureCountersShowOnlyInTheDetailView) {
    // Captured by reference below, so raising it to 8 shows at the form's next Update; the drawn
    // count is fixed at 5.
    int grabbed = 7;
    const auto form = MakeForm({[] { return true; }, [&] { return grabbed; }, [] { return 5; }});
    EXPECT_TRUE(form->HasChild(form->captureLabel));
    form->Update();
    EXPECT_EQ(form->captureLabel->GetText(), "");
    ShiftClick(*form);
    form->Update();
    EXPECT_EQ(form->captureLabel->GetText(), "Grabbed: 7\nDrawn: 5");
    grabbed = 8;
    form->Update();
    EXPECT_EQ(form->captureLabel->GetText(), "Grabbed: 8\nDrawn: 5");
    ShiftClick(*form);
    form->Update();
    EXPECT_EQ(form->captureLabel->GetText(), "");
}

TEST_F(StatusForm, TheUpdatersFlagsChooseTheUpdateLine) {
    auto made = std::make_unique<FlagInterface>();
    // The reference is taken before the move. Moving the unique_ptr passes on ownership and leaves
    // the object where it is, so the flags set below are those of the installed interface.
    Runner& updater = made->Updater();
    InstallServerInterface(std::move(made));
    const auto form = MakeForm();
    struct Case {
        bool busy, finished, received;
        std::string line;
    };
    // The order of the cases matters, because the line carries over from one Update to the next.
    // Busy outranks the other two flags; finished with received announces new updates, finished
    // alone a completed one; the sixth case, with just received set, still shows the text of the
    // fifth.
    for (const Case& c : std::vector<Case>{{false, false, false, ""},
                                           {true, false, false, "Downloading Updates"},
                                           {true, true, true, "Downloading Updates"},
                                           {false, true, true, "New Updates Available"},
                                           {false, true, false, "Update Completed"},
                                           {false, false, true, "Update Completed"}}) {
        SCOPED_TRACE(c.line + (c.busy ? " busy" : "") + (c.finished ? " finished" : "") +
                     (c.received ? " received" : ""));
        updater.busy = c.busy;
        updater.finished = c.finished;
        updater.received = c.received;
        form->Update();
        // The last case: neither running nor finished leaves the line alone.
        EXPECT_EQ(form->runnerLabel->GetText(), c.line);
    }
    ShiftClick(*form);
    // In the short view busy would turn the line to "Downloading Updates".
    updater.busy = true;
    form->Update();
    EXPECT_EQ(form->runnerLabel->GetText(), "Update Completed") << "the detail view leaves the line alone";
}

TEST_F(StatusForm, TheFormIsItsLayoutPlusItsMargins) {
    ConnectToThreeServers();
    const auto form = MakeForm({[] { return true; }, [] { return 1; }, [] { return 2; }});
    // The click at the end of a round counts for the next one, so the rounds see the short view,
    // the details and the short view again.
    for (int clicks = 0; clicks < 3; ++clicks) {
        form->Update();
        SCOPED_TRACE(form->ShowsDetails() ? "details" : "short");
        EXPECT_EQ(form->GetHeight(), form->layout->GetHeight() + 44);
        const int expectedWidth = form->layout->GetWidth() + 20;
        // Adding 3 before the division rounds up: 768 stays 768, while 769 becomes 772 / 4 * 4 =
        // 772. The height is not rounded.
        EXPECT_EQ(form->GetWidth(), (expectedWidth + 3) / 4 * 4) << "widths are whole multiples of 4";
        ShiftClick(*form);
    }
}

}  // namespace
