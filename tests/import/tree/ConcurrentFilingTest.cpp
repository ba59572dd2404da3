// Filing from several threads at once, as folder scans and storage-server
// associations do: one node per identity, every image filed.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <future>
#include <random>
#include <set>
#include <thread>
#include <vector>

#include "import/dicom/DicomFile.h"
#include "import/scan/DicomFileFiling.h"
#include "import/support/DicomFixtures.h"
#include "import/tree/FilableImage.h"

using namespace importtest;

namespace {

// Starts `count` threads that each run `work(index)` as close to the same
// moment as a spinning start line allows, and joins them.
template <class Work>
void RunTogether(int count, Work work) {
    std::atomic<int> ready{0};
    std::vector<std::thread> threads;
    for (int index = 0; index < count; ++index) {
        threads.emplace_back([&, index] {
            ++ready;
            while (ready.load() < count) std::this_thread::yield();
            work(index);
        });
    }
    for (std::thread& thread : threads) thread.join();
}

TEST(ConcurrentFiling, TwoThreadsFilingTheFirstFilesOfOneNewPatientMakeOneNode) {
    const std::vector<String> files = {Fixture("ct/slice0000.dcm"), Fixture("ct/slice0001.dcm")};
    for (int round = 0; round < 100; ++round) {
        const DicomDirectory::Pointer directory = NewDirectory();
        std::atomic<int> patientsAnnounced{0};
        directory->NewPatient.connect([&](const ImportDicomPatient::Pointer&) { ++patientsAnnounced; });
        RunTogether(2, [&](int index) { EXPECT_TRUE(FileDicomPath(*directory, files[index])); });

        ASSERT_EQ(directory->GetPatientCount(), 1u) << "round " << round;
        const auto patient = directory->GetPatients()[0];
        ASSERT_EQ(patient->GetStudyCount(), 1u) << "round " << round;
        const auto study = patient->GetStudies()[0];
        ASSERT_EQ(study->GetSeriesCount(), 1u) << "round " << round;
        EXPECT_EQ(study->GetSeries()[0]->GetImageCount(), 2u);
        EXPECT_EQ(patientsAnnounced.load(), 1);
        // A node made by the thread that lost the race is dropped without
        // taking the winner's registration along.
        EXPECT_EQ(GetDicomRecordCounts().studies, 1) << "round " << round;
        EXPECT_EQ(GetDicomRecordCounts().series, 1) << "round " << round;
    }
}

// Filing a new patient decodes its first picture to classify the series;
// a reader of the patient list (the browser's input thread) must get its
// answer meanwhile. The picture's Loaded slot runs inside that decode and
// asks for the list from another thread.
TEST(ConcurrentFiling, ReadersOfThePatientListDoNotWaitForANewPatientsDecode) {
    const DicomDirectory::Pointer directory = FiledDirectory({Fixture("ct/slice0000.dcm")});
    const String path = Fixture("ct-second/slice0000.dcm");
    const DicomFileRead read = ReadFilableDataset(path, FilingReadLength);
    ASSERT_TRUE(read.dataset);
    // Another patient: the file opens a new patient node.
    read.dataset->putAndInsertString(DCM_PatientID, "FX-OTHER");
    const FilableImage filable = PrepareFiling(read.dataset, path);
    std::atomic<bool> decoded{false};
    std::atomic<bool> readerAnswered{false};
    filable.image->Loaded.connect([&](const ImportDicomImage::Pointer&) {
        decoded = true;
        // Detached, so that a reader waiting for the lock this thread holds
        // fails the test instead of blocking it; it ends once the lock is free.
        auto answered = std::make_shared<std::promise<void>>();
        std::future<void> answer = answered->get_future();
        std::thread([directory, answered] {
            directory->GetPatientCount();
            answered->set_value();
        }).detach();
        // Only times out when the reader waits for this decode: the filing
        // thread then holds the list's lock until this slot returns.
        readerAnswered = answer.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
    });
    directory->AddFile(filable);
    EXPECT_TRUE(decoded.load());
    EXPECT_TRUE(readerAnswered.load());
    EXPECT_EQ(directory->GetPatientCount(), 2u);
}

TEST(ConcurrentFiling, FourThreadsFileOneStudyShuffledEachFileTwice) {
    std::vector<String> files = FixtureFiles("ct");
    const std::vector<String> second = FixtureFiles("ct-second");
    files.insert(files.end(), second.begin(), second.end());
    const std::size_t distinct = files.size();
    const std::vector<String> once = files;
    files.insert(files.end(), once.begin(), once.end());
    std::shuffle(files.begin(), files.end(), std::mt19937(5));

    const DicomDirectory::Pointer directory = NewDirectory();
    std::atomic<int> patientsAnnounced{0};
    directory->NewPatient.connect([&](const ImportDicomPatient::Pointer& patient) {
        // The slot reads the new patient while the other threads go on filing into it.
        EXPECT_GE(patient->GetStudyCount(), 1u);
        ++patientsAnnounced;
    });
    std::atomic<std::size_t> next{0};
    RunTogether(4, [&](int) {
        for (std::size_t index = next++; index < files.size(); index = next++) {
            EXPECT_TRUE(FileDicomPath(*directory, files[index]));
            // Readers walk copies of the lists while others append.
            for (const auto& patient : directory->GetPatients())
                for (const auto& study : patient->GetStudies())
                    for (const auto& series : study->GetSeries()) series->GetImages();
        }
    });

    {
        ASSERT_EQ(directory->GetPatientCount(), 1u);
        // Held only in this block: the counts below must see the tree go.
        const auto patient = directory->GetPatients()[0];
        ASSERT_EQ(patient->GetStudyCount(), 1u);
        const auto series = patient->GetStudies()[0]->GetSeries();
        ASSERT_EQ(series.size(), 2u);
        std::multiset<String> sopUids;
        std::size_t images = 0;
        for (const auto& each : series) {
            EXPECT_TRUE(each->IsMonochrome());
            for (const auto& image : each->GetImages()) {
                sopUids.insert(image->GetTagString(DicomTags::SOPInstanceUID));
                ++images;
            }
        }
        EXPECT_EQ(images, 2 * distinct);
        EXPECT_EQ(std::set<String>(sopUids.begin(), sopUids.end()).size(), distinct);
        for (const String& uid : sopUids) EXPECT_EQ(sopUids.count(uid), 2u) << uid;
        EXPECT_EQ(GetDicomRecordCounts().series, 2);
        EXPECT_EQ(GetDicomRecordCounts().studies, 1);
        EXPECT_EQ(patientsAnnounced.load(), 1);
    }
    directory->Clear();
    ExpectNoRecordsLeft();
}

TEST(ConcurrentFiling, ReadersSortAndClassifyWhileFilesArrive) {
    const std::vector<String> files = FixtureFiles("ct");
    const DicomDirectory::Pointer directory = FiledDirectory({files[0]});
    const ImportDicomSeries::Pointer series = OnlySeries(*directory);
    std::atomic<bool> filing{true};
    std::thread reader([&] {
        while (filing.load()) {
            series->SortImages();
            series->Classify();
            series->GetSeriesKey();
            for (const auto& image : series->GetImages()) image->GetSliceLocation();
        }
    });
    RunTogether(2, [&](int index) {
        for (std::size_t file = 1 + index; file < files.size(); file += 2) FileDicomPath(*directory, files[file]);
    });
    filing = false;
    reader.join();
    series->SortImages();
    const auto images = series->GetImages();
    ASSERT_EQ(images.size(), files.size());
    for (std::size_t index = 1; index < images.size(); ++index)
        EXPECT_LT(images[index - 1]->GetSliceLocation(), images[index]->GetSliceLocation());
}

}  // namespace
