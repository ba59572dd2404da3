// The patient browser: after construction "Disc" is on and its panel shown,
// every other tab off and hidden, each panel in its slot; clicks through the
// mouse input thread switch the pages and a click on the tab that is on
// leaves it on; a remote session has no archive tab and lists no archive;
// the title is "Import" until the first shown frame, then the record counts
// of every tree of the program.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "gl/window/RemoteSession.h"
#include "gui/layouts/ListLayouts.h"
#include "gui/widgets/Label.h"
#include "gui/widgets/Panel.h"
#include "gui/widgets/ToggleButtons.h"
#include "import/browser/ArchivePatientSelectionForm.h"
#include "import/browser/BrowserPanelFixture.h"
#include "import/browser/BrowserPanelSlots.h"
#include "import/browser/ImageSelectionForm.h"
#include "import/browser/ImportPatientSelectionForm.h"
#include "import/browser/PACSPatientForm.h"
#include "import/browser/StorePatientSelectionForm.h"
#include "import/studies/StudyRowSupport.h"
#include "import/studies/StudyTreeBuilder.h"
#include "import/support/DicomFixtures.h"

using namespace browsertest;
using studiestest::WaitFor;

namespace {

class PatientBrowser : public PanelFixture {
protected:
    void TearDown() override {
        SetEmulateThinClient(false);
        if (form) doc->RemoveChild(form);
        form.reset();
        PanelFixture::TearDown();
    }
    void Make() {
        form = PACSPatientForm::Create("PACSPreviewForm", 100, 50, 1020, 600, {nullptr, true});
        doc->AddChild(form);
        form->Show(true);
        form->Relayout();
    }
    // The toggle row's captions, left to right, as the form holds them.
    std::vector<std::string> RowCaptions() const {
        std::vector<std::string> captions;
        for (const auto& child : form->CopyChildren())
            if (const auto toggle = std::dynamic_pointer_cast<ToggleButton>(child))
                captions.push_back(toggle->GetText());
        return captions;
    }
    // The panels that are children of the form, by name, with whether each is shown.
    std::vector<std::pair<std::string, bool>> Panels() const {
        std::vector<std::pair<std::string, bool>> panels;
        for (const auto& child : form->CopyChildren())
            if (std::dynamic_pointer_cast<Panel>(child)) panels.push_back({child->name, !child->IsHidden()});
        return panels;
    }
    std::vector<std::string> OnTabs() const {
        std::vector<std::string> on;
        for (const auto& toggle : form->toggles)
            if (toggle && toggle->IsChecked()) on.push_back(toggle->GetText());
        return on;
    }
    void ClickTab(PACSPatientForm::Tab tab) {
        const auto [x, y] = studiestest::Middle(doc, form->toggles[tab]);
        ClickAt(x, y);
    }

    std::shared_ptr<PACSPatientForm> form;
};

TEST_F(PatientBrowser, AfterConstructionDiscIsOnAndShownAndEveryOtherTabOffAndHidden) {
    Make();
    EXPECT_EQ(form->GetText(), "Import");
    EXPECT_EQ(form->descriptiveLabel->name, "DescriptiveLabel");
    EXPECT_EQ(form->descriptiveLabel->GetText(),
              "Please select the source of the patients you would like to import from the tabs below.  Then you "
              "can preview any loaded patients in their corresponding studies.");
    EXPECT_TRUE(form->resizableLeft && form->resizableRight && form->resizableTop && form->resizableBottom);
    EXPECT_TRUE(form->closeBox);

    EXPECT_EQ(RowCaptions(), (std::vector<std::string>{"Disc", "PACS", "Archive", "NiFTi", "Image"}));
    EXPECT_EQ(OnTabs(), std::vector<std::string>{"Disc"});
    EXPECT_EQ(Panels(), (std::vector<std::pair<std::string, bool>>{{"ImportPatientSelectionForm", true},
                                                                    {"StorePatientSelectionForm", false},
                                                                    {"ArchivePatientSelectionForm", false},
                                                                    {"NiftiSelectionForm", false},
                                                                    {"ImageSelectionForm", false}}));
    EXPECT_EQ(form->content, form->pages[PACSPatientForm::Disc]);
    ASSERT_TRUE(form->toggles[PACSPatientForm::Nifti]);
    EXPECT_EQ(form->toggles[PACSPatientForm::Nifti]->name, "ToggleNifti");
    for (const auto& toggle : form->toggles)
        if (toggle) EXPECT_FALSE(toggle->IsHidden()) << toggle->name;

    // Each panel is a child of the form and in its kind's slot.
    ASSERT_TRUE(ImportPatientSelectionFormSlot.Get());
    ASSERT_TRUE(StorePatientSelectionFormSlot.Get());
    ASSERT_TRUE(ArchivePatientSelectionFormSlot.Get());
    ASSERT_TRUE(ImageSelectionFormSlot.Get());
    EXPECT_TRUE(form->HasChild(ImportPatientSelectionFormSlot.Get()));
    EXPECT_TRUE(form->HasChild(StorePatientSelectionFormSlot.Get()));
    EXPECT_TRUE(form->HasChild(ArchivePatientSelectionFormSlot.Get()));
    EXPECT_TRUE(form->HasChild(ImageSelectionFormSlot.Get()));

    // The shown panel takes the rest of the form below the label and the row.
    const auto disc = ImportPatientSelectionFormSlot.Get();
    EXPECT_GT(disc->top.load(), form->toggles[PACSPatientForm::Disc]->top.load());
    EXPECT_EQ(disc->left.load(), Form::SideMargins / 2);
    EXPECT_EQ(disc->width.load(), form->width - Form::SideMargins);
    EXPECT_EQ(disc->top + disc->height, form->height - (Form::VerticalMargins - Form::TopMargin));
}

TEST_F(PatientBrowser, ClicksSwitchThePagesAndTheTabThatIsOnStaysOn) {
    Make();
    struct Case {
        PACSPatientForm::Tab click;
        std::string on;
        std::string shownPanel;
    };
    const std::vector<Case> cases = {{PACSPatientForm::PACS, "PACS", "StorePatientSelectionForm"},
                                     {PACSPatientForm::PACS, "PACS", "StorePatientSelectionForm"},
                                     {PACSPatientForm::Archive, "Archive", "ArchivePatientSelectionForm"},
                                     {PACSPatientForm::Nifti, "NiFTi", "NiftiSelectionForm"},
                                     {PACSPatientForm::Image, "Image", "ImageSelectionForm"},
                                     {PACSPatientForm::Disc, "Disc", "ImportPatientSelectionForm"},
                                     {PACSPatientForm::Disc, "Disc", "ImportPatientSelectionForm"}};
    for (const Case& c : cases) {
        SCOPED_TRACE("click " + c.on);
        ClickTab(c.click);
        EXPECT_EQ(OnTabs(), std::vector<std::string>{c.on});
        EXPECT_EQ(form->content, form->pages[c.click]);
        for (const auto& [name, shown] : Panels()) EXPECT_EQ(shown, name == c.shownPanel) << name;
        EXPECT_FALSE(form->descriptiveLabel->IsHidden());
        for (const auto& toggle : form->toggles)
            if (toggle) EXPECT_FALSE(toggle->IsHidden()) << toggle->name;
    }
}

TEST_F(PatientBrowser, InARemoteSessionThereIsNoArchiveTabAndNothingListsTheArchive) {
    ArchiveStudy("1.2.3.9", "REMOTE-1", "2024-05-06 07:08:09");
    ArchivePatientSelectionFormSlot.Set(nullptr);
    SetEmulateThinClient(true);
    Make();
    EXPECT_EQ(RowCaptions(), (std::vector<std::string>{"Disc", "PACS", "NiFTi", "Image"}));
    EXPECT_FALSE(form->toggles[PACSPatientForm::Archive]);
    EXPECT_FALSE(form->pages[PACSPatientForm::Archive]);
    EXPECT_FALSE(ArchivePatientSelectionFormSlot.Get()) << "no archive panel was made";
    for (const auto& [name, shown] : Panels()) EXPECT_NE(name, "ArchivePatientSelectionForm");
    EXPECT_EQ(OnTabs(), std::vector<std::string>{"Disc"});
    ClickTab(PACSPatientForm::Image);
    EXPECT_EQ(OnTabs(), std::vector<std::string>{"Image"});

    // The same archive outside a remote session is listed by the new browser.
    SetEmulateThinClient(false);
    doc->RemoveChild(form);
    EXPECT_EQ(ArchivePatientsSlot.Get()->GetPatientCount(), 0u);
    Make();
    const auto archive = ArchivePatientSelectionFormSlot.Get();
    ASSERT_TRUE(archive);
    EXPECT_TRUE(WaitFor([&] { return RowIds(*archive) == std::vector<std::string>{"REMOTE-1"}; }));
}

TEST_F(PatientBrowser, TheTitleIsImportUntilTheFirstShownFrameThenTheCountsOfEveryTree) {
    form = PACSPatientForm::Create("PACSPreviewForm", 100, 50, 1020, 600, {nullptr, false});
    doc->AddChild(form);
    doc->Update();
    EXPECT_EQ(form->GetText(), "Import") << "a hidden form keeps its title";
    form->Show(true);
    doc->Update();
    EXPECT_EQ(form->GetText(), "Patients: 0, Studies: 0, Series: 0, Images: 0");

    // A tree no tab shows (as a body area's scans) counts too, and so does
    // the disc tab's.
    const DicomDirectory::Pointer scans = importtest::FiledDirectory(importtest::FixtureFiles("ct"));
    doc->Update();
    EXPECT_EQ(form->GetText(), "Patients: 1, Studies: 1, Series: 1, Images: 12");
    FolderPatientsSlot.Get()->AddPatient(studiestest::MakePatient("DISC-9", "Disc^Nine"));
    doc->Update();
    EXPECT_EQ(form->GetText(), "Patients: 2, Studies: 1, Series: 1, Images: 12");
}

}  // namespace
