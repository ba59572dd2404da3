// The patient browser as the document makes it: the "PACSPreviewForm" row
// gives it its place below the tool bar, in both its slots, hidden; clicks
// on the tool bar's "Import" through the mouse input thread show it in
// front and hide it, the toggle follows the browser every frame, and clicks
// on its tabs switch the pages.
#include <gtest/gtest.h>

#include <memory>

#include "anatomy/scene/DataSynk.h"
#include "app/document/EULAForm.h"
#include "app/document/FormGlobals.h"
#include "app/document/FormSlots.h"
#include "app/document/GLDocument.h"
#include "app/state/AppState.h"
#include "foundation/threads/RenderTaskQueue.h"
#include "gui/forms/MessageBoxForm.h"
#include "gui/support/InputThreadFixture.h"
#include "gui/widgets/ToggleButtons.h"
#include "gui/layouts/ListLayouts.h"
#include "import/browser/BrowserPanelSlots.h"
#include "import/browser/ArchivePatientSelectionForm.h"
#include "import/browser/ImportPatientSelectionForm.h"
#include "import/browser/ImageSelectionForm.h"
#include "import/browser/PACSPatientForm.h"
#include "import/browser/StorePatientSelectionForm.h"
#include "import/server/StoreSCP.h"
#include "import/studies/StudySummary.h"
#include "import/studies/PatientBrowserSlot.h"
#include "info/shared/ToolBarSlots.h"
#include "info/toolbar/SearchForm.h"
#include "support/WorkingDirectoryScope.h"

namespace {

class PatientBrowserRow : public widgettest::InputThreadFixture {
protected:
    void SetUp() override {
        InputThreadFixture::SetUp();
        GL::GuiScalePercent = 100;
        StorageServerDisabled = true;
        AppRunning = true;
        RenderTaskQueue::RunAll();
        document = std::make_shared<GLDocument>();
        document->SetBounds(0, 0, 1000, 800);
        PrimaryDocument = document;
        SetLockedDocument(document);
        document->Initialize();
        document->CreateForms(4);
        RenderTaskQueue::RunAll();
        // As the agreement's "Accept" leaves it; the information form's
        // complaint about the reference data this folder lacks put away.
        if (const auto agreement = TheEULAForm.Get()) agreement->Hide();
        if (TheMessageBoxForm) TheMessageBoxForm->Hide();
        bar = std::dynamic_pointer_cast<SearchForm>(TheSearchForm.Get());
        browser = std::dynamic_pointer_cast<PACSPatientForm>(ThePACSPatientForm.Get());
    }
    void TearDown() override {
        MouseInputThread::StopAndJoin();
        RenderTaskQueue::RunAll();
        StorageServerDisabled = false;
        document->StoreServer->Stop();
        document->StopCapturePolling();
        document->ClearChildren();
        // The next document makes its forms anew. The slots let go of the
        // forms now: the agreement's answer and the panels' progress forms
        // hold the document, which would otherwise be destroyed only among
        // the process's static objects, after some it uses.
        documenttest::EmptyFormSlots();
        PrimaryDocument = nullptr;
        SetLockedDocument(doc);
        InputThreadFixture::TearDown();
    }
    // The window point at the middle of a control below the document.
    std::pair<int, int> Middle(const std::shared_ptr<Control>& target) {
        Control::Chain chain;
        Control::GetAncestors(document, target, chain);
        int x = 0, y = 0;
        for (const Control::ControlPtr& control : chain)
            if (control != document) {
                x += control->left;
                y += control->top;
            }
        EXPECT_FALSE(chain.empty()) << target->name;
        return {x + target->width / 2, y + target->height / 2};
    }
    void ClickOn(const std::shared_ptr<Control>& target) {
        const auto [x, y] = Middle(target);
        ClickAt(x, y);
    }
    // The frame's update, as the main loop runs it.
    void Frame() { document->Update(); }

    testsupport::WorkingDirectoryScope scope;
    std::shared_ptr<GLDocument> document;
    std::shared_ptr<SearchForm> bar;
    std::shared_ptr<PACSPatientForm> browser;
};

TEST_F(PatientBrowserRow, TheRowMakesTheBrowserHiddenBelowTheToolBarInBothSlots) {
    ASSERT_TRUE(browser);
    ASSERT_TRUE(bar);
    EXPECT_EQ(browser->name, "PACSPreviewForm");
    EXPECT_TRUE(document->HasChild(browser));
    EXPECT_EQ(PatientBrowserSlot.Get(), browser);
    EXPECT_TRUE(HasPACSPatientForm());
    EXPECT_TRUE(browser->IsHidden());
    EXPECT_EQ(browser->GetTop(), bar->GetBottom() + 10);
    EXPECT_EQ(browser->GetLeft(), (1000 - 1020) / 2);
    EXPECT_LE(browser->GetWidth(), 1020);
    EXPECT_EQ(StorePatientSelectionFormSlot.Get()->GetDirectory(), document->ReceivedPatients());
}

TEST_F(PatientBrowserRow, TheImportToggleShowsAndHidesTheBrowserAndFollowsItEveryFrame) {
    ASSERT_TRUE(browser && bar);
    Frame();
    ASSERT_FALSE(bar->importButton->IsChecked());

    ClickOn(bar->importButton);
    EXPECT_TRUE(bar->importButton->IsChecked());
    EXPECT_FALSE(browser->IsHidden());
    // In front of every form of its own z order.
    for (const auto& child : document->CopyChildren())
        if (child->zOrder == browser->zOrder) {
            EXPECT_EQ(child, browser) << "shown in front";
            break;
        }
    Frame();
    EXPECT_TRUE(bar->importButton->IsChecked());
    EXPECT_EQ(browser->GetText(), "Patients: 0, Studies: 0, Series: 0, Images: 0");

    // The tabs switch the pages through the same thread.
    ClickOn(browser->toggles[PACSPatientForm::PACS]);
    EXPECT_EQ(browser->content, browser->pages[PACSPatientForm::PACS]);
    EXPECT_FALSE(StorePatientSelectionFormSlot.Get()->IsHidden());
    EXPECT_TRUE(ImportPatientSelectionFormSlot.Get()->IsHidden());

    ClickOn(bar->importButton);
    EXPECT_FALSE(bar->importButton->IsChecked());
    EXPECT_TRUE(browser->IsHidden());

    // Shown or hidden elsewhere, the toggle follows at the next frame.
    browser->Show(true);
    EXPECT_FALSE(bar->importButton->IsChecked());
    Frame();
    EXPECT_TRUE(bar->importButton->IsChecked());
    ClickOn(browser->closeBox);
    EXPECT_TRUE(browser->IsHidden());
    Frame();
    EXPECT_FALSE(bar->importButton->IsChecked());
}

}  // namespace
