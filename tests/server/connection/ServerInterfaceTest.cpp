// The relay-server interface without servers: made, asked and deleted as
// start-up, the timers and the shutdown do; and an interface installed in
// its place, which receives the page requests with their mailbox.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "server/queue/PageMailbox.h"
#include "server/connection/ServerInterface.h"

namespace {

// One GetText call as the recording interface saw it. The shared pointer keeps the mailbox alive
// and lets a test compare it with the box it passed in.
struct PageRequest {
    std::int32_t uid;
    std::shared_ptr<PageMailbox> destination;
};

// Keeps every page request it is asked; the record outlives the interface.
class RecordingInterface : public ServerInterface {
public:
    RecordingInterface(std::int32_t servers, std::shared_ptr<std::vector<PageRequest>> requests,
                       std::shared_ptr<bool> deleted)
        : requests_(std::move(requests)), deleted_(std::move(deleted)) {
        // The base class owns this member, so it is assigned here and not in the initializer list.
        // Installing an interface made with 3 servers returns 3, and ServerCount then reports 3.
        count = servers;
    }
    // The flag is shared with the test, which can still read it once this object is gone.
    ~RecordingInterface() override { *deleted_ = true; }

    // Unlike the page requests, these two lists live inside the object, so they must be read
    // before the interface is deleted.
    std::vector<String> uploads;
    std::vector<String> downloads;

protected:
    bool UploadFile(const String& path) override {
        uploads.push_back(path);
        return true;
    }
    bool DownloadFile(const String& path) override {
        downloads.push_back(path);
        // Uploads answer true and downloads false, so a caller that mixed up the two calls or
        // returned a fixed answer would show.
        return false;
    }
    bool RequestText(std::int32_t uid, std::shared_ptr<PageMailbox> destination) override {
        requests_->push_back({uid, std::move(destination)});
        return true;
    }

private:
    std::shared_ptr<std::vector<PageRequest>> requests_;
    std::shared_ptr<bool> deleted_;
};

}  // namespace

TEST(ServerInterface, WithoutServersEveryRequestReportsNoSuccess) {
    EXPECT_FALSE(HasServerInterface());
    EXPECT_FALSE(ServerInterface::Connect()) << "no interface yet";
    const auto box = std::make_shared<PageMailbox>();
    EXPECT_FALSE(ServerInterface::GetText(17, box)) << "no interface yet";
    EXPECT_FALSE(ServerInterface::SaveFiles("drawing.draw")) << "no interface yet";
    EXPECT_FALSE(ServerInterface::GetFile("drawing.draw")) << "no interface yet";
    EXPECT_EQ(CreateServerInterface(), 0);
    EXPECT_TRUE(HasServerInterface());
    EXPECT_EQ(ServerInterface::ServerCount(), 0);
    EXPECT_FALSE(ServerInterface::Connect());
    EXPECT_FALSE(ServerInterface::KeepAlive());
    EXPECT_FALSE(ServerInterface::GetText(17, box));
    EXPECT_FALSE(ServerInterface::IsConnected());
    EXPECT_FALSE(ServerInterface::SaveFiles("drawing.draw"));
    EXPECT_FALSE(ServerInterface::GetFile("drawing.draw"));
    EXPECT_EQ(box->Take(), "");
    // Only the test's own pointer is left, although the box was passed to GetText twice: once
    // before an interface existed and once after.
    EXPECT_EQ(box.use_count(), 1) << "the stand-in keeps no mailbox";
    DeleteServerInterface();
    EXPECT_FALSE(HasServerInterface());
    // Deleting with nothing installed must be harmless, and the count afterwards reads 0 without
    // an interface to ask.
    DeleteServerInterface();
    EXPECT_EQ(ServerInterface::ServerCount(), 0);
}

TEST(ServerInterface, AnInstalledInterfaceReceivesEachPageRequestWithItsMailbox) {
    const auto requests = std::make_shared<std::vector<PageRequest>>();
    const auto deleted = std::make_shared<bool>(false);
    EXPECT_EQ(InstallServerInterface(std::make_unique<RecordingInterface>(3, requests, deleted)), 3);
    EXPECT_EQ(ServerInterface::ServerCount(), 3);
    const auto box = std::make_shared<PageMailbox>();
    EXPECT_TRUE(ServerInterface::GetText(42, box));
    ASSERT_EQ(requests->size(), 1u);
    EXPECT_EQ(requests->front().uid, 42);
    // Shared pointers compare by address, so an equal copy of the mailbox would not pass.
    EXPECT_EQ(requests->front().destination, box) << "the client writes into the caller's own box";

    // The stand-in replaces it, and the replaced interface is deleted.
    EXPECT_EQ(CreateServerInterface(), 0);
    EXPECT_TRUE(*deleted);
    EXPECT_FALSE(ServerInterface::GetText(43, box));
    // Still the single request for 42: the one for 43 went to the new interface and did not reach
    // the old record.
    EXPECT_EQ(requests->size(), 1u);
    DeleteServerInterface();
}

TEST(ServerInterface, AnInstalledInterfaceTransfersEachFileAndReportsItsOwnAnswer) {
    const auto requests = std::make_shared<std::vector<PageRequest>>();
    const auto deleted = std::make_shared<bool>(false);
    auto made = std::make_unique<RecordingInterface>(2, requests, deleted);
    // The raw pointer is taken before ownership moves away. It stays valid only until
    // DeleteServerInterface, so the lists are checked before that call.
    RecordingInterface* const relay = made.get();
    InstallServerInterface(std::move(made));
    EXPECT_TRUE(ServerInterface::SaveFiles("C:\\work\\a.draw"));
    EXPECT_FALSE(ServerInterface::GetFile("C:\\work\\b.draw")) << "no server sent the file";
    EXPECT_EQ(relay->uploads, std::vector<String>{"C:\\work\\a.draw"});
    EXPECT_EQ(relay->downloads, std::vector<String>{"C:\\work\\b.draw"});
    DeleteServerInterface();
    EXPECT_TRUE(*deleted);
}
