// The document's page texts: selecting a structure (one request to the relay
// servers and one announcement per new uid, the hypertext form brought
// forward for the same uid), the page-text loop (replies taken whole,
// markup converted, emitted with the server origin) against a relay client
// that answers from a thread of its own, a page that cannot be had said so
// and asked again, and a page-text thread that ends with its document.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <iterator>
#include <memory>
#include <mutex>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "app/document/FormGlobals.h"
#include "app/document/GLDocument.h"
#include "foundation/threads/ThreadStart.h"
#include "foundation/time/Clock.h"
#include "info/hypertext/TextControl.h"
#include "support/LogCapture.h"
#include "gui/controls/Control.h"
#include "server/queue/PageMailbox.h"
#include "server/connection/ServerInterface.h"
#include "support/Waiting.h"
#include "support/WorkingDirectoryScope.h"

namespace {

using testsupport::ThreadCount;
using testsupport::WaitUntil;

using namespace std::chrono_literals;

// What the relay client of the tests was asked and what its replies
// replaced; it outlives the interface, which the process owns.
struct ClientRecord {
    std::mutex lock;
    std::condition_variable answeredOne;
    std::vector<std::int32_t> requested;
    int answered = 0;
    std::vector<String> replaced;
};

// A relay-server interface whose one client answers every page request on
// its own thread, in the order asked, with "page <uid>".
class AnsweringInterface : public ServerInterface {
public:
    explicit AnsweringInterface(std::shared_ptr<ClientRecord> record)
        : record_(std::move(record)), client_(StartThread([this] { Answer(); })) {
        count = 1;
    }
    ~AnsweringInterface() override {
        {
            std::lock_guard hold(lock_);
            stop_ = true;
        }
        wake_.notify_all();
        client_.join();
    }

protected:
    bool RequestText(std::int32_t uid, std::shared_ptr<PageMailbox> destination) override {
        {
            std::lock_guard hold(record_->lock);
            record_->requested.push_back(uid);
        }
        {
            std::lock_guard hold(lock_);
            queue_.push_back({uid, std::move(destination)});
        }
        wake_.notify_all();
        return false;
    }

private:
    struct Request {
        std::int32_t uid;
        std::shared_ptr<PageMailbox> destination;
    };

    void Answer() {
        for (;;) {
            Request request;
            {
                std::unique_lock hold(lock_);
                wake_.wait(hold, [this] { return stop_ || !queue_.empty(); });
                if (queue_.empty()) return;
                request = std::move(queue_.front());
                queue_.pop_front();
            }
            const String replaced = request.destination->Put("page " + std::to_string(request.uid));
            std::lock_guard hold(record_->lock);
            if (!replaced.empty()) record_->replaced.push_back(replaced);
            ++record_->answered;
            record_->answeredOne.notify_all();
        }
    }

    std::shared_ptr<ClientRecord> record_;
    std::mutex lock_;
    std::condition_variable wake_;
    std::deque<Request> queue_;
    bool stop_ = false;
    std::thread client_;
};

// A relay client that is slow to answer: it keeps the box of the last
// request and answers only when the test says so.
class HoldingInterface : public ServerInterface {
public:
    explicit HoldingInterface(std::shared_ptr<std::shared_ptr<PageMailbox>> held) : held_(std::move(held)) {}

protected:
    bool RequestText(std::int32_t, std::shared_ptr<PageMailbox> destination) override {
        *held_ = std::move(destination);
        return false;
    }

private:
    std::shared_ptr<std::shared_ptr<PageMailbox>> held_;
};

// Relay clients that never give the page: `servers` of them are asked, and
// each fails at once with `reason` when `failing`, or stays silent.
class FailingInterface : public ServerInterface {
public:
    FailingInterface(std::shared_ptr<std::vector<std::int32_t>> requested, std::int32_t servers, bool failing)
        : requested_(std::move(requested)), failing_(failing) {
        count = servers;
    }
    static constexpr const char* kReason = "Unable to Read Get Text: frame of 2147483647 bytes refused";

protected:
    bool RequestText(std::int32_t uid, std::shared_ptr<PageMailbox> destination) override {
        requested_->push_back(uid);
        destination->Expect(uid, count);
        if (failing_)
            for (std::int32_t i = 0; i < count; ++i) destination->PutFailure(uid, kReason);
        return false;
    }

private:
    std::shared_ptr<std::vector<std::int32_t>> requested_;
    bool failing_;
};

// The hypertext form's place: counts how it is shown.
class RecordingForm : public Control {
public:
    RecordingForm() : Control("HTMLForm") {}
    void Show(bool bringToFront) override {
        shows.push_back(bringToFront);
        Control::Show(bringToFront);
    }
    std::vector<bool> shows;
};

struct Emission {
    String text;
    PageTextOrigin origin;
    std::thread::id thread;
};

class PageTexts : public ::testing::Test {
protected:
    void SetUp() override {
        SelectedElementUID = 0;
        document = std::make_shared<GLDocument>();
        document->ElementSelected.connect([this](std::int32_t uid) { selected.push_back(uid); });
        document->PageTextReady.connect([this](const String& text, PageTextOrigin origin) {
            std::lock_guard hold(emittedLock);
            emitted.push_back({text, origin, std::this_thread::get_id()});
        });
    }
    void TearDown() override {
        document.reset();
        DeleteServerInterface();
        TheHTMLForm.Set(nullptr);
    }

    // A client that answers, installed as the process's interface.
    std::shared_ptr<ClientRecord> InstallAnsweringClient() {
        const auto record = std::make_shared<ClientRecord>();
        InstallServerInterface(std::make_unique<AnsweringInterface>(record));
        return record;
    }

    std::vector<Emission> Emitted() {
        std::lock_guard hold(emittedLock);
        return emitted;
    }

    testsupport::WorkingDirectoryScope scope;
    std::shared_ptr<GLDocument> document;
    std::vector<std::int32_t> selected;
    std::mutex emittedLock;
    std::vector<Emission> emitted;
};

struct SelectionCase {
    const char* name;
    bool withInterface;
    std::vector<std::int32_t> selections;
    std::vector<std::int32_t> requests;
    std::vector<std::int32_t> announced;
    std::size_t formShown;  // times brought to the front
};

std::ostream& operator<<(std::ostream& out, const SelectionCase& c) { return out << c.name; }

const SelectionCase kSelections[] = {
    {"TheSameUidTwiceOnlyBringsTheFormForward", true, {17, 17}, {17}, {17}, 1},
    {"UidZeroFirstIsNoNewSelection", true, {0}, {}, {}, 1},
    {"WithoutAnInterfaceNothingIsAskedButTheSelectionIsAnnounced", false, {5}, {}, {5}, 0},
    {"OnlyTheLastUidCountsAsTheSame", true, {17, 18, 17, 17}, {17, 18, 17}, {17, 18, 17}, 1},
    {"ASelectionAfterZeroIsNew", true, {0, 9, 0}, {9, 0}, {9, 0}, 1},
};

class Selection : public PageTexts, public ::testing::WithParamInterface<SelectionCase> {};

TEST_P(Selection, AsksAnnouncesAndBringsTheFormForwardAsTheTableSays) {
    const SelectionCase& c = GetParam();
    const auto form = std::make_shared<RecordingForm>();
    TheHTMLForm.Set(form);
    const std::shared_ptr<ClientRecord> client = c.withInterface ? InstallAnsweringClient() : nullptr;

    for (const std::int32_t uid : c.selections) document->SetSelectedElement(uid);

    EXPECT_EQ(selected, c.announced);
    EXPECT_EQ(SelectedElementUID, c.selections.back());
    EXPECT_EQ(form->shows, std::vector<bool>(c.formShown, true));
    if (client) {
        std::lock_guard hold(client->lock);
        EXPECT_EQ(client->requested, c.requests);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, Selection, ::testing::ValuesIn(kSelections),
                         [](const ::testing::TestParamInfo<SelectionCase>& info) { return info.param.name; });

TEST_F(PageTexts, APageEveryServerRefusedSaysSoAndTheSameStructureIsAskedAgain) {
    document->StopPageThread();
    const auto requested = std::make_shared<std::vector<std::int32_t>>();
    InstallServerInterface(std::make_unique<FailingInterface>(requested, 2, true));
    testsupport::LogCapture log;
    document->SetSelectedElement(21);
    ASSERT_TRUE(document->PageTextPass()) << "no wait once every server failed";
    const std::vector<Emission> pages = Emitted();
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(pages[0].text, UnavailablePageText(21));
    EXPECT_EQ(pages[0].origin, PageTextOrigin::Program);
    EXPECT_TRUE(log.HasMessage(std::string("The page of 21 could not be had: ") + FailingInterface::kReason));
    EXPECT_FALSE(document->PageTextPass()) << "said once";

    document->SetSelectedElement(21);
    EXPECT_EQ(*requested, (std::vector<std::int32_t>{21, 21})) << "a new click asks again";
    EXPECT_EQ(selected, (std::vector<std::int32_t>{21, 21})) << "and puts the waiting page up again";
}

TEST_F(PageTexts, APageWithoutAnAnswerIsGivenUpAfterThirtySeconds) {
    document->StopPageThread();
    ManualClock clock(5000);
    const auto requested = std::make_shared<std::vector<std::int32_t>>();
    InstallServerInterface(std::make_unique<FailingInterface>(requested, 1, false));
    document->SetSelectedElement(22);
    document->SetSelectedElement(22);
    EXPECT_EQ(*requested, std::vector<std::int32_t>{22}) << "still waited for: the same click asks nothing";
    clock.Advance(29999);
    EXPECT_FALSE(document->PageTextPass());
    clock.Advance(1);
    ASSERT_TRUE(document->PageTextPass());
    ASSERT_EQ(Emitted().size(), 1u);
    EXPECT_EQ(Emitted()[0].text, UnavailablePageText(22));
    document->SetSelectedElement(22);
    EXPECT_EQ(*requested, (std::vector<std::int32_t>{22, 22}));
}

TEST_F(PageTexts, APageThatArrivesIsNotGivenUpWhenAnotherServerFailed) {
    document->StopPageThread();
    ManualClock clock(0);
    const auto requested = std::make_shared<std::vector<std::int32_t>>();
    InstallServerInterface(std::make_unique<FailingInterface>(requested, 2, false));
    document->SetSelectedElement(23);
    document->PageBuffer->PutFailure(23, "connection closed");
    document->PageBuffer->PutPage(23, "page 23");
    document->PageBuffer->PutFailure(23, "timed out");
    ASSERT_TRUE(document->PageTextPass());
    clock.Advance(60000);
    EXPECT_FALSE(document->PageTextPass()) << "the page came: nothing to give up";
    ASSERT_EQ(Emitted().size(), 1u);
    EXPECT_EQ(Emitted()[0].text, "page 23");
    document->SetSelectedElement(23);
    EXPECT_EQ(*requested, std::vector<std::int32_t>{23});
}

TEST_F(PageTexts, TheSameUidWithoutAFormDoesNothing) {
    const auto client = InstallAnsweringClient();
    document->SetSelectedElement(3);
    document->SetSelectedElement(3);
    EXPECT_EQ(selected, std::vector<std::int32_t>{3});
    std::lock_guard hold(client->lock);
    EXPECT_EQ(client->requested, std::vector<std::int32_t>{3});
}

TEST_F(PageTexts, TheLoopConvertsTabRunsAndBothBreakSpellingsInOnePassEach) {
    struct Conversion {
        const char* page;
        const char* shown;
    };
    const Conversion table[] = {
        {"\t\t\t\t", "\t\t"},       // three tabs become one, the fourth stays
        {"\t\t\t\t\t\t", "\t\t"},   // two runs of three
        {"\t\t", "\t\t"},           // fewer than three stay
        {"<br>", "\n"},
        {"<BR>", "\n"},
        {"<Br>", "<Br>"},           // mixed case is no break
        {"<bR>", "<bR>"},
        {"a<br><BR>b", "a\n\nb"},
        {"<b<br>r>", "<b\nr>"},     // what a replacement makes is not looked at again
        {"x\t\t\t<br>y", "x\t\ny"},
    };
    document->StopPageThread();
    for (const Conversion& c : table) {
        SCOPED_TRACE(::testing::PrintToString(std::string(c.page)));
        document->PageBuffer->Put(c.page);
        ASSERT_TRUE(document->PageTextPass());
        const std::vector<Emission> pages = Emitted();
        ASSERT_FALSE(pages.empty());
        EXPECT_EQ(pages.back().text, c.shown);
    }
    EXPECT_EQ(Emitted().size(), std::size(table));
}

TEST_F(PageTexts, OnePassEmitsOnlyTheLastReplyWithTheServerOriginAndEmptiesTheBuffer) {
    document->StopPageThread();
    document->PageBuffer->Put("earlier page");
    document->PageBuffer->Put("later<br>page");
    EXPECT_TRUE(document->PageTextPass());
    const std::vector<Emission> pages = Emitted();
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(pages[0].text, "later\npage");
    EXPECT_EQ(pages[0].origin, PageTextOrigin::Server);
    EXPECT_EQ(pages[0].thread, std::this_thread::get_id()) << "emitted on the thread of the pass";

    EXPECT_FALSE(document->PageTextPass()) << "the buffer was emptied by the take";
    EXPECT_EQ(Emitted().size(), 1u);
}

TEST_F(PageTexts, AnEmptyBufferEmitsNothing) {
    document->StopPageThread();
    EXPECT_FALSE(document->PageTextPass());
    EXPECT_TRUE(Emitted().empty());
}

// The whole road on the document's own thread: a selection, the client's
// answer from its thread, the page-text thread's emission.
TEST_F(PageTexts, TheDocumentsPageThreadHandsOnTheReplyToASelection) {
    InstallAnsweringClient();
    document->SetSelectedElement(31);
    ASSERT_TRUE(WaitUntil([&] { return !Emitted().empty(); }));
    const Emission page = Emitted().front();
    EXPECT_EQ(page.text, "page 31");
    EXPECT_EQ(page.origin, PageTextOrigin::Server);
    EXPECT_NE(page.thread, std::this_thread::get_id());

    document->StopPageThread();
    EXPECT_FALSE(document->PageThreadRunning);
    document->PageBuffer->Put("after the end");
    EXPECT_EQ(document->PageBuffer->Take(), "after the end") << "nothing takes once the thread has ended";
    EXPECT_EQ(Emitted().size(), 1u);
}

TEST_F(PageTexts, AReplyThatArrivesAfterTheDocumentWentLandsInABoxThatStillExists) {
    const auto held = std::make_shared<std::shared_ptr<PageMailbox>>();
    InstallServerInterface(std::make_unique<HoldingInterface>(held));
    document->SetSelectedElement(12);
    ASSERT_EQ(*held, document->PageBuffer);
    document.reset();
    EXPECT_EQ((*held)->Put("late page"), "");
    EXPECT_EQ((*held)->Take(), "late page");
}

// The client answers numbered selections from its thread while the loop
// takes as fast as it can on another: every reply is emitted, or replaced
// in the buffer by a later one before any take; none is lost between a
// take's copy and its emptying, and none is shown twice.
TEST_F(PageTexts, EveryReplyIsEmittedOrReplacedBeforeATakeWhileTheLoopRuns) {
    constexpr int kReplies = 5000;
    document->StopPageThread();
    const auto client = InstallAnsweringClient();
    std::atomic<bool> answering{true};
    std::thread loop = StartThread([&] {
        while (answering) static_cast<void>(document->PageTextPass());
        static_cast<void>(document->PageTextPass());
    });
    for (int uid = 1; uid <= kReplies; ++uid) document->SetSelectedElement(uid);
    {
        std::unique_lock hold(client->lock);
        ASSERT_TRUE(client->answeredOne.wait_for(hold, 60s, [&] { return client->answered == kReplies; }));
    }
    answering = false;
    loop.join();

    std::vector<int> seen(kReplies + 1, 0);
    std::vector<int> shown;
    for (const Emission& page : Emitted()) {
        EXPECT_EQ(page.origin, PageTextOrigin::Server);
        shown.push_back(std::stoi(page.text.substr(5)));
        ++seen[std::size_t(shown.back())];
    }
    for (const String& replaced : client->replaced) ++seen[std::size_t(std::stoi(replaced.substr(5)))];
    std::vector<int> wrong;
    for (int uid = 1; uid <= kReplies; ++uid)
        if (seen[std::size_t(uid)] != 1) wrong.push_back(uid);
    EXPECT_TRUE(wrong.empty()) << wrong.size() << " replies lost or counted twice, first "
                               << (wrong.empty() ? 0 : wrong.front());
    ASSERT_FALSE(shown.empty());
    EXPECT_TRUE(std::is_sorted(shown.begin(), shown.end()));
    EXPECT_EQ(shown.back(), kReplies) << "the last reply is shown";
}

TEST(PageThread, AHundredDocumentsMadeAndDestroyedLeaveNoThreadBehind) {
    testsupport::WorkingDirectoryScope scope;
    // ThreadSanitizer starts a thread of its own with the process's first
    // thread: let it be there before counting.
    std::thread([] {}).join();
    const std::size_t before = ThreadCount();
    std::atomic<int> pages{0};
    for (int round = 0; round < 100; ++round) {
        const auto document = std::make_shared<GLDocument>();
        document->PageTextReady.connect([&pages](const String&, PageTextOrigin) { ++pages; });
        // A page waiting as the document goes: a thread left running would
        // take it from a freed document.
        document->PageBuffer->Put("page");
    }
    EXPECT_TRUE(WaitUntil([&] { return ThreadCount() <= before; })) << ThreadCount() << " threads, " << before
                                                                     << " before";
    const int shown = pages;
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(pages, shown) << "a page was emitted after its document went";
}

}  // namespace
