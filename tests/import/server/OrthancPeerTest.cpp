// Orthanc as a sender: a study uploaded through its REST API and sent to the
// server as a modality lands like storescu's, one digest-named file per
// object with the sent elements, and the store tree files every one.
#include <gtest/gtest.h>

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmdata/dcmetinf.h>

#include <set>
#include <string>
#include <vector>

#include "foundation/paths/NativePath.h"
#include "import/server/ReceivedFileFiling.h"
#include "import/support/StoreServerFixture.h"

namespace {

using namespace importtest;

TEST(OrthancPeer, SendsAStudyThatLandsAndIsFiled) {
    RunningServer server("orthanc", {LoopbackSetting("orthanc", FreePort())});
    const std::vector<String> files = FixtureFiles("ct");
    // The script takes a working folder, two free ports, the called title and the server's port,
    // then the files to send. The tools folder macro has to be a string literal, as it is joined
    // to its neighbours at compile time.
    std::string command = "/usr/bin/python3 " VELKORA_TEST_TOOLS_DIR "/orthanc_peer.py " +
                          server.Folder().Native("").string() + " " + std::to_string(FreePort()) + " " +
                          std::to_string(FreePort()) + " TESTSCP " + std::to_string(server.Port());
    for (const String& file : files) command += " " + std::string(file.c_str());
    // Nothing below makes sense after a failed send, so the test ends here unless the script exits
    // with 0.
    ASSERT_EQ(RunCommand(command, 120), 0);

    const std::vector<std::string> names = FileNames(server.Scratch());
    ASSERT_EQ(names.size(), files.size());
    for (const std::string& name : names) EXPECT_TRUE(IsDigestName(name)) << name;
    // Digest names say nothing about the source file, so landed objects are matched by the
    // instance UID inside them, whatever order they came in.
    std::set<std::string> sent;
    for (const String& file : files) {
        DcmFileFormat source;
        ASSERT_TRUE(source.loadFile(file.c_str()).good());
        sent.insert(SopInstance(source));
    }
    const std::vector<String> received = server.Received();
    ASSERT_EQ(received.size(), files.size());
    for (const String& path : received) {
        DcmFileFormat landed;
        ASSERT_TRUE(landed.loadFile(ToNativePath(path).c_str()).good()) << path;
        EXPECT_EQ(sent.count(SopInstance(landed)), 1u) << path;
        // The file meta header is not part of the data set a sender transmits, so this title shows
        // that the server recorded who called.
        OFString caller;
        landed.getMetaInfo()->findAndGetOFString(DCM_SourceApplicationEntityTitle, caller);
        EXPECT_EQ(caller, "ORTHANCPEER");
    }

    // All files go into one store, so that they can gather into a single series whose image count
    // shows whether any was lost.
    DicomDirectory::Pointer store = NewDirectory();
    for (const String& path : received) EXPECT_TRUE(FileReceivedFile(*store, path)) << path;
    const ImportDicomSeries::Pointer series = OnlySeries(*store);
    ASSERT_TRUE(series);
    EXPECT_EQ(series->GetImageCount(), files.size());
}

}  // namespace
