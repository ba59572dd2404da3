/*
 * Runs store servers on loopback ports and sends to them with DCMTK's command-line tools or with
 * TestStoreUser, then checks the reply, the scratch folder, the received paths and the log. A
 * RunningServer takes its setting records and, where a test needs files in place beforehand, a
 * callback that fills its folder. Received files keep the sender's encoding and get digest names,
 * and can then be filed into a directory of series. The remaining tests cover clean-up: what a
 * start or a destruction removes, and what it has to leave alone.
 */
#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmdata/dcmetinf.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <utility>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "foundation/paths/NativePath.h"
#include "import/server/ReceivedFileFiling.h"
#include "import/server/ReceivedFileWriter.h"
#include "import/support/StoreServerFixture.h"
#include "import/support/TestStoreUser.h"
#include "support/EndedProcess.h"
#include "support/LogCapture.h"

namespace {

using namespace importtest;
namespace fs = std::filesystem;

// Copies of fixture slices, one per transfer syntax a sender may use.
std::vector<fs::path> OneFilePerTransferSyntax(const fs::path& folder) {
    fs::create_directories(folder);
    const auto slice = [](const std::string& series, int index) {
        char name[32];
        std::snprintf(name, sizeof name, "slice%04d.dcm", index);
        return FixtureRoot() / series / name;
    };
    std::vector<fs::path> files;
    // A failed conversion is recorded and the target is still listed, so the caller also fails
    // later when it tries to load that file.
    const auto add = [&](const fs::path& source, const std::string& name, const std::string& conversion) {
        const fs::path target = folder / name;
        if (conversion.empty())
            fs::copy_file(source, target);
        else
            EXPECT_EQ(RunCommand("dcmconv " + conversion + " " + source.string() + " " + target.string()), 0);
        files.push_back(target);
    };
    // The two files come from different slices because the caller pairs sent and received files by
    // SOP Instance UID; two encodings of one slice could not be told apart.
    add(slice("ct", 0), "explicit-little.dcm", "");
    add(slice("ct", 1), "explicit-big.dcm", "+tb");
    return files;
}

TEST(StoreServer, EchoIsAnsweredWithSuccess) {
    testsupport::LogCapture log;
    RunningServer server("echo", {LoopbackSetting("echo", FreePort())});
    ASSERT_TRUE(server.Server().IsServing());
    EXPECT_EQ(Echo(server.Port()), 0);
    const std::string alias = server.Server().GetAlias();
    EXPECT_TRUE(log.HasMessage("Using Instance: Global\\" + alias + "_" + std::to_string(server.Port()) + "_TESTSCP"));
    // The client can be done before the server has logged the release, so the message is waited
    // for.
    EXPECT_TRUE(WaitFor([&] { return log.HasMessage("Association Release"); }));
}

TEST(StoreServer, EveryTransferSyntaxLandsUnderItsDigestNameAndIsFiled) {
    RunningServer server("syntaxes", {LoopbackSetting("syntaxes", FreePort())});
    std::vector<fs::path> sources = OneFilePerTransferSyntax(server.Folder().Native("send"));
    // +sd with +r sends the folder's files recursively, and -R proposes just the presentation
    // contexts those files need.
    ASSERT_EQ(RunCommand("storescu -aec TESTSCP +sd +r -R 127.0.0.1 " + std::to_string(server.Port()) + " " +
                         server.Folder().Native("send").string()),
              0);
    // storescu 3.6.7's --required proposes compressed files as uncompressed
    // (and then cannot convert them) and deflated or implicit ones beside the
    // explicit syntaxes the server prefers, so these go out on contexts that
    // offer only their own transfer syntax.
    EXPECT_EQ(RunCommand("dcmconv +td " + (FixtureRoot() / "ct" / "slice0002.dcm").string() + " " +
                         server.Folder().Native("deflated.dcm").string()), 0);
    EXPECT_EQ(RunCommand("dcmconv +ti " + (FixtureRoot() / "ct" / "slice0003.dcm").string() + " " +
                         server.Folder().Native("implicit.dcm").string()), 0);
    // The first value is a full path for the files converted above and a path below the fixture
    // root for the others; the second is the one transfer syntax offered for that file.
    const std::pair<std::string, const char*> compressed[] = {
        {server.Folder().Native("deflated.dcm").string(), UID_DeflatedExplicitVRLittleEndianTransferSyntax},
        {server.Folder().Native("implicit.dcm").string(), UID_LittleEndianImplicitTransferSyntax},
        {"ct-jpeg-lossless/slice0004.dcm", UID_JPEGProcess14SV1TransferSyntax},
        {"ct-jpegls/slice0005.dcm", UID_JPEGLSLosslessTransferSyntax},
        {"ct-rle/slice0006.dcm", UID_RLELosslessTransferSyntax}};
    for (const auto& [relative, syntax] : compressed) {
        const fs::path source = FixtureRoot() / relative;  // an absolute path stays as it is
        sources.push_back(source);
        DcmFileFormat file;
        ASSERT_TRUE(file.loadFile(source.c_str()).good());
        // A new association for each file: its single context leaves the server no other syntax to
        // accept.
        TestStoreUser user;
        ASSERT_TRUE(user.Connect(server.Port(), {{UID_CTImageStorage, {syntax}}}).good());
        EXPECT_EQ(user.Store(*file.getDataset(), UID_CTImageStorage, SopInstance(file).c_str()), STATUS_Success);
        EXPECT_TRUE(user.Release().good());
    }
    const std::vector<std::string> names = FileNames(server.Scratch());
    ASSERT_EQ(names.size(), sources.size());
    for (const std::string& name : names) EXPECT_TRUE(IsDigestName(name)) << name;

    std::vector<String> received = server.Received();
    ASSERT_EQ(received.size(), sources.size());
    for (const fs::path& source : sources) {
        DcmFileFormat sent;
        ASSERT_TRUE(sent.loadFile(source.c_str()).good());
        bool found = false;
        for (const String& path : received) {
            DcmFileFormat landed;
            ASSERT_TRUE(landed.loadFile(ToNativePath(path).c_str()).good()) << path;
            if (SopInstance(landed) != SopInstance(sent)) continue;
            found = true;
            // The syntax has to match as well as the content, which shows that the server stored
            // the data set as sent instead of converting it.
            EXPECT_EQ(landed.getDataset()->getOriginalXfer(), sent.getDataset()->getOriginalXfer()) << source;
            EXPECT_EQ(landed.getDataset()->compare(*sent.getDataset()), 0) << source;
            OFString caller;
            landed.getMetaInfo()->findAndGetOFString(DCM_SourceApplicationEntityTitle, caller);
            // storescu calls itself STORESCU unless told otherwise. The deflated and implicit
            // files lie beside the send folder, not in it, so like the compressed fixtures they
            // count as sent by TestStoreUser, with the title TESTSCU.
            const bool bySendingTool = source.parent_path() == server.Folder().Native("send");
            EXPECT_EQ(caller, bySendingTool ? "STORESCU" : "TESTSCU") << source;
        }
        EXPECT_TRUE(found) << source;
    }

    // The slices belong to one series, so filing the two files from storescu and the five others
    // has to give a single series of seven images.
    DicomDirectory::Pointer store = NewDirectory();
    for (const String& path : received) EXPECT_TRUE(FileReceivedFile(*store, path)) << path;
    const ImportDicomSeries::Pointer series = OnlySeries(*store);
    ASSERT_TRUE(series);
    EXPECT_EQ(series->GetImageCount(), sources.size());
}

TEST(StoreServer, SameObjectTwiceIsKeptTwiceUnderDistinctNames) {
    RunningServer server("twice", {LoopbackSetting("twice", FreePort())});
    const std::string file = (FixtureRoot() / "ct" / "slice0000.dcm").string();
    ASSERT_EQ(RunCommand("storescu -aec TESTSCP 127.0.0.1 " + std::to_string(server.Port()) + " " + file + " " + file),
              0);
    const std::vector<std::string> names = FileNames(server.Scratch());
    ASSERT_EQ(names.size(), 2u);
    EXPECT_TRUE(IsDigestName(names[0]));
    // The digest is the first 64 characters of the name. The second copy has the same digest, so
    // it gets _1 before the extension instead of replacing the first.
    EXPECT_EQ(names[1], names[0].substr(0, 64) + "_1.dcm");
    EXPECT_EQ(server.Received().size(), 2u);
}

TEST(StoreServer, StaleScratchFilesAreGoneAfterStartAndDestructionRemovesTheFolder) {
    ScratchFolder holder("stale-probe");
    RunningServer server("stale", {LoopbackSetting("stale", FreePort())});
    server.Server().Stop();
    // Written after Stop, so the first server can't be the one that clears it: the file has to be
    // gone because the second server started.
    std::ofstream(server.Scratch() / "stale.dcm") << "old";
    // A second server on the same folder (a later run) starts with an empty Scratch/0.
    SCPSettings() = {LoopbackSetting("stale-second", FreePort())};
    auto second = std::make_shared<StoreSCP>();
    second->StartServer();
    ASSERT_TRUE(WaitFor([&] { return second->IsServing(); }));
    EXPECT_TRUE(FileNames(server.Scratch()).empty());
    second->Stop();
    // Stop alone does not remove the folder. Dropping the last reference runs the destructor,
    // which does, while the parent folder stays.
    second.reset();
    EXPECT_FALSE(fs::exists(server.Scratch()));
    EXPECT_TRUE(fs::exists(server.Folder().Native("")));
}

// storescu sends an object whose SOP Instance UID is a path as it is: the
// response is a failure status, and nothing is kept anywhere.
TEST(StoreServer, StorescuWithAnInstanceUidThatIsAPathGetsAFailureAndNothingIsStored) {
    testsupport::LogCapture log;
    RunningServer server("uid-path", {LoopbackSetting("uid-path", FreePort())});
    ASSERT_TRUE(server.Server().IsServing());
    DcmFileFormat file;
    ASSERT_TRUE(file.loadFile((FixtureRoot() / "ct" / "slice0000.dcm").c_str()).good());
    // The UID is set in both the data set and the meta header, so that the file agrees with itself
    // about the object it holds.
    ASSERT_TRUE(file.getDataset()->putAndInsertString(DCM_SOPInstanceUID, "../../x").good());
    ASSERT_TRUE(file.getMetaInfo()->putAndInsertString(DCM_MediaStorageSOPInstanceUID, "../../x").good());
    const fs::path sent = server.Folder().Native("send/climbing.dcm");
    fs::create_directories(sent.parent_path());
    ASSERT_TRUE(file.saveFile(sent.c_str(), EXS_LittleEndianExplicit).good());
    const std::string output = CommandOutput("timeout 60 storescu -v -aec TESTSCP 127.0.0.1 " +
                                             std::to_string(server.Port()) + " " + sent.string() + " 2>&1");
    // storescu names the status in its own way: "Unknown Status: 0x106".
    EXPECT_NE(output.find("Status: 0x106"), std::string::npos) << output;
    // The reason is logged by the server, which runs beside this test, so the log is polled
    // instead of read once.
    EXPECT_TRUE(WaitFor([&] {
        for (const std::string& message : log.Messages())
            if (message.find(" sent: its SOP Instance UID is no UID") != std::string::npos) return true;
        return false;
    })) << ::testing::PrintToString(log.Messages());
    EXPECT_TRUE(FileNames(server.Scratch()).empty());
    EXPECT_TRUE(server.Received().empty());
    // Used as a file name in Scratch/0, ../../x would climb two levels and land here. The next
    // check covers a climb of one level, to Scratch/x.
    EXPECT_FALSE(fs::exists(server.Folder().Native("x")));
    EXPECT_FALSE(fs::exists(server.Folder().Native("Scratch/x")));
}

// What a killed program was still receiving is gone once a server starts,
// from every record's folder; what a running program writes stays, and so
// do received files.
TEST(StoreServer, ReceptionTemporariesOfEndedProcessesAreGoneAfterStart) {
    const std::string ended = std::to_string(testsupport::EndedProcessId());
    const std::string running = std::to_string(getpid());
    // These cover a record's folder, the Scratch folder itself and the .inflated companion of a
    // temporary.
    const std::vector<std::string> gone = {"Scratch/3/.reception-" + ended + "-0.tmp",
                                           "Scratch/3/.reception-" + ended + "-1.tmp.inflated",
                                           "Scratch/.reception-" + ended + "-2.tmp"};
    // Each name misses one condition for removal: the first belongs to this test's own live
    // process, the second is a received file, the third has x where the process number belongs,
    // and the last lacks the leading dot.
    const std::vector<std::string> kept = {"Scratch/3/.reception-" + running + "-5.tmp", "Scratch/3/received.dcm",
                                           "Scratch/3/.reception-x-1.tmp", "Scratch/3/reception-" + ended + "-1.tmp"};
    testsupport::LogCapture log;
    // The callback has to fill the folder before the server starts, because the start is what
    // removes leftovers.
    RunningServer server("reception-leftovers", {LoopbackSetting("reception-leftovers", FreePort())}, {},
                         [&](const ScratchFolder& folder) {
                             fs::create_directories(folder.Native("Scratch/3"));
                             for (const std::vector<std::string>* names : {&gone, &kept})
                                 for (const std::string& name : *names) std::ofstream(folder.Native(name)) << "part";
                         });
    ASSERT_TRUE(server.Server().IsServing());
    for (const std::string& name : gone) {
        EXPECT_FALSE(fs::exists(server.Folder().Native(name))) << name;
        EXPECT_TRUE(log.HasMessage("Removed " + server.Folder().Native(name).string() +
                                   ", left by a process that has ended"))
            << name << ::testing::PrintToString(log.Messages());
    }
    for (const std::string& name : kept) EXPECT_TRUE(fs::exists(server.Folder().Native(name))) << name;
}

TEST(StoreServer, TheProcessOfAReceptionTemporaryIsReadFromItsName) {
    // The number counts when it stands between the prefix and a further dash: .reception-123-4.tmp
    // gives 123. With no digits, no second dash or no leading dot there is no process, and twenty
    // nines do not fit a long, so they give none instead of a wrapped number that might name a
    // real process.
    const std::pair<const char*, std::optional<long>> cases[] = {
        {".reception-123-4.tmp", 123L},   {".reception-123-4.tmp.inflated", 123L},
        {".reception--4.tmp", std::nullopt}, {".reception-123", std::nullopt},
        {"reception-123-4.tmp", std::nullopt}, {".reception-99999999999999999999-1.tmp", std::nullopt},
    };
    for (const auto& [name, process] : cases) EXPECT_EQ(ReceptionTemporaryProcess(name), process) << name;
}

// The destructor removes a server's scratch folder, but this server never started and so has none.
// The current folder is compared before and after, as a clean-up working on an unset path could
// end up there.
TEST(StoreServer, AServerThatNeverRanRemovesNothing) {
    const fs::path current = fs::current_path();
    const std::vector<std::string> before = FileNames(current);
    { StoreSCP server; }
    EXPECT_EQ(FileNames(current), before);
}

}  // namespace
