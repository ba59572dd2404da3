#pragma once
// The fixture of the study form tests: the widget fixture with the real
// mouse input thread, an empty archive tree in its slot, an empty recent
// list read from the test's own working folder, and the render tasks the
// tiles posted run at the end.
#include <chrono>
#include <memory>
#include <thread>

#include "foundation/threads/RenderTaskQueue.h"
#include "gui/support/InputThreadFixture.h"
#include "import/seriesimport/RecentImports.h"
#include "import/tree/PatientTrees.h"
#include "support/WorkingDirectoryScope.h"

namespace studiestest {

class ArchiveTreeFixture : public widgettest::InputThreadFixture {
protected:
    void SetUp() override {
        InputThreadFixture::SetUp();
        RecentImports::Forget();
        archive = std::make_shared<DicomDirectory>();
        ArchivePatientsSlot.Set(archive);
    }
    void TearDown() override {
        RenderTaskQueue::RunAll();
        ArchivePatientsSlot.Set(nullptr);
        RecentImports::SetClock({});
        RecentImports::Forget();
        InputThreadFixture::TearDown();
    }

    testsupport::WorkingDirectoryScope scope;
    DicomDirectory::Pointer archive;
};

// Waits up to 20 s for the condition; whether it came true.
template <typename Condition>
bool WaitFor(Condition condition) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

}  // namespace studiestest
