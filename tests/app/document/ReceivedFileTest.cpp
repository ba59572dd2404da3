// The document's received-file slot: what the storage server announces is
// filed into the document's received patients, what cannot be filed is left
// where it lies, and a running server's receptions arrive through the slot.
#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmdata/dcuid.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/document/GLDocument.h"
#include "foundation/files/File.h"
#include "gui/controls/TreeState.h"
#include "import/server/SCPSettings.h"
#include "import/server/StoreSCP.h"
#include "import/tree/PatientTrees.h"
#include "app/document/ReceivedSlice.h"
#include "support/LoopbackPort.h"
#include "support/WorkingDirectoryScope.h"

namespace {

namespace fs = std::filesystem;

using documenttest::SeriesUidOf;
using documenttest::Slice;
using documenttest::SopInstanceOf;
using documenttest::WriteSlice;

// The document every thread finds through the document lock.
class LockedDocument {
public:
    // SetLockedDocument is what lets the static slot OnFileReceived reach this document, since the
    // tests pass it no document. Making one of these is therefore the precondition for anything to
    // be filed.
    LockedDocument() : document_(std::make_shared<GLDocument>()) { SetLockedDocument(document_); }
    // The destructor body runs before document_ is released, so the slot is cleared while this
    // object still holds the document.
    ~LockedDocument() { SetLockedDocument(nullptr); }
    GLDocument& operator*() const { return *document_; }
    GLDocument* operator->() const { return document_.get(); }

private:
    std::shared_ptr<GLDocument> document_;
};

// A series the tree does not know counts as zero images instead of failing, so a caller can add up
// counts over trees that never received the series.
std::size_t ImageCount(DicomDirectory& directory, const std::string& seriesUid) {
    const ImportDicomSeries::Pointer series = directory.FindSeries(String(seriesUid));
    return series ? series->GetImageCount() : 0;
}

TEST(ReceivedFile, FilesEachAnnouncedFileIntoTheReceivedPatients) {
    testsupport::WorkingDirectoryScope scope;
    const LockedDocument document;
    const fs::path folder = fs::path(std::string(WorkingDirectory)) / "received";
    // Two instances of one series for P1 and one instance for P2, which gives the two patients and
    // the image counts 2 and 1 expected below. paths keeps the same order, so paths[2] is the file
    // of slices[2].
    const Slice slices[] = {{"P1", "10", 1}, {"P1", "10", 2}, {"P2", "20", 1}};
    std::vector<fs::path> paths;
    for (const Slice& slice : slices)
        paths.push_back(WriteSlice(folder / ("slice" + SopInstanceOf(slice) + ".dcm"), slice));

    // The slot is called directly on the test's thread and the tree is read straight afterwards,
    // so filing has to be finished when the call returns.
    for (const fs::path& path : paths) GLDocument::OnFileReceived(nullptr, String(path.string()));

    DicomDirectory& received = *document->ReceivedPatients();
    EXPECT_EQ(received.GetPatientCount(), 2u);
    EXPECT_EQ(ImageCount(received, SeriesUidOf(slices[0])), 2u);
    EXPECT_EQ(ImageCount(received, SeriesUidOf(slices[2])), 1u);
    const ImportDicomSeries::Pointer series = received.FindSeries(String(SeriesUidOf(slices[2])));
    ASSERT_TRUE(series);
    EXPECT_EQ(std::string(series->GetImages().front()->GetPath()), paths[2].string());
}

TEST(ReceivedFile, LeavesFilesThatCannotBeFiledWhereTheyLie) {
    testsupport::WorkingDirectoryScope scope;
    const LockedDocument document;
    const fs::path folder = fs::path(std::string(WorkingDirectory)) / "received";
    const Slice slice{"P3", "30", 1};
    struct Case {
        const char* what;
        std::function<fs::path(const fs::path&)> write;
    };
    // Each case's function prepares the file and returns its path. The last one writes nothing and
    // only hands the path back, which stands for a file that vanished between announcement and
    // filing.
    const Case cases[] = {
        {"not DICOM",
         [](const fs::path& path) {
             // An ofstream does not create missing folders, and this first case runs before
             // anything else has made "received".
             fs::create_directories(path.parent_path());
             std::ofstream(path) << "This is not a DICOM file.\n";
             return path;
         }},
        {"no SOP Instance UID",
         [&](const fs::path& path) {
             return WriteSlice(path, slice, [](DcmDataset& dataset) { dataset.findAndDeleteElement(DCM_SOPInstanceUID); });
         }},
        {"an empty SOP Instance UID",
         [&](const fs::path& path) {
             // Here the element stays in the dataset without a value, whereas the case before
             // removes it altogether; both have to be turned away.
             return WriteSlice(path, slice, [](DcmDataset& dataset) { dataset.putAndInsertString(DCM_SOPInstanceUID, ""); });
         }},
        {"a file that is gone", [](const fs::path& path) { return path; }},
    };
    int index = 0;
    for (const Case& c : cases) {
        const fs::path path = c.write(folder / ("case" + std::to_string(index++) + ".dcm"));
        // Taken before the call, so one comparison serves all cases: a written file must still be
        // there, and the missing one must not have appeared.
        const bool existed = fs::exists(path);
        GLDocument::OnFileReceived(nullptr, String(path.string()));
        EXPECT_EQ(document->ReceivedPatients()->GetPatientCount(), 0u) << c.what;
        EXPECT_EQ(fs::exists(path), existed) << c.what;
    }
    // The same slot still files a sound file afterwards.
    GLDocument::OnFileReceived(nullptr, String(WriteSlice(folder / "sound.dcm", slice).string()));
    // This is the same slice that the two UID cases were built from, so a count of exactly 1 also
    // shows that those attempts left no image in its series.
    EXPECT_EQ(ImageCount(*document->ReceivedPatients(), SeriesUidOf(slice)), 1u);
}

TEST(ReceivedFile, WithoutADocumentNothingIsFiled) {
    testsupport::WorkingDirectoryScope scope;
    // Cleared explicitly, so the result does not depend on what an earlier test in the process
    // left set.
    SetLockedDocument(nullptr);
    const Slice slice{"P4", "40", 1};
    const fs::path path = WriteSlice(fs::path(std::string(WorkingDirectory)) / "orphan.dcm", slice);
    GLDocument::OnFileReceived(nullptr, String(path.string()));
    EXPECT_TRUE(fs::exists(path));
}

TEST(ReceivedFile, ReplacingTheStoreTreeWhileFourThreadsFileLosesAndDoublesNothing) {
    testsupport::WorkingDirectoryScope scope;
    const LockedDocument document;
    const fs::path folder = fs::path(std::string(WorkingDirectory)) / "received";
    constexpr int kThreads = 4;
    constexpr int kFilesPerThread = 12;
    std::vector<std::vector<fs::path>> paths(kThreads);
    // Each thread gets a patient and a series of its own, for example thread 2 files P2, series
    // "72", instances 1 to 12. All files are written before the threads start, so the threads do
    // nothing but file.
    for (int thread = 0; thread < kThreads; ++thread)
        for (int instance = 1; instance <= kFilesPerThread; ++instance) {
            const Slice slice{"P" + std::to_string(thread), std::to_string(70 + thread), instance};
            paths[std::size_t(thread)].push_back(WriteSlice(folder / ("slice" + SopInstanceOf(slice) + ".dcm"), slice));
        }

    // Every tree the store tab ever held, the first one included.
    std::vector<DicomDirectory::Pointer> trees = {document->ReceivedPatients()};
    // Starts at the full number of threads, so the replacing loop below cannot see zero before the
    // threads have begun.
    std::atomic<int> filing{kThreads};
    std::atomic<int> replacements{0};
    std::vector<std::thread> threads;
    for (int thread = 0; thread < kThreads; ++thread)
        threads.emplace_back([&, thread] {
            for (const fs::path& path : paths[std::size_t(thread)]) {
                GLDocument::OnFileReceived(nullptr, String(path.string()));
                // The tree changes between a thread's files however busy
                // the machine keeps the replacing thread.
                const int seen = replacements.load();
                while (replacements.load() == seen) std::this_thread::yield();
            }
            // Counted down only after the thread's last wait for a replacement. The replacing loop
            // runs while this is above zero, so no thread is left waiting for a change that never
            // comes.
            --filing;
        });
    // What "Clear" on the store tab does, as often as it can while the files arrive.
    while (filing > 0) {
        // Kept in trees before it goes into the slot, so images filed into a tree that is later
        // replaced can still be counted. Only this thread touches the vector.
        trees.push_back(std::make_shared<DicomDirectory>());
        ReceivedPatientsSlot.Set(trees.back());
        ++replacements;
        std::this_thread::yield();
    }
    for (std::thread& thread : threads) thread.join();

    // Each thread waits for a new replacement after each of its 12 files, so at least 12 trees
    // join the first one.
    EXPECT_GT(trees.size(), 2u) << "the tree was replaced while files were filed";
    for (int thread = 0; thread < kThreads; ++thread) {
        const std::string seriesUid = SeriesUidOf({"P" + std::to_string(thread), std::to_string(70 + thread), 1});
        // A thread's images may be spread over many trees, so only the sum tells: 11 would mean a
        // lost file, 13 one filed twice.
        std::size_t images = 0;
        for (const DicomDirectory::Pointer& tree : trees) images += ImageCount(*tree, seriesUid);
        EXPECT_EQ(images, std::size_t(kFilesPerThread)) << "series of thread " << thread;
    }
}

TEST(ReceivedFile, TheRunningServersReceptionsArriveThroughTheSlot) {
    testsupport::WorkingDirectoryScope scope;
    const LockedDocument document;
    const fs::path folder = fs::path(std::string(WorkingDirectory)) / "send";
    std::vector<Slice> slices;
    for (int instance = 1; instance <= 5; ++instance) slices.push_back({"P5", "50", instance});
    slices.push_back({"P6", "60", 1});
    for (const Slice& slice : slices) WriteSlice(folder / ("slice" + SopInstanceOf(slice) + ".dcm"), slice);

    SCPSetting setting;
    // The process id keeps the aliases of test processes running side by side apart.
    setting.Alias = String("Test received slot " + std::to_string(getpid()));
    setting.Title = "TESTSCP";
    setting.Port = testsupport::FreeLoopbackPort();
    SCPSettings() = {setting};
    StoreSCP& server = *document->StoreServer;
    // Connected before the server starts, so that no reception can come before the slot listens.
    server.FileReceived.connect(&GLDocument::OnFileReceived);
    server.StartServer();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // Ends when the server serves, when its task has ended without serving, or after 30 seconds;
    // the assertion below tells success from the other two.
    while (!server.IsServing() && server.IsServerTaskRunning() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(server.IsServing());

    // +sd makes storescu send the files of the folder, and timeout ends a hanging transfer with a
    // non-zero status, so it fails the check instead of blocking the test.
    const std::string command = "timeout 60 storescu -aec TESTSCP +sd 127.0.0.1 " + std::to_string(setting.Port) +
                                " " + folder.string() + " >/dev/null 2>&1";
    const int status = std::system(command.c_str());
    // WEXITSTATUS means something only after a normal exit, hence WIFEXITED first.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    server.Stop();

    DicomDirectory& received = *document->ReceivedPatients();
    EXPECT_EQ(received.GetPatientCount(), 2u);
    EXPECT_EQ(ImageCount(received, SeriesUidOf(slices[0])), 5u);
    EXPECT_EQ(ImageCount(received, SeriesUidOf(slices.back())), 1u);
    const String scratch = server.GetOutputDirectory();
    for (const ImportDicomSeries::Pointer& series :
         {received.FindSeries(String(SeriesUidOf(slices[0]))), received.FindSeries(String(SeriesUidOf(slices.back())))}) {
        ASSERT_TRUE(series);
        // rfind with position 0 can match only at the very start, so 0 means the path begins with
        // the server's output directory. That shows the tree holds the received copies, not the
        // files in "send".
        for (const ImportDicomImage::Pointer& image : series->GetImages())
            EXPECT_EQ(image->GetPath().rfind(scratch, 0), 0u) << image->GetPath() << " lies outside " << scratch;
    }
    SCPSettings().clear();
}

}  // namespace
