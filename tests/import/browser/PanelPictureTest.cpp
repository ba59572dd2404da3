// The three panels as drawn, read back from the screen: each shows its rows'
// texts, and "Disc" disabled (as during a scan) looks other than enabled.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "gui/scrolling/ScrollingControl.h"
#include "gui/widgets/Label.h"
#include "gui/widgets/PictureButtons.h"
#include "import/browser/ArchivePatientSelectionForm.h"
#include "import/browser/BrowserPictureFixture.h"
#include "import/browser/ImportPatientSelectionForm.h"
#include "import/browser/StorePatientSelectionForm.h"
#include "import/studies/StudyRowSupport.h"
#include "import/studies/StudyTreeBuilder.h"

using namespace browsertest;

namespace {

// Draws three patient panels in one window, each with a single patient, and judges them by the
// pixels read back. The patients are added after the panels are in the root, so the rows must come
// from the panels following their directories. The first drawing serves both the text checks and
// as the enabled picture of "Disc"; the second differs from it by the disabled flag, and the two
// are compared pixel by pixel.
TEST_F(PanelPicture, EachPanelShowsItsRowsAndDiscDisabledLooksOtherThanEnabled) {
    const auto disc = ImportPatientSelectionForm::Create("ImportPatientSelectionForm", 10, 10, 760, 300);
    // With top before left, as in SetBounds below, the first panel spans 10 to 310 downwards and
    // this one starts at 330; the archive starts at 800, right of their edge at 770. No panel
    // covers another's pixels.
    const auto store = StorePatientSelectionForm::Create("StorePatientSelectionForm", 330, 10, 760, 300, nullptr);
    const auto archive =
        ArchivePatientSelectionForm::Create("ArchivePatientSelectionForm", 10, 800, 760, 400, false);
    for (const std::shared_ptr<Control>& panel : {std::shared_ptr<Control>(disc), std::shared_ptr<Control>(store),
                                                  std::shared_ptr<Control>(archive)})
        doc->AddChild(panel);
    FolderPatientsSlot.Get()->AddPatient(studiestest::MakePatient("DISC-1", "Disc^One", "F", "030Y"));
    ReceivedPatientsSlot.Get()->AddPatient(studiestest::MakePatient("PACS-1", "Pacs^One", "M", "040Y"));
    // The archive panel is filled through its own directory, whereas the other two follow
    // directories held in shared slots.
    archive->GetDirectory()->AddPatient(
        studiestest::MakePatient("ARCH-1", "Arch^One", "", "", "2024-01-02 03:04:05"));
    for (const auto& panel : {std::shared_ptr<Control>(disc), std::shared_ptr<Control>(store),
                              std::shared_ptr<Control>(archive)})
        panel->SetBounds(panel->top, panel->left, 760, panel == archive ? 400 : 300);
    Redraw();
    testsupport::GuiFixture::SaveWindowPng("patient-panels.png");
    for (const std::shared_ptr<PatientSelectionForm>& panel :
         {std::static_pointer_cast<PatientSelectionForm>(disc), std::static_pointer_cast<PatientSelectionForm>(store),
          std::static_pointer_cast<PatientSelectionForm>(archive)}) {
        SCOPED_TRACE(panel->name);
        const auto rows = panel->patientList->CopyChildren();
        ASSERT_EQ(rows.size(), 1u);
        const auto row = std::dynamic_pointer_cast<PatientSummary>(rows[0]);
        ASSERT_TRUE(row);
        EXPECT_TRUE(HasText(Of(row->patientId)));
        EXPECT_TRUE(HasText(Of(row->patientInfo)));
    }
    // The box is taken once and used for both readings, so equal indexes mean the same place on
    // the screen.
    const Box button = Of(disc->loadPatients);
    const std::vector<testsupport::Rgba> enabled = Pixels(button);
    // A busy dialog is what disables "Disc" at each update; here the button
    // is disabled after the update, as OnLoadClicked does.
    screen->Bind();
    doc->Update();
    disc->loadPatients->disabled = true;
    Paint();
    testsupport::GuiFixture::SaveWindowPng("patient-panels-disc-disabled.png");
    const std::vector<testsupport::Rgba> disabled = Pixels(button);
    int changed = 0;
    // A pixel counts once if red, green or blue differs by any amount; alpha is left out. At least
    // 21 such pixels are needed to pass.
    for (std::size_t i = 0; i < enabled.size(); ++i)
        changed += enabled[i].r != disabled[i].r || enabled[i].g != disabled[i].g || enabled[i].b != disabled[i].b;
    EXPECT_GT(changed, 20);
    for (const std::shared_ptr<Control>& panel : {std::shared_ptr<Control>(disc), std::shared_ptr<Control>(store),
                                                  std::shared_ptr<Control>(archive)})
        doc->RemoveChild(panel);
}

}  // namespace
