/*
 * Builds the patient browser with one page per source and switches between the pages. The
 * constructor walks the Tab values, has MakePanel create the panel for each and stores page and
 * toggle under the same index; a tab without a panel leaves both entries empty. Create then
 * connects the toggles to SelectTab, which finds the tab by its toggle and makes its page the
 * form's content.
 */
#include "import/browser/PACSPatientForm.h"

#include <utility>

#include "gl/window/RemoteSession.h"
#include "gui/controls/TreeState.h"
#include "gui/layouts/ListLayouts.h"
#include "gui/layouts/SharedSpacers.h"
#include "gui/layouts/SingleChildLayouts.h"
#include "gui/widgets/Label.h"
#include "gui/widgets/ToggleButtons.h"
#include "import/browser/ArchivePatientSelectionForm.h"
#include "import/browser/BrowserPanelSlots.h"
#include "import/browser/ImageSelectionForm.h"
#include "import/browser/ImportPatientSelectionForm.h"
#include "import/browser/NiftiSelectionForm.h"
#include "import/browser/StorePatientSelectionForm.h"
#include "import/studies/PACSStudyForm.h"

namespace {

// One tab as the toggle row shows it.
struct TabNames {
    const char* toggle;
    const char* text;
};

// Indexed by Tab, so the order must match the enum: Nifti is 3 and finds "ToggleNifti". A tab
// added to the enum without an entry here would get null names.
constexpr std::array<TabNames, PACSPatientForm::TabCount> kTabNames{{
    {"ToggleDisc", "Disc"},
    {"TogglePACS", "PACS"},
    {"ToggleArchive", "Archive"},
    {"ToggleNifti", "NiFTi"},
    {"ToggleImage", "Image"},
}};

// Each panel named after its class, made at (0, 0) without a size: the page
// gives it the rest of the form. Its slot is filled here; an empty answer
// leaves the tab out.
std::shared_ptr<Control> MakePanel(PACSPatientForm::Tab tab, const PatientSources& sources) {
    switch (tab) {
    case PACSPatientForm::Disc: {
        auto panel = ImportPatientSelectionForm::Create("ImportPatientSelectionForm", 0, 0, 0, 0);
        ImportPatientSelectionFormSlot.Set(panel);
        return panel;
    }
    case PACSPatientForm::PACS: {
        auto panel = StorePatientSelectionForm::Create("StorePatientSelectionForm", 0, 0, 0, 0, sources.server);
        StorePatientSelectionFormSlot.Set(panel);
        return panel;
    }
    case PACSPatientForm::Archive: {
        // A remote session has no archive: neither the tab nor its listing.
        if (IsRemoteSession()) return nullptr;
        auto panel =
            ArchivePatientSelectionForm::Create("ArchivePatientSelectionForm", 0, 0, 0, 0, sources.listArchive);
        ArchivePatientSelectionFormSlot.Set(panel);
        return panel;
    }
    // This case fills no slot; the panel is just returned to the constructor, which adds it to the
    // form.
    case PACSPatientForm::Nifti:
        return NiftiSelectionForm::Create("NiftiSelectionForm", 0, 0, 0, 0);
    case PACSPatientForm::Image: {
        auto panel = ImageSelectionForm::Create("ImageSelectionForm", 0, 0, 0, 0);
        ImageSelectionFormSlot.Set(panel);
        return panel;
    }
    // TabCount is a count and has no panel. With no default label, a compiler can warn when a new
    // tab lacks its case.
    case PACSPatientForm::TabCount:
        break;
    }
    return nullptr;
}

}  // namespace

PACSPatientForm::PACSPatientForm(String formName, int topValue, int leftValue, int widthValue, int heightValue,
                                 const PatientSources& sources)
    : Form(std::move(formName), topValue, leftValue, widthValue, heightValue, true),
      descriptiveLabel(std::make_shared<Label>(
          "DescriptiveLabel", 0, 0, DescriptionWidth,
          "Please select the source of the patients you would like to import from the tabs below.  Then you can "
          "preview any loaded patients in their corresponding studies.",
          Label::AlignLeft)) {
    SetTitle("Import");
    AddChild(descriptiveLabel);
    // No shared pointer owns the form yet; the row only adds its children to
    // it and keeps no pointer, so a non-owning one serves.
    const ControlPtr self(ControlPtr(), this);
    auto toggleRow = std::make_shared<HorizontalLayout>();
    for (int tab = 0; tab < TabCount; ++tab) {
        const ControlPtr panel = MakePanel(Tab(tab), sources);
        // Later tabs keep their index when one is left out. In a remote session pages[2] and
        // toggles[2] stay empty while Nifti remains at 3, so code that walks the arrays must test
        // for empty entries.
        if (!panel) continue;
        AddChild(panel);
        const auto toggle = std::make_shared<ToggleButton>(kTabNames[tab].toggle, 0, 0, kTabNames[tab].text);
        toggles[tab] = toggle;
        toggleRow->AddChild(toggle);
        toggleRow->AddChild(TinySpacer);
        auto page = std::make_shared<VerticalLayout>();
        page->AddChild(descriptiveLabel);
        page->AddChild(DefaultSpacer);
        // The pages share this one row, so a page made early also shows the toggles that later
        // rounds of the loop add.
        page->AddChild(toggleRow);
        page->AddChild(std::make_shared<StretchFullLayout>(panel));
        pages[tab] = page;
    }
    // Done after the loop, when the row has its full set of toggles to add to the form.
    toggleRow->AddToParent(self);
    // Called directly because the toggles have no listener yet. "Disc" is safe to index, as
    // MakePanel makes that panel in any session.
    SelectTab(toggles[Disc]);
    resizableLeft = true;
    resizableRight = true;
    resizableTop = true;
    resizableBottom = true;
}

PACSPatientForm::~PACSPatientForm() = default;

std::shared_ptr<PACSPatientForm> PACSPatientForm::Create(String formName, int topValue, int leftValue,
                                                         int widthValue, int heightValue,
                                                         const PatientSources& sources) {
    auto form = std::make_shared<PACSPatientForm>(std::move(formName), topValue, leftValue, widthValue, heightValue,
                                                  sources);
    const std::weak_ptr<PACSPatientForm> weak = form;
    // The toggle's new state is ignored. Clicking the tab already shown switches its toggle off,
    // but SelectTab selects the same tab and switches it on again. The form owns the toggles,
    // hence the weak pointer.
    for (const std::shared_ptr<ToggleButton>& toggle : form->toggles)
        if (toggle)
            toggle->changed.connect([weak](const std::shared_ptr<CheckBox>& changed, bool) {
                if (const std::shared_ptr<PACSPatientForm> self = weak.lock()) self->SelectTab(changed);
            });
    return form;
}

void PACSPatientForm::SelectTab(const std::shared_ptr<CheckBox>& toggle) {
    if (!toggle) return;
    // The toggle is matched by identity. If none matches, selected stays -1 and the function
    // returns before any page is hidden, so the form keeps its content.
    int selected = -1;
    for (int tab = 0; tab < TabCount; ++tab)
        if (toggles[tab] && toggles[tab] == toggle) selected = tab;
    if (selected < 0) return;
    // The chosen page is hidden along with the rest and shown last. The pages share the label and
    // the toggle row, so hiding another page after showing this one could take those away.
    for (const std::shared_ptr<VerticalLayout>& page : pages)
        if (page) page->Hide();
    for (int tab = 0; tab < TabCount; ++tab) {
        if (!pages[tab]) continue;
        // Set without a signal: the changed signal leads back to SelectTab, so switching a toggle
        // off aloud would select the very tab being left.
        SetCheckBoxSilently(toggles[tab], tab == selected);
    }
    const std::shared_ptr<VerticalLayout> page = pages[selected];
    {
        // The content is what a layout pass reads; passes hold DrawLock.
        std::lock_guard drawing(DrawLock);
        content = page;
    }
    page->Show(true);
    Relayout();
}

// Replaces the "Import" title set by the constructor, and asks for the counts anew on every
// update.
void PACSPatientForm::OnUpdate() { SetTitle(DicomRecordCountsTitle()); }
