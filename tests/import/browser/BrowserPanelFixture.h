#pragma once
// What the patient panel tests share: the study-form fixture (mouse input
// thread, working folder, archive slot) with empty disc and store trees in
// their slots, a browser-sized control in the browser's slot, and the
// patient IDs of a panel's rows in list order; a study archived by the
// archive writer.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "gui/groups/ControlGroup.h"
#include "foundation/files/File.h"
#include "gui/widgets/Label.h"
#include "import/archive/ArchiveFiles.h"
#include "import/browser/PatientSelectionForm.h"
#include "import/studies/ArchiveTreeFixture.h"
#include "import/studies/PatientSummary.h"
#include "import/tree/PatientTrees.h"

namespace browsertest {

// Archives a one-series study for `patientId` in the working folder's
// archive and dates its index; answers the index path.
inline String ArchiveStudy(const std::string& uid, const std::string& patientId, const std::string& date) {
    namespace fs = std::filesystem;
    const fs::path work(std::string{WorkingDirectory});
    const auto source = archivetest::WriteStudy(work / ("source-" + uid), uid, {1});
    const auto study = source->GetPatients().at(0)->GetStudies().at(0);
    study->Anonymise(patientId, "Trip");
    const String folder = WorkingDirectory + "\\Archive";
    const String index = study->Archive(folder, patientId, "Trip");
    EXPECT_FALSE(index.empty());
    const fs::path indexPath = work / "Archive" / std::string(index);
    std::stringstream text;
    text << std::ifstream(indexPath).rdbuf();
    const std::string dated =
        std::regex_replace(text.str(), std::regex("ArchiveDate=\"[^\"]*\""), "ArchiveDate=\"" + date + "\"");
    EXPECT_NE(dated, text.str());
    std::ofstream(indexPath, std::ios::trunc) << dated;
    return folder + "\\" + index;
}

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
