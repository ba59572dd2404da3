// The tree's announcements: what a new node holds when it is announced, and
// that a slot runs with the announcing node's lists unlocked.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>
#include <vector>

#include "import/support/DicomFixtures.h"

using namespace importtest;

namespace {

// Connects slots to the signals of the tree, files fixtures one by one, and checks what the slots
// saw. Slots run before FileDicomPath returns, so the counters and flags they capture by reference
// can be checked right after it. A new node is announced with its first branch already attached,
// and a file that falls under known nodes is announced by the lowest of them. Locking is tested by
// reading the lists from a second thread while a slot is still running. The last test covers the
// signal of a single image when its picture is loaded.
TEST(Signals, NewPatientArrivesWithItsFirstStudySeriesAndImage) {
    const DicomDirectory::Pointer directory = NewDirectory();
    std::vector<std::size_t> seen;
    directory->NewPatient.connect([&](const ImportDicomPatient::Pointer& patient) {
        seen.push_back(patient->GetStudyCount());
        const auto study = patient->GetStudies().at(0);
        seen.push_back(study->GetSeriesCount());
        const auto series = study->GetSeries().at(0);
        seen.push_back(series->GetImageCount());
        // The size is already available inside the slot; 32 is the column count.
        seen.push_back(series->GetImage(0)->GetSize()[0]);
    });
    ASSERT_TRUE(FileDicomPath(*directory, Fixture("ct/slice0000.dcm")));
    ASSERT_TRUE(FileDicomPath(*directory, Fixture("ct/slice0001.dcm")));
    // Four entries, not eight: the second slice belongs to the known patient, so the slot ran
    // once.
    EXPECT_EQ(seen, (std::vector<std::size_t>{1, 1, 1, 32}));
}

TEST(Signals, EachLevelAnnouncesOnlyWhatIsNewBelowAKnownNode) {
    // One slice is filed before connecting, because the patient, study and series must exist for
    // their signals to be reachable.
    const DicomDirectory::Pointer directory = FiledDirectory({Fixture("ct/slice0000.dcm")});
    const auto patient = directory->GetPatients().at(0);
    const auto study = patient->GetStudies().at(0);
    const auto series = study->GetSeries().at(0);
    int patients = 0, studies = 0, newSeries = 0, images = 0;
    directory->NewPatient.connect([&](const ImportDicomPatient::Pointer&) { ++patients; });
    patient->NewStudy.connect([&](const ImportDicomStudy::Pointer&) { ++studies; });
    study->NewSeries.connect([&](const ImportDicomSeries::Pointer& added) {
        ++newSeries;
        EXPECT_EQ(added->GetImageCount(), 1u);
    });
    series->NewImage.connect([&](const ImportDicomImage::Pointer& image) {
        ++images;
        EXPECT_EQ(image->GetSeries(), series);
    });

    // The first two slices join the known series and raise its NewImage twice. The third file
    // opens a second series in the same study; its image arrives inside that series and is not
    // counted here.
    FileDicomPath(*directory, Fixture("ct/slice0001.dcm"));
    FileDicomPath(*directory, Fixture("ct/slice0002.dcm"));
    FileDicomPath(*directory, Fixture("ct-second/slice0000.dcm"));
    EXPECT_EQ(patients, 0);
    EXPECT_EQ(studies, 0);
    EXPECT_EQ(newSeries, 1);
    EXPECT_EQ(images, 2);
}

// Runs `read` on another thread and answers whether it finished in time: a
// reader blocked by a lock the slot's thread still holds never does.
bool ReadsFromAnotherThread(const std::function<void()>& read) {
    std::packaged_task<void()> task(read);
    // The future must be taken before the task is moved into the thread. A future from a packaged
    // task does not block when destroyed, unlike one from std::async.
    std::future<void> done = task.get_future();
    std::thread reader(std::move(task));
    // Returns as soon as the task is done, so the ten seconds are spent only by a blocked reader.
    const bool finished = done.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
    reader.join();  // a reader that never finishes hangs here, after the failure is known
    return finished;
}

// The reads need a thread of their own: on the slot's thread a recursive lock would let them
// through even while it is held.
TEST(Signals, AnotherThreadReadsTheAnnouncingNodesListsWhileASlotRuns) {
    const DicomDirectory::Pointer directory = NewDirectory();
    bool patientRead = false, seriesRead = false, imageRead = false;
    directory->NewPatient.connect([&](const ImportDicomPatient::Pointer& patient) {
        patientRead = ReadsFromAnotherThread([&] {
            EXPECT_EQ(directory->GetPatients().size(), 1u);
            EXPECT_EQ(directory->GetPatientCount(), 1u);
            EXPECT_EQ(patient->GetStudies().size(), 1u);
        });
        // Slots hold plain pointers: a node holding its own pointer in its
        // signal would never be released.
        ImportDicomStudy* study = patient->GetStudies().at(0).get();
        // The study pointer is captured by value because the local variable is gone when this slot
        // runs during a later filing. The flag belongs to the test body and outlives the slots, so
        // a reference is fine.
        study->NewSeries.connect([&, study](const ImportDicomSeries::Pointer&) {
            // Two series, the known one and the one being announced: the list is updated before
            // the signal goes out.
            seriesRead = ReadsFromAnotherThread([&] { EXPECT_EQ(study->GetSeries().size(), 2u); });
        });
        ImportDicomSeries* series = study->GetSeries().at(0).get();
        series->NewImage.connect([&, series](const ImportDicomImage::Pointer&) {
            imageRead = ReadsFromAnotherThread([&] {
                EXPECT_EQ(series->GetImages().size(), 2u);
                EXPECT_FALSE(series->GetTag(DicomTags::SOPInstanceUID).empty());
            });
        });
    });
    // The order matters: the first file fires NewPatient, whose slot connects the other two; the
    // second then adds an image to the known series, and the third adds a series to the study.
    FileDicomPath(*directory, Fixture("ct/slice0000.dcm"));
    FileDicomPath(*directory, Fixture("ct/slice0001.dcm"));
    FileDicomPath(*directory, Fixture("ct-second/slice0000.dcm"));
    // The flags start as false, so these checks also fail if a slot never ran.
    EXPECT_TRUE(patientRead);
    EXPECT_TRUE(imageRead);
    EXPECT_TRUE(seriesRead);
}

TEST(Signals, LoadedFiresEachTimeAPictureIsThere) {
    const DicomDirectory::Pointer directory = FiledDirectory({Fixture("ct/slice0000.dcm")});
    const auto image = OnlySeries(*directory)->GetImage(0);
    int loaded = 0;
    image->Loaded.connect([&](const ImportDicomImage::Pointer& which) {
        EXPECT_EQ(which, image);
        ++loaded;
    });
    EXPECT_TRUE(image->LoadImage());
    // The picture is already there, yet a successful call announces it again; a slot must cope
    // with repeated signals for one image.
    EXPECT_TRUE(image->LoadImage());
    EXPECT_EQ(loaded, 2);
}

}  // namespace
