#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmdata/dcmetinf.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "foundation/paths/NativePath.h"
#include "import/server/ReceivedFileFiling.h"
#include "import/support/StoreServerFixture.h"
#include "import/support/TestStoreUser.h"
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
    const auto add = [&](const fs::path& source, const std::string& name, const std::string& conversion) {
        const fs::path target = folder / name;
        if (conversion.empty())
            fs::copy_file(source, target);
        else
            EXPECT_EQ(RunCommand("dcmconv " + conversion + " " + source.string() + " " + target.string()), 0);
        files.push_back(target);
    };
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
    EXPECT_TRUE(WaitFor([&] { return log.HasMessage("Association Release"); }));
}

TEST(StoreServer, EveryTransferSyntaxLandsUnderItsDigestNameAndIsFiled) {
    RunningServer server("syntaxes", {LoopbackSetting("syntaxes", FreePort())});
    std::vector<fs::path> sources = OneFilePerTransferSyntax(server.Folder().Native("send"));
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
            EXPECT_EQ(landed.getDataset()->getOriginalXfer(), sent.getDataset()->getOriginalXfer()) << source;
            EXPECT_EQ(landed.getDataset()->compare(*sent.getDataset()), 0) << source;
            OFString caller;
            landed.getMetaInfo()->findAndGetOFString(DCM_SourceApplicationEntityTitle, caller);
            const bool bySendingTool = source.parent_path() == server.Folder().Native("send");
            EXPECT_EQ(caller, bySendingTool ? "STORESCU" : "TESTSCU") << source;
        }
        EXPECT_TRUE(found) << source;
    }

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
    EXPECT_EQ(names[1], names[0].substr(0, 64) + "_1.dcm");
    EXPECT_EQ(server.Received().size(), 2u);
}

TEST(StoreServer, StaleScratchFilesAreGoneAfterStartAndDestructionRemovesTheFolder) {
    ScratchFolder holder("stale-probe");
    RunningServer server("stale", {LoopbackSetting("stale", FreePort())});
    server.Server().Stop();
    std::ofstream(server.Scratch() / "stale.dcm") << "old";
    // A second server on the same folder (a later run) starts with an empty Scratch/0.
    SCPSettings() = {LoopbackSetting("stale-second", FreePort())};
    auto second = std::make_shared<StoreSCP>();
    second->StartServer();
    ASSERT_TRUE(WaitFor([&] { return second->IsServing(); }));
    EXPECT_TRUE(FileNames(server.Scratch()).empty());
    second->Stop();
    second.reset();
    EXPECT_FALSE(fs::exists(server.Scratch()));
    EXPECT_TRUE(fs::exists(server.Folder().Native("")));
}

TEST(StoreServer, AServerThatNeverRanRemovesNothing) {
    const fs::path current = fs::current_path();
    const std::vector<std::string> before = FileNames(current);
    { StoreSCP server; }
    EXPECT_EQ(FileNames(current), before);
}

}  // namespace
