// The document's life: what construction sets up (members, trees, storage
// server, cursors, the VR fonts, the loaders on the background worker), the
// capture probe with its poll thread, and a destruction that leaves no
// thread and no capture source behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "anatomy/reference/BodyAreaDefinitions.h"
#include "anatomy/reference/Hierarchies.h"
#include "anatomy/support/ReferenceFiles.h"
#include "app/document/GLDocument.h"
#include "capture/input/CaptureBase.h"
#include "foundation/threads/TaskQueue.h"
#include "gui/fonts/FaceLookup.h"
#include "gui/fonts/FontLibrary.h"
#include "import/server/StoreSCP.h"
#include "import/tree/PatientTrees.h"
#include "platform/input/Cursors.h"
#include "server/queue/PageMailbox.h"
#include "support/ChildProcess.h"
#include "support/GLTestWindow.h"
#include "support/LogCapture.h"
#include "support/Waiting.h"
#include "support/WorkingDirectoryScope.h"
#include "vr/runtime/VRWrapper.h"

namespace {

using testsupport::ThreadCount;
using testsupport::WaitUntil;

using namespace std::chrono_literals;

// What a capture source of the tests went through; it outlives the source.
struct CaptureRecord {
    // The counts are atomic because Poll() raises them on the document's poll thread while the
    // test thread reads them.
    std::atomic<int> polls{0};
    std::atomic<bool> destroyed{false};
    std::atomic<int> pollsAfterDestruction{0};
    // The -1 stands for "not destroyed yet". No real count can equal it, so comparing it with
    // polls fails if the destructor never ran.
    std::atomic<int> pollsAtDestruction{-1};
};

// A card whose start succeeds.
class StartingCapture : public CaptureBase {
public:
    // The source shares ownership of the record, so a test can still read the counts after the
    // source has been deleted.
    explicit StartingCapture(std::shared_ptr<CaptureRecord> record) : record_(std::move(record)) {}
    ~StartingCapture() override {
        // The count is stored before the flag is raised: whoever sees destroyed as true also finds
        // the final count in place.
        record_->pollsAtDestruction = record_->polls.load();
        record_->destroyed = true;
    }
    bool StartCapture() override {
        // The kind is set when the start succeeds; the probe test reads it back through GetKind()
        // to tell that this card is the active source.
        kind = KindCaptureCard;
        return true;
    }
    void Poll() override {
        if (record_->destroyed) ++record_->pollsAfterDestruction;
        ++record_->polls;
    }

private:
    std::shared_ptr<CaptureRecord> record_;
};

// Puts the test card in place of the card for one test.
class TestCard {
public:
    TestCard() : record(std::make_shared<CaptureRecord>()) {
        // The maker captures its own reference to the record, so the lambda does not depend on the
        // TestCard object itself. It must be installed before ProbeCaptureDevices() runs. The
        // tests also declare the card before the document, so the document, with its poll thread,
        // is destroyed first.
        SetCaptureDeviceMaker([record = record] { return std::make_shared<StartingCapture>(record); });
    }
    // The maker is process-wide. An empty one takes the test card out again; otherwise a later
    // test that expects no card would still be given this one.
    ~TestCard() { SetCaptureDeviceMaker({}); }
    std::shared_ptr<CaptureRecord> record;
};

// The messages of `messages` that are in `wanted`, in their order.
std::vector<std::string> Only(const std::vector<std::string>& messages, const std::vector<std::string>& wanted) {
    // Filtering lets a test pin the order and number of a few messages without depending on
    // whatever else is logged. Duplicates are kept, so a message logged twice shows up twice. A
    // wanted message that was never logged is simply absent from the result.
    std::vector<std::string> kept;
    for (const std::string& message : messages)
        if (std::find(wanted.begin(), wanted.end(), message) != wanted.end()) kept.push_back(message);
    return kept;
}

// Checks the state before any form, probe or server start has touched the document. The numbers
// are the same ones that answering yes to "Home?" restores: 0 for the body area and the risk, -1
// for the three tumour choices.
TEST(DocumentConstruction, EveryMemberStartsAtItsInitialValue) {
    testsupport::WorkingDirectoryScope scope;
    const auto document = std::make_shared<GLDocument>();
    EXPECT_EQ(document->name, "Doc") << "the window procedure drops mouse messages for any other root";
    EXPECT_TRUE(document->HoverLabel.empty());
    EXPECT_FALSE(document->ShowCaptureOverlay);
    EXPECT_FALSE(document->CaptureMode);
    EXPECT_FALSE(document->SceneInput);
    EXPECT_FALSE(document->VRMirror);
    EXPECT_EQ(document->BodyAreaNumber, 0);
    EXPECT_EQ(document->GlobalRiskUID, 0);
    EXPECT_EQ(document->TumorModeTargetUID, -1);
    EXPECT_EQ(document->TumorModeDataOrientation, -1);
    EXPECT_EQ(document->TumorModeTargetSex, -1);
    // No slots means that construction connects no listener to the signal; whoever needs it has to
    // connect afterwards.
    EXPECT_EQ(document->FilesDropped.num_slots(), 0u);
    EXPECT_TRUE(document->PageThreadRunning);
    // This one is an ASSERT because the next line dereferences the pointer.
    ASSERT_TRUE(document->PageBuffer);
    EXPECT_EQ(document->PageBuffer->Take(), "");
    EXPECT_EQ(document->ElementSelected.num_slots(), 0u);
    EXPECT_EQ(document->PageTextReady.num_slots(), 0u);
    // Construction starts no poll thread and chooses no source; both wait for
    // ProbeCaptureDevices().
    EXPECT_FALSE(document->CapturePollThread.joinable());
    EXPECT_FALSE(ActiveCaptureDevice.Get());

    // The server object exists from the start but stays idle: it is neither serving nor running
    // its task.
    ASSERT_TRUE(document->StoreServer);
    EXPECT_FALSE(document->StoreServer->IsServing());
    EXPECT_FALSE(document->StoreServer->IsServerTaskRunning());
}

TEST(DocumentConstruction, TheThreeTreesAreDistinctAndEmptyAndGoWithTheDocument) {
    testsupport::WorkingDirectoryScope scope;
    {
        const auto document = std::make_shared<GLDocument>();
        // The array keeps its own references to the three original trees, so replacing a slot
        // further down does not free the tree that was in it.
        const DicomDirectory::Pointer trees[] = {document->FolderPatients(), document->ArchivePatients(),
                                                 document->ReceivedPatients()};
        for (const DicomDirectory::Pointer& tree : trees) {
            ASSERT_TRUE(tree);
            EXPECT_EQ(tree->GetPatientCount(), 0u);
        }
        // Three trees make three pairs, and each pair is compared, so two accessors returning the
        // same slot would be noticed.
        EXPECT_NE(trees[0], trees[1]);
        EXPECT_NE(trees[1], trees[2]);
        EXPECT_NE(trees[0], trees[2]);
        // The document reads the slots the browser's panels replace.
        const auto replacement = std::make_shared<DicomDirectory>();
        ReceivedPatientsSlot.Set(replacement);
        EXPECT_EQ(document->ReceivedPatients(), replacement);
    }
    // The slots outlive the document, so its destruction has to empty them. That includes the
    // received slot, which by then holds the replacement and not the tree the document made.
    EXPECT_FALSE(FolderPatientsSlot.Get());
    EXPECT_FALSE(ArchivePatientsSlot.Get());
    EXPECT_FALSE(ReceivedPatientsSlot.Get());
}

TEST(DocumentConstruction, ShowsTheWaitCursorThenTheArrow) {
    testsupport::WorkingDirectoryScope scope;
    platform::RecordMouseCursorRequests(true);
    // Throws away requests recorded before this point, so the list compared below comes from the
    // construction alone.
    static_cast<void>(platform::TakeMouseCursorRequests());
    const auto document = std::make_shared<GLDocument>();
    // The order matters: 2 is the wait cursor, asked for first, and 0 the arrow that ends it. The
    // reverse order would leave the wait cursor showing.
    EXPECT_EQ(platform::TakeMouseCursorRequests(), (std::vector<int>{2, 0}));
    platform::RecordMouseCursorRequests(false);
    EXPECT_EQ(platform::GetMouseCursor(), 0);
}

TEST(DocumentConstruction, OutsideVRTheFontLibraryIsAskedForNothing) {
    testsupport::WorkingDirectoryScope scope;
    // Drops any wrapper an earlier test may have left, since its presence is what makes
    // construction ask for the VR fonts.
    ReleaseVRWrapper();
    const auto document = std::make_shared<GLDocument>();
    EXPECT_FALSE(FontLibrary::Instance()->IsCached("Verdana", 32));
    EXPECT_FALSE(FontLibrary::Instance()->IsCached("Arial", 64));
}

bool AnyFaceIsDejaVu(const String& candidate, String& name, String& file) {
    // Reports every requested face as found under its own name, but backed by one DejaVu file. The
    // fonts are then cached as "Verdana" and "Arial" although neither has to be installed.
    name = candidate;
    file = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    return true;
}

// The font library keeps a font for the rest of the process: the VR fonts
// are cached in a child process, so later tests find the library unasked.
TEST(DocumentConstruction, InVRTheTwoVRFontsAreCached) {
    testsupport::InChildProcess([] {
        testsupport::TestWindow();
        testsupport::WorkingDirectoryScope scope;
        UseFaceLookup(&AnyFaceIsDejaVu);
        // The wrapper has to be in place before the document is made, because the fonts are
        // requested during construction.
        SetVRWrapper(std::make_shared<SteamVRWrapper>());
        // Proves the font was not there beforehand, so finding it below can only be the work of
        // the constructor.
        ASSERT_FALSE(FontLibrary::Instance()->IsCached("Verdana", 32));
        {
            const auto document = std::make_shared<GLDocument>();
            EXPECT_TRUE(FontLibrary::Instance()->IsCached("Verdana", 32));
            EXPECT_TRUE(FontLibrary::Instance()->IsCached("Arial", 64));
        }
        ReleaseVRWrapper();
        UseFaceLookup(nullptr);
    });
}

TEST(DocumentConstruction, PostsTheFiveLoadersToTheBackgroundWorkerUnderTheDocumentsName) {
    testsupport::WorkingDirectoryScope scope;
    // Nothing runs the queue in this process: the tasks wait there in order,
    // after what earlier documents of the process left.
    PostBackgroundTask("Marker", [] {});
    const auto document = std::make_shared<GLDocument>();
    while (BackgroundTaskQueue().Take().name != "Marker") {
    }
    std::vector<String> names;
    for (int i = 0; i < 5; ++i) names.push_back(BackgroundTaskQueue().Take().name);
    // All five tasks carry the same name, that of the constructor, so the comparison is with five
    // copies of one string.
    EXPECT_EQ(names, std::vector<String>(5, "GLDocument::GLDocument"));
}

// The element manager reads the element table once per process, when it is
// made: the start-up tasks run in a child process, where no earlier test
// has made it.
TEST(DocumentConstruction, TheStartUpTasksLoadTheReferenceDataInTheWorkingDirectory) {
    testsupport::InChildProcess([] {
        testsupport::WorkingDirectoryScope scope;
        const std::vector<std::string> files = {"Elements.ykd", "BodyAreas.ykd", "TumorStages.ykd",
                                                "Hierarchies.ykd", "DiagnosticInformation.ykd"};
        // The files must be in place before the task bodies run, since that is when they are read;
        // posting the tasks loads nothing.
        for (const std::string& name : files)
            referencefiles::PlaceFile(scope, name, referencefiles::PhantomFile(name));
        PostBackgroundTask("Marker", [] {});
        const auto document = std::make_shared<GLDocument>();
        while (BackgroundTaskQueue().Take().name != "Marker") {
        }
        testsupport::LogCapture log;
        // Runs the loaders on this thread in the order they were posted, so their results and log
        // messages are complete when the checks begin.
        for (int i = 0; i < 5; ++i) BackgroundTaskQueue().Take().body();
        for (const std::string& name : files)
            EXPECT_TRUE(log.HasMessage("Finished " + WorkingDirectory + "\\Viewer\\Data\\" + name)) << name;
        // A finished message tells only that a loader reached its end; these two checks look at
        // data the loaders left behind.
        EXPECT_GT(BodyAreaDefinitionCount(), 0u);
        EXPECT_NE(GetHierarchyRoot(), nullptr);
    });
}

TEST(CaptureProbe, WithoutACardLogsNoDeviceAndThePollThreadEnds) {
    // The card's start loads its no-signal picture: the probe runs with the
    // render context current.
    static_cast<void>(testsupport::TestWindow());
    testsupport::WorkingDirectoryScope scope;
    const auto document = std::make_shared<GLDocument>();
    // Opened after construction, so the capture holds the probe's messages and none of the
    // constructor's.
    testsupport::LogCapture log;
    document->ProbeCaptureDevices();
    // "Using RGB-Pro" is among the wanted messages but not the expected ones, which makes its
    // absence part of the check.
    EXPECT_EQ(Only(log.Messages(), {"Testing CaptureRGB", "Using RGB-Pro", "No Capture Devices found"}),
              (std::vector<std::string>{"Testing CaptureRGB", "No Capture Devices found"}));
    EXPECT_TRUE(log.HasMessage("Unable to dynamically load RGB DLL"));
    EXPECT_FALSE(ActiveCaptureDevice.Get());
    // The thread ends by itself some time after the probe returns, hence the wait instead of an
    // immediate check.
    EXPECT_TRUE(WaitUntil([&] { return !document->IsCapturePolling(); }));
}

TEST(CaptureProbe, ACardThatStartsIsUsedAndPolledUntilTheDocumentGoes) {
    testsupport::WorkingDirectoryScope scope;
    const TestCard card;
    // Not const, unlike in the other tests, because the document is released in the middle of this
    // one.
    auto document = std::make_shared<GLDocument>();
    testsupport::LogCapture log;
    document->ProbeCaptureDevices();
    EXPECT_EQ(Only(log.Messages(), {"Testing CaptureRGB", "Using RGB-Pro", "No Capture Devices found"}),
              (std::vector<std::string>{"Testing CaptureRGB", "Using RGB-Pro"}));
    // This extra reference keeps the source alive past the document, so the test can watch whether
    // anything still polls it.
    const std::shared_ptr<CaptureBase> device = ActiveCaptureDevice.Get();
    ASSERT_TRUE(device);
    EXPECT_EQ(device->GetKind(), CaptureBase::KindCaptureCard);
    // Several polls are awaited to show that the thread loops; a single poll could have come from
    // the start alone.
    EXPECT_TRUE(WaitUntil([&] { return card.record->polls >= 3; }));
    EXPECT_TRUE(document->IsCapturePolling());

    document.reset();
    EXPECT_FALSE(ActiveCaptureDevice.Get());
    // A count of one shows that the document, the slot and the poll thread have all let go of the
    // source.
    EXPECT_EQ(device.use_count(), 1) << "only the test still holds the source";
    EXPECT_FALSE(card.record->destroyed);
    // Read after reset() has returned, when the thread must already have stopped. A thread still
    // running would raise the count during the pause.
    const int polls = card.record->polls;
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(card.record->polls, polls) << "polled after the document went";
}

TEST(CaptureProbe, ASecondProbeEndsTheFirstPollThreadAndReplacesTheSource) {
    testsupport::WorkingDirectoryScope scope;
    const TestCard card;
    const auto document = std::make_shared<GLDocument>();
    document->ProbeCaptureDevices();
    // A weak pointer does not keep the source alive, so expired() can report its deletion. A
    // shared one would itself prevent what is being tested.
    const std::weak_ptr<CaptureBase> first = ActiveCaptureDevice.Get();
    EXPECT_TRUE(WaitUntil([&] { return card.record->polls >= 1; }));
    document->ProbeCaptureDevices();
    EXPECT_TRUE(first.expired()) << "the first source is deleted by the second probe";
    ASSERT_TRUE(ActiveCaptureDevice.Get());
    EXPECT_EQ(card.record->pollsAfterDestruction, 0);
}

TEST(CaptureProbe, TheSourceIsDeletedOnlyAfterItsLastPoll) {
    testsupport::WorkingDirectoryScope scope;
    const TestCard card;
    {
        // Here the test holds no reference to the source, so leaving the block ends its life
        // together with the document's.
        const auto document = std::make_shared<GLDocument>();
        document->ProbeCaptureDevices();
        EXPECT_TRUE(WaitUntil([&] { return card.record->polls >= 2; }));
    }
    EXPECT_TRUE(card.record->destroyed);
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(card.record->pollsAfterDestruction, 0);
    // The destructor noted the count at that moment. If it noted 7 and the count is still 7 after
    // the pause, no poll came later.
    EXPECT_EQ(card.record->polls, card.record->pollsAtDestruction);
}

TEST(DocumentDestruction, ADocumentMadeAndDestroyedInALoopLeavesNoThreadRunning) {
    testsupport::WorkingDirectoryScope scope;
    const TestCard card;
    // ThreadSanitizer starts a thread of its own with the process's first
    // thread: let it be there before counting.
    std::thread([] {}).join();
    const std::size_t before = ThreadCount();
    // Repetition makes a leak plain: one thread left behind per document would end 20 above the
    // starting count.
    for (int round = 0; round < 20; ++round) {
        const auto document = std::make_shared<GLDocument>();
        document->ProbeCaptureDevices();
    }
    // The system may take a moment to drop a finished thread from the count, so the check waits.
    // Fewer threads than before is also accepted, as unrelated ones may end meanwhile.
    EXPECT_TRUE(WaitUntil([&] { return ThreadCount() <= before; })) << ThreadCount() << " threads, " << before
                                                                     << " before";
    EXPECT_FALSE(ActiveCaptureDevice.Get());
}

}  // namespace
