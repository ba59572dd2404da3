// The set's upload pass: volumes uploaded in list order, the first failure
// logged and told to the user in the program's own box (never a system box,
// which would stop every frame until answered), the rest of the pass
// skipped, and a failure that persists reported once, not at every frame's
// retry; what uploaded in an earlier pass is neither logged nor announced
// again. A replaced volume that a view still holds keeps its textures while
// the same series, imported again, uploads beside it.
#include <gtest/gtest.h>

#include <GL/glew.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "foundation/threads/RenderTaskQueue.h"
#include "gui/forms/MessageBoxForm.h"
#include "platform/dialogs/MessageBox.h"
#include "support/LogCapture.h"
#include "support/Waiting.h"
#include "support/Watchdog.h"
#include "volume/set/VolumeTexture.h"
#include "volume/support/GpuVolumes.h"
#include "volume/support/SetVolumes.h"

namespace {

// A small real volume whose upload can be made to fail and counts its tries.
// Its textures get storage but no voxels: the set's pass is under test, not
// the volume's own steps (the ITK threshold among them, whose thread pool
// the ThreadSanitizer build cannot see into).
class TriedVolume : public BasicVolumeTexture {
public:
    explicit TriedVolume(const String& name) : BasicVolumeTexture(String()) {
        this->name = name;
        dimensions = glm::ivec3(4, 4, 2);
        spacing = glm::dvec3(1.0);
        internalFormat = GL_R32F;
    }
    bool CreateGLTextures() override {
        ++tries;
        return failing ? false : BasicVolumeTexture::CreateGLTextures();
    }
    std::atomic<bool> failing{false};
    std::atomic<int> tries{0};
};

std::shared_ptr<TriedVolume> Tried() { return std::make_shared<TriedVolume>(testvolumes::UniqueName("Upload")); }

int Count(const testsupport::LogCapture& log, const std::string& message) {
    const auto messages = log.Messages();
    return int(std::count(messages.begin(), messages.end(), message));
}

// The failure's box: how often it was shown since the capture began.
int Boxes(const testsupport::LogCapture& log) { return Count(log, "CAPTION = OpenGL Error"); }

// With the program's message box in place, and the system boxes counted.
class VolumeSetUpload : public setvolumes::DrainedQueue {
protected:
    void SetUp() override {
        DrainedQueue::SetUp();
        box = std::make_shared<MessageBoxForm>();
        savedBox_ = TheMessageBoxForm;
        TheMessageBoxForm = box;
        systemBoxes_ = platform::SystemMessageBoxCount();
    }
    void TearDown() override {
        EXPECT_EQ(platform::SystemMessageBoxCount(), systemBoxes_) << "no system box stops the frames";
        TheMessageBoxForm = savedBox_;
        DrainedQueue::TearDown();
    }
    std::shared_ptr<MessageBoxForm> box;

private:
    std::shared_ptr<MessageBoxForm> savedBox_;
    int systemBoxes_ = 0;
};

TEST_F(VolumeSetUpload, FailureOfTheSecondOfThreeStopsThePassWithOneBox) {
    auto set = std::make_shared<VolumeTexture>();
    const auto a = Tried(), b = Tried(), c = Tried();
    b->failing = true;
    for (const auto& volume : {a, b, c}) set->AddVolume(volume);
    RenderTaskQueue::RunAll();
    testsupport::LogCapture log;

    set->UploadAll();

    EXPECT_TRUE(log.HasMessage("Uploaded " + a->name + " Sucessfullly"));
    EXPECT_TRUE(log.HasMessage("Failed to Upload " + b->name));
    EXPECT_EQ(Count(log, "Uploaded " + c->name + " Sucessfullly"), 0);
    EXPECT_EQ(c->tries, 0) << "the volumes after a failure wait for the next pass";
    EXPECT_NE(a->GetTextureId(), 0u);
    EXPECT_EQ(a->GetParent(), set);
    EXPECT_FALSE(set->IsAllUploaded());
    EXPECT_EQ(Boxes(log), 1);
    ASSERT_TRUE(box->IsShown()) << "told without waiting for an answer";
    EXPECT_EQ(box->GetTitle(), "OpenGL Error");
    EXPECT_EQ(box->GetMessage(), "Unable to upload to OpenGL, please quit and try again.");
    EXPECT_EQ(box->GetVisibleButtons(), MessageBoxForm::ButtonOK);
    EXPECT_EQ(set->GetCount(), 3u) << "the set keeps its volumes";
    EXPECT_EQ(setvolumes::Waiting(), std::vector<std::string>{"VolumeTexture::TexturesModified"});
}

TEST_F(VolumeSetUpload, PersistingFailureIsReportedOnceWhileEveryPassRetries) {
    auto set = std::make_shared<VolumeTexture>();
    const auto a = Tried(), b = Tried(), c = Tried();
    b->failing = true;
    for (const auto& volume : {a, b, c}) set->AddVolume(volume);
    set->UploadAll();
    testsupport::LogCapture log;

    set->UploadAll();
    set->UploadAll();

    EXPECT_EQ(Boxes(log), 0) << "no box at each frame's retry";
    EXPECT_EQ(Count(log, "Failed to Upload " + b->name), 0);
    EXPECT_EQ(b->tries, 3) << "the retry stays";
    EXPECT_EQ(c->tries, 0);

    b->failing = false;
    set->UploadAll();
    EXPECT_TRUE(set->IsAllUploaded());
    EXPECT_TRUE(log.HasMessage("Uploaded " + b->name + " Sucessfullly"));
    EXPECT_TRUE(log.HasMessage("Uploaded " + c->name + " Sucessfullly"));
    EXPECT_EQ(Boxes(log), 0);
}

TEST_F(VolumeSetUpload, FailureIsReportedAgainAfterItUploadedOrLeftTheSet) {
    auto set = std::make_shared<VolumeTexture>();
    const auto a = Tried();
    a->failing = true;
    set->AddVolume(a);
    testsupport::LogCapture log;
    set->UploadAll();
    EXPECT_EQ(Boxes(log), 1);

    // Leaves the set and comes back: a new failure to tell.
    set->RemoveVolume(a);
    set->AddVolume(a);
    set->UploadAll();
    EXPECT_EQ(Boxes(log), 2);

    // Uploads once, then fails again.
    a->failing = false;
    set->UploadAll();
    a->failing = true;
    set->UploadAll();
    EXPECT_EQ(Boxes(log), 3);
    EXPECT_EQ(Count(log, "Failed to Upload " + a->name), 3);

    set->Clear(false);
    set->AddVolume(a);
    set->UploadAll();
    EXPECT_EQ(Boxes(log), 4);
}

// Frames retry the pass while a later volume keeps failing: the volume that
// uploaded before is logged once, and the modified task (which makes the
// scene read its alignment document) is posted only by the frame in which
// something uploaded.
TEST_F(VolumeSetUpload, RetriesLogEachVolumeOnceAndPostOnlyWhenSomethingUploaded) {
    auto set = std::make_shared<VolumeTexture>();
    const auto a = Tried(), b = Tried(), c = Tried();
    b->failing = true;
    for (const auto& volume : {a, b, c}) set->AddVolume(volume);
    RenderTaskQueue::RunAll();
    testsupport::LogCapture log;
    std::vector<std::vector<std::string>> posted;
    const auto frame = [&] {
        set->Update();
        posted.push_back(setvolumes::Waiting());
        RenderTaskQueue::RunAll();
    };

    constexpr int Frames = 5;
    for (int i = 0; i < Frames; ++i) frame();
    EXPECT_EQ(b->tries, Frames) << "every frame retries";
    EXPECT_EQ(Count(log, "Uploaded " + a->name + " Sucessfullly"), 1);
    EXPECT_EQ(Count(log, "Failed to Upload " + b->name), 1);
    const std::vector<std::string> modified{"VolumeTexture::TexturesModified"};
    EXPECT_EQ(posted[0], modified) << "the first frame uploaded a";
    for (int i = 1; i < Frames; ++i) EXPECT_EQ(posted[std::size_t(i)], std::vector<std::string>{}) << "frame " << i;

    b->failing = false;
    frame();
    frame();
    EXPECT_TRUE(set->IsAllUploaded());
    for (const auto& volume : {a, b, c}) EXPECT_EQ(Count(log, "Uploaded " + volume->name + " Sucessfullly"), 1);
    EXPECT_EQ(posted[Frames], modified) << "b and c uploaded: one task";
    EXPECT_EQ(posted[Frames + 1], std::vector<std::string>{}) << "nothing left to upload";
}

TEST_F(VolumeSetUpload, PassOverUploadedVolumesHandsThemOverAgainButPostsNothing) {
    auto set = std::make_shared<VolumeTexture>();
    const auto a = Tried();
    set->AddVolume(a);
    RenderTaskQueue::RunAll();
    set->UploadAll();
    EXPECT_TRUE(set->IsAllUploaded());
    EXPECT_EQ(setvolumes::Waiting(), std::vector<std::string>{"VolumeTexture::TexturesModified"});
    RenderTaskQueue::RunAll();
    testsupport::LogCapture log;
    set->UploadAll();
    EXPECT_EQ(a->tries, 2) << "every pass hands every volume over again";
    EXPECT_EQ(setvolumes::Waiting(), std::vector<std::string>{});
    EXPECT_EQ(Count(log, "Uploaded " + a->name + " Sucessfullly"), 0);
    set->AddVolume(Tried());
    EXPECT_FALSE(set->IsAllUploaded());
}

// A volume whose upload waits until another thread drains the render queue
// (and so holds the queue's lock), then lets that drain's task go on.
class UploadWhileDraining : public TriedVolume {
public:
    using TriedVolume::TriedVolume;
    bool CreateGLTextures() override {
        testsupport::WaitUntil([this] { return draining.load(); });
        uploading = true;
        return TriedVolume::CreateGLTextures();
    }
    std::atomic<bool> draining{false};
    std::atomic<bool> uploading{false};
};

// The drain holds the queue's lock while its tasks run, and a task may take
// the upload lock: the frame's upload pass must not post while it holds
// that lock, or each thread waits for the other's lock.
TEST_F(VolumeSetUpload, TheFramePostsItsTaskAfterLettingTheUploadLockGo) {
    const testsupport::Watchdog watchdog(std::chrono::seconds(60));
    auto set = std::make_shared<VolumeTexture>();
    const auto volume = std::make_shared<UploadWhileDraining>(testvolumes::UniqueName("Upload"));
    set->AddVolume(volume);
    RenderTaskQueue::RunAll();

    std::atomic<bool> taskTookTheUploadLock{false};
    RenderTaskQueue::Post(
        [&] {
            volume->draining = true;
            testsupport::WaitUntil([&] { return volume->uploading.load(); });
            // The frame holds the upload lock now; its pass is about to end.
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            const std::lock_guard<std::recursive_mutex> upload(VolumeTexture::UploadLock());
            taskTookTheUploadLock = true;
        },
        "Drain waiting for the upload lock");
    std::thread drain([] { RenderTaskQueue::RunAll(); });
    set->Update();
    drain.join();
    EXPECT_TRUE(taskTookTheUploadLock);
    EXPECT_TRUE(set->IsAllUploaded());
    EXPECT_EQ(setvolumes::Waiting(), std::vector<std::string>{"VolumeTexture::TexturesModified"});
}

// "Replace All Images" after the 3D view: the view still holds the old
// volume when the new one, named after the same series, uploads in the next
// frame. Both upload, each with its own textures.
TEST_F(VolumeSetUpload, AReplacedVolumeStillHeldElsewhereLeavesItsNameToTheNewOne) {
    auto set = std::make_shared<VolumeTexture>();
    const String name = testvolumes::UniqueName("Replaced");
    auto old = std::make_shared<TriedVolume>(name);
    set->AddVolume(old);
    set->Update();
    ASSERT_TRUE(set->IsAllUploaded());
    const std::shared_ptr<TriedVolume> heldByTheView = old;
    old.reset();

    set->Clear(false);
    const auto replacement = std::make_shared<TriedVolume>(name);
    set->AddVolume(replacement);
    testsupport::LogCapture log;
    set->Update();

    EXPECT_TRUE(set->IsAllUploaded());
    EXPECT_TRUE(log.HasMessage("Uploaded " + name + " Sucessfullly"));
    EXPECT_EQ(Count(log, "Failed to Upload " + name), 0);
    EXPECT_EQ(Boxes(log), 0);
    EXPECT_FALSE(box->IsShown());
    EXPECT_NE(replacement->GetTextureId(), 0u);
    EXPECT_NE(replacement->GetTextureId(), heldByTheView->GetTextureId());
    EXPECT_NE(heldByTheView->GetTextureId(), 0u) << "the held volume keeps its textures";
}

}  // namespace
