/*
 * Floods one store server with twenty storescu runs at once and checks that nothing is lost, mixed
 * up or cut short. Sixteen runs send a series with UIDs of its own, and four send the same fixture
 * series. Before sending, each source file is indexed by its SOP Instance UID, so a landed file
 * can be matched to its source whatever name it was given. The received paths are then filed into
 * a directory tree, whose series and images are counted.
 */
#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <thread>
#include <vector>

#include "foundation/paths/NativePath.h"
#include "import/server/ReceivedFileFiling.h"
#include "import/support/StoreServerFixture.h"

namespace {

using namespace importtest;
namespace fs = std::filesystem;

constexpr int OwnSeriesSenders = 16;
constexpr int SharedSeriesSenders = 4;

// Empty when the data set has no such UID.
std::string SopInstance(DcmFileFormat& file) {
    OFString value;
    file.getDataset()->findAndGetOFString(DCM_SOPInstanceUID, value);
    return value.c_str();
}

// Copies of the small fixture series with series and instance UIDs of their own.
fs::path MakeSeries(const ScratchFolder& folder, int index) {
    const fs::path target = folder.Native("series" + std::to_string(index));
    fs::copy(FixtureRoot() / "ct-second", target);
    const std::string uid = "1.2.826.0.1.3680043.10.1447.77." + std::to_string(index);
    int image = 0;
    // Without -nb, dcmodify would leave backup files in the folder, to be counted and sent as
    // well. Series 3 gets a UID ending in .77.3 and its second image one ending in .77.3.2, so no
    // two copies share an instance. The check is an EXPECT because an ASSERT cannot be used in a
    // function that returns a value.
    for (const auto& entry : fs::directory_iterator(target))
        EXPECT_EQ(RunCommand("dcmodify -nb -m '(0020,000E)=" + uid + "' -m '(0008,0018)=" + uid + "." +
                             std::to_string(++image) + "' " + entry.path().string()),
                  0);
    return target;
}

TEST(Flood, ParallelSendersAllLandWholeAndTheTreeListsThem) {
    RunningServer server("flood", {LoopbackSetting("flood", FreePort())});
    std::vector<fs::path> folders;
    for (int index = 0; index < OwnSeriesSenders; ++index) folders.push_back(MakeSeries(server.Folder(), index));
    for (int index = 0; index < SharedSeriesSenders; ++index) folders.push_back(FixtureRoot() / "ct");

    std::map<std::string, fs::path> sources;
    std::size_t expected = 0;
    for (const fs::path& folder : folders)
        for (const auto& entry : fs::directory_iterator(folder)) {
            DcmFileFormat file;
            ASSERT_TRUE(file.loadFile(entry.path().c_str()).good());
            // The shared folder comes round four times but leaves one entry per UID, while the
            // expected count grows each time.
            sources[SopInstance(file)] = entry.path();
            ++expected;
        }

    std::vector<std::thread> senders;
    // Sized before any thread starts: each sender writes only its own element, so no lock is
    // needed. A result still at -1 fails the check below.
    std::vector<int> results(folders.size(), -1);
    for (std::size_t index = 0; index < folders.size(); ++index)
        senders.emplace_back([&, index] {
            results[index] = RunCommand("storescu -aec TESTSCP +sd 127.0.0.1 " + std::to_string(server.Port()) +
                                        " " + folders[index].string(), 120);
        });
    // All senders must be joined before the results and the server's files are read.
    for (std::thread& sender : senders) sender.join();
    for (const int result : results) EXPECT_EQ(result, 0);

    const std::vector<std::string> names = FileNames(server.Scratch());
    EXPECT_EQ(names.size(), expected);
    EXPECT_EQ(server.Received().size(), expected);
    for (const std::string& name : names) {
        EXPECT_EQ(name.rfind(".reception-", 0), std::string::npos) << name;
        DcmFileFormat landed;
        ASSERT_TRUE(landed.loadFile((server.Scratch() / name).c_str()).good()) << name;
        // Repeats of a shared instance all find the same source here.
        const auto source = sources.find(SopInstance(landed));
        ASSERT_NE(source, sources.end()) << name;
        DcmFileFormat sent;
        ASSERT_TRUE(sent.loadFile(source->second.c_str()).good());
        EXPECT_EQ(landed.getDataset()->compare(*sent.getDataset()), 0) << name;
    }

    DicomDirectory::Pointer store = NewDirectory();
    for (const String& path : server.Received()) FileReceivedFile(*store, path);
    std::size_t series = 0;
    std::size_t images = 0;
    for (const auto& patient : store->GetPatients())
        for (const auto& study : patient->GetStudies())
            for (const auto& one : study->GetSeries()) {
                ++series;
                images += one->GetImageCount();
            }
    // Sixteen series of their own plus the shared one make 17, since its four sendings carry one
    // series UID.
    EXPECT_EQ(series, static_cast<std::size_t>(OwnSeriesSenders + 1));
    // Repeated instances count as images each time they were sent.
    EXPECT_EQ(images, expected);
    EXPECT_EQ(Echo(server.Port()), 0);
}

}  // namespace
