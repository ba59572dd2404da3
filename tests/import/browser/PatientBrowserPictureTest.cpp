// The patient browser as drawn, one picture per tab: the toggle of the tab
// shown has its caption green and the others not, and the page shows its
// own panel's caption.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "gui/widgets/Label.h"
#include "gui/widgets/Panel.h"
#include "gui/widgets/ToggleButtons.h"
#include "import/browser/BrowserPictureFixture.h"
#include "import/browser/PACSPatientForm.h"

using namespace browsertest;

namespace {

TEST_F(PanelPicture, TheShownTabsToggleHasItsCaptionGreenAndEachPageItsPanel) {
    // Pixels of the caption's own green: much greener than red and blue.
    const auto greenPixels = [](const Box& b) {
        int green = 0;
        for (int y = b.y; y < b.y + b.h; ++y)
            for (int x = b.x; x < b.x + b.w; ++x) {
                const testsupport::Rgba p = WindowPixel(x, y);
                green += p.g >= 150 && p.r <= 90 && p.b <= 90;
            }
        return green;
    };
    const auto form = PACSPatientForm::Create("PACSPreviewForm", 60, 100, 1020, 700, {nullptr, false});
    doc->AddChild(form);
    form->Show(true);
    form->Relayout();
    struct Case {
        PACSPatientForm::Tab tab;
        const char* picture;
    };
    for (const Case c : {Case{PACSPatientForm::Disc, "patient-browser-disc.png"},
                         Case{PACSPatientForm::PACS, "patient-browser-pacs.png"},
                         Case{PACSPatientForm::Archive, "patient-browser-archive.png"},
                         Case{PACSPatientForm::Nifti, "patient-browser-nifti.png"},
                         Case{PACSPatientForm::Image, "patient-browser-image.png"}}) {
        SCOPED_TRACE(c.picture);
        form->SelectTab(form->toggles[c.tab]);
        Redraw();
        testsupport::GuiFixture::SaveWindowPng(c.picture);
        for (int tab = 0; tab < PACSPatientForm::TabCount; ++tab) {
            const auto toggle = form->toggles[tab];
            if (!toggle) continue;
            const int green = greenPixels(Of(toggle));
            if (tab == c.tab)
                EXPECT_GT(green, 10) << toggle->name;
            else
                EXPECT_EQ(green, 0) << toggle->name;
        }
        EXPECT_TRUE(HasText(Of(form->descriptiveLabel)));
        // Every panel's first row is its caption label.
        for (const auto& child : form->CopyChildren()) {
            const auto panel = std::dynamic_pointer_cast<Panel>(child);
            if (!panel || panel->IsHidden()) continue;
            for (const auto& part : panel->CopyChildren())
                if (part->name == "LabelPatients" || part->name == "LabelImages") EXPECT_TRUE(HasText(Of(part))) << panel->name;
        }
    }
    doc->RemoveChild(form);
}

}  // namespace
