/*
 * Puts requests to a live store server that it has to turn down, and checks the status it returns,
 * the lines it logs and the files it leaves. The fixture starts a server for each test and sends
 * it an echo at the end, so a refusal that stopped the server fails the test too. The store tests
 * load the same CT slice and make the request and the data set disagree, damage the data set, or
 * block the folder it would be written to. Log captures are set up before the peer connects, so
 * that no line is missed.
 */
#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmdata/dcuid.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>

#include "import/support/StoreServerFixture.h"
#include "import/support/TestStoreUser.h"
#include "support/LogCapture.h"

namespace {

using namespace importtest;
namespace fs = std::filesystem;

// The instance UID slice0000.dcm has to carry: the tests send it where the request's instance
// should agree with the data set, leaving another cause for the refusal.
const char* const SliceInstance = "1.2.826.0.1.3680043.10.1447.1.1.1";

// A failed load is recorded without ending the test, since the ASSERT macros cannot be used in a
// function that returns a value.
DcmFileFormat LoadSlice() {
    DcmFileFormat file;
    EXPECT_TRUE(file.loadFile((FixtureRoot() / "ct" / "slice0000.dcm").c_str()).good());
    return file;
}

ProposedContext CtContext() { return {UID_CTImageStorage, {UID_LittleEndianExplicitTransferSyntax}}; }

class Negotiation : public ::testing::Test {
protected:
    Negotiation() : server_("negotiation", {LoopbackSetting("negotiation", FreePort())}) {}
    // The body runs before server_ is destroyed, and after the test's own peer and log capture are
    // gone.
    ~Negotiation() override { EXPECT_EQ(Echo(server_.Port()), 0) << "the server stopped answering"; }
    RunningServer server_;
};

TEST_F(Negotiation, WrongApplicationContextIsRejected) {
    testsupport::LogCapture log;
    TestStoreUser user;
    const OFCondition condition = user.Connect(server_.Port(), {CtContext()}, "1.2.3.4");
    EXPECT_EQ(condition, DUL_ASSOCIATIONREJECTED);
    // The peer can see the rejection before the server's log line is captured, hence the wait.
    EXPECT_TRUE(WaitFor([&] { return log.HasMessage("Association Rejected: Bad Application Context Name: 1.2.3.4"); }));
}

TEST_F(Negotiation, CFindOnAnAcceptedContextAbortsTheAssociation) {
    testsupport::LogCapture log;
    TestStoreUser user;
    ASSERT_TRUE(user.Connect(server_.Port(), {CtContext()}).good());
    EXPECT_TRUE(user.Find().bad());
    EXPECT_TRUE(WaitFor([&] {
        // Command 32 is 0x0020, the C-FIND request.
        return log.HasMessage("Expected C-ECHO or C-STORE request but received DIMSE command 32");
    }));
}

TEST_F(Negotiation, IdentifiersThatDisagreeWithTheDataSetGetA900AndNoFile) {
    DcmFileFormat file = LoadSlice();
    TestStoreUser user;
    ASSERT_TRUE(user.Connect(server_.Port(), {CtContext()}).good());
    // One identifier is wrong at a time: first the instance with the right class, then the class
    // with the right instance. Both stores share an association, so the first refusal must leave
    // it usable.
    EXPECT_EQ(user.Store(*file.getDataset(), UID_CTImageStorage, "1.2.3.999"), 0xA900);
    EXPECT_EQ(user.Store(*file.getDataset(), UID_MRImageStorage, SliceInstance), 0xA900);
    EXPECT_TRUE(user.Release().good());
    EXPECT_TRUE(FileNames(server_.Scratch()).empty());
    EXPECT_TRUE(server_.Received().empty());
}

TEST_F(Negotiation, UnreadableIdentifiersGetC000AndNoFile) {
    DcmFileFormat file = LoadSlice();
    // Without its class UID the data set gives the request nothing to be compared with, which is
    // answered differently from a mismatch.
    file.getDataset()->findAndDeleteElement(DCM_SOPClassUID);
    TestStoreUser user;
    ASSERT_TRUE(user.Connect(server_.Port(), {CtContext()}).good());
    EXPECT_EQ(user.Store(*file.getDataset(), UID_CTImageStorage, SliceInstance), 0xC000);
    EXPECT_TRUE(user.Release().good());
    EXPECT_TRUE(FileNames(server_.Scratch()).empty());
}

TEST_F(Negotiation, AnUnlistedTransferSyntaxAloneIsAcknowledgedWithoutContexts) {
    testsupport::LogCapture log;
    TestStoreUser user;
    ASSERT_TRUE(user.Connect(server_.Port(), {{UID_CTImageStorage, {UID_MPEG4HighProfileLevel4_1TransferSyntax}}}).good());
    // The association itself succeeds; it merely has no context to send anything on.
    EXPECT_EQ(user.AcceptedContexts(), 0);
    EXPECT_TRUE(user.Release().good());
    // The four leading blanks are part of the message, after the line's indentation.
    EXPECT_TRUE(WaitFor([&] {
        const std::string message = "    (but no valid presentation contexts)";
        for (const std::string& line : log.Lines())
            if (line.size() > message.size() && line.compare(line.size() - message.size(), message.size(), message) == 0)
                return true;
        return false;
    }));
}

TEST_F(Negotiation, AFailedWriteGetsA700NoSignalAndLeavesNothing) {
    // Root may write anywhere, so the folder itself is taken away.
    fs::remove_all(server_.Scratch());
    // The temporary stream closes at the end of this statement, so a plain file stands at the
    // folder's path before the store begins, and nothing can be created beneath it.
    std::ofstream(server_.Scratch()) << "not a folder";
    DcmFileFormat file = LoadSlice();
    TestStoreUser user;
    ASSERT_TRUE(user.Connect(server_.Port(), {CtContext()}).good());
    EXPECT_EQ(user.Store(*file.getDataset(), UID_CTImageStorage, SliceInstance), 0xA700);
    EXPECT_TRUE(user.Release().good());
    EXPECT_TRUE(server_.Received().empty());
    // The parent is listed because the blocked path is no folder; only the blocking file "0" may
    // be there, with no temporary beside it.
    const std::vector<std::string> names = FileNames(server_.Folder().Native("Scratch"));
    EXPECT_EQ(names, std::vector<std::string>{"0"});
    fs::remove(server_.Scratch());
}

}  // namespace

namespace {

// Sorted because std::set_difference needs ordered ranges and directory iteration promises no
// order.
std::vector<std::string> TreeListing(const fs::path& root) {
    std::vector<std::string> listing;
    for (const auto& entry : fs::recursive_directory_iterator(root)) listing.push_back(entry.path().string());
    std::sort(listing.begin(), listing.end());
    return listing;
}

TEST_F(Negotiation, UidsShapedLikePathsAreRefusedAndNothingLands) {
    const std::string longUid(64, '9');
    // The series UID is set to ../.. for each pair, so the last one, with a plain study and a
    // 64-digit instance, still has a path-shaped identifier.
    const std::pair<const char*, std::string> cases[] = {
        {"../../escaped", "1.2.3.4"}, {"/tmp/escaped", "../1.2.3.5"}, {"1.2.3", longUid}};
    // The test process's own folder, which holds the server's working folder.
    const fs::path outside = server_.Folder().Native("").parent_path().parent_path();
    for (const auto& [study, instance] : cases) {
        // Listed anew for each case, so that something left by one case is not blamed on the next.
        const std::vector<std::string> before = TreeListing(outside);
        DcmFileFormat file = LoadSlice();
        DcmDataset& dataset = *file.getDataset();
        dataset.putAndInsertString(DCM_StudyInstanceUID, study);
        dataset.putAndInsertString(DCM_SeriesInstanceUID, "../..");
        dataset.putAndInsertString(DCM_SOPInstanceUID, instance.c_str());
        TestStoreUser user;
        ASSERT_TRUE(user.Connect(server_.Port(), {CtContext()}).good());
        // The request names the same instance as the data set, so a mismatch between the two is
        // not what gets refused.
        EXPECT_EQ(user.Store(dataset, UID_CTImageStorage, instance.c_str()), STATUS_N_InvalidAttributeValue) << instance;
        EXPECT_TRUE(user.Release().good());
        std::vector<std::string> after = TreeListing(outside);
        std::vector<std::string> added;
        std::set_difference(after.begin(), after.end(), before.begin(), before.end(), std::back_inserter(added));
        EXPECT_TRUE(added.empty()) << instance << ": " << ::testing::PrintToString(added);
    }
}

}  // namespace
