#pragma once
// What the patient panel tests share: the study-form fixture (mouse input
// thread, working folder, archive slot) with empty disc and store trees in
// their slots, a browser-sized control in the browser's slot, and the
// patient IDs of a panel's rows in list order.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "gui/groups/ControlGroup.h"
#include "gui/widgets/Label.h"
#include "import/browser/PatientSelectionForm.h"
#include "import/studies/ArchiveTreeFixture.h"
#include "import/studies/PatientSummary.h"
#include "import/tree/PatientTrees.h"

namespace browsertest {

class PanelFixture : public studiestest::ArchiveTreeFixture {
protected:
    static constexpr int BrowserTop = 30, BrowserLeft = 50, BrowserWidth = 1100, BrowserHeight = 700;

    void SetUp() override {
        ArchiveTreeFixture::SetUp();
        GL::ResizeWindow(1600, 1000);
        doc->SetBounds(0, 0, 1600, 1000);
        FolderPatientsSlot.Set(std::make_shared<DicomDirectory>());
        ReceivedPatientsSlot.Set(std::make_shared<DicomDirectory>());
        browser = std::make_shared<Control>("PatientBrowserForm", BrowserTop, BrowserLeft, BrowserWidth,
                                            BrowserHeight);
        PatientBrowserSlot.Set(browser);
    }
    void TearDown() override {
        PatientBrowserSlot.Set(nullptr);
        FolderPatientsSlot.Set(nullptr);
        ReceivedPatientsSlot.Set(nullptr);
        ArchiveTreeFixture::TearDown();
    }

    // The rows' Patient IDs, top to bottom.
    static std::vector<std::string> RowIds(const PatientSelectionForm& panel) {
        std::vector<std::string> ids;
        for (const auto& child : panel.patientList->CopyChildren())
            if (const auto row = std::dynamic_pointer_cast<PatientSummary>(child))
                ids.push_back(row->patientId->GetText());
        return ids;
    }

    std::shared_ptr<Control> browser;
};

}  // namespace browsertest
