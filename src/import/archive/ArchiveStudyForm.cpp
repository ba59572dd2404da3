/*
 * Builds the archive dialog and turns a click on its button into one call of the current callback.
 * Create makes the form and wires the buttons once; each Open then refills the boxes and swaps the
 * callback before showing it. OnArchive reads the boxes back, cleans the texts and emits
 * archiveRequest, whereas OnCancel emits nothing. The same two character filters serve the typed
 * keys, the proposed ID and the final texts, so a change to one reaches all three.
 */
#include "import/archive/ArchiveStudyForm.h"

#include <cctype>
#include <initializer_list>

#include "gui/layouts/ListLayouts.h"
#include "gui/layouts/SharedSpacers.h"
#include "gui/layouts/SingleChildLayouts.h"
#include "gui/text/TextFilters.h"
#include "gui/widgets/Button.h"
#include "gui/widgets/Label.h"
#include "gui/widgets/TextBox.h"

namespace {

constexpr const char* Caption =
    "Please enter a Patient ID and a Description for this study; this information will be used to lookup the "
    "study later.  It's important not to use any patient-identifying information to remain HIPAA Compliant.  "
    "(For example, use a description along the lines of 'Left Occipital Lobe GBM PostOp')";

// Shared by both field labels, so that the two text boxes start in the same column.
constexpr int LabelWidth = 120;
constexpr int PatientIdWidth = 200;
constexpr int DescriptionWidth = 400;

// Letters and digits of the C locale only, whatever locale the process runs in.
int IsPatientIdChar(int character) {
    return (character >= '0' && character <= '9') || (character >= 'A' && character <= 'Z') ||
           (character >= 'a' && character <= 'z');
}

// The characters of the text that the filter accepts, in order: text set or
// pasted passes the same filter as typed text.
String Filtered(const String& text, int (*accepts)(int)) {
    // With the patient ID filter, "AB-12 c" becomes "AB12c". The cast to unsigned char hands the
    // filter a value from 0 to 255, never a negative one.
    String kept;
    for (const char character : text)
        if (accepts(static_cast<unsigned char>(character))) kept.push_back(character);
    return kept;
}

// Adapts IsDescriptionChar to the int(int) function pointer that Filtered takes.
int AcceptsDescriptionChar(int character) { return int(IsDescriptionChar(character)); }

template <typename Layout>
std::shared_ptr<Layout> Line(std::initializer_list<Control::ControlPtr> children) {
    auto layout = std::make_shared<Layout>();
    for (const Control::ControlPtr& child : children) layout->AddChild(child);
    return layout;
}

}  // namespace

ArchiveStudyForm::ArchiveStudyForm(String formName, int topValue, int leftValue, int widthValue, int heightValue)
    : Form(std::move(formName), topValue, leftValue, widthValue, heightValue, true) {
    SetTitle("Study Archival");
    labelCaption = std::make_shared<Label>("LabelCaption", 0, 0, 0, Caption, Label::AlignLeft);
    labelPatientId = std::make_shared<Label>("LabelPatientID", 0, 0, LabelWidth, "Patient ID: ", Label::AlignRight);
    textPatientId = std::make_shared<TextBox>("TextPatientID", 0, 0, PatientIdWidth, false);
    textPatientId->filter = IsPatientIdChar;
    labelPatientDescription =
        std::make_shared<Label>("LabelPatientDescription", 0, 0, LabelWidth, "Description: ", Label::AlignRight);
    textPatientDescription = std::make_shared<TextBox>("TextPatientDescription", 0, 0, DescriptionWidth, false);
    textPatientDescription->filter = AcceptsDescriptionChar;
    buttonArchive = std::make_shared<Button>("ButtonArchive", 0, 0, "Archive");
    buttonCancel = std::make_shared<Button>("ButtonCancel", 0, 0, "Cancel");

    content = Line<VerticalLayout>(
        {std::make_shared<StretchHorizontalLayout>(labelCaption), DoubleSpacer,
         std::make_shared<StretchHorizontalLayout>(
             Line<HorizontalLayout>({labelPatientId, DefaultSpacer, textPatientId})),
         DefaultSpacer,
         std::make_shared<StretchHorizontalLayout>(
             Line<HorizontalLayout>({labelPatientDescription, DefaultSpacer, textPatientDescription})),
         DoubleSpacer,
         std::make_shared<AlignLayout>(AlignLayout::CenterHorizontal,
                                       Line<HorizontalLayout>({DefaultSpacer, buttonArchive, DefaultSpacer,
                                                               buttonCancel, DefaultSpacer}))});
    // No shared pointer owns the form yet; the layout only adds its children
    // to it and keeps no pointer, so a non-owning one serves.
    content->AddToParent(ControlPtr(ControlPtr(), this));
    Relayout();
}

ArchiveStudyForm::~ArchiveStudyForm() = default;

// The buttons are connected here and not in the constructor because the slots need a weak pointer
// to the form, which exists only once make_shared has returned.
std::shared_ptr<ArchiveStudyForm> ArchiveStudyForm::Create(String formName, int topValue, int leftValue,
                                                           int widthValue, int heightValue) {
    auto form = std::make_shared<ArchiveStudyForm>(std::move(formName), topValue, leftValue, widthValue, heightValue);
    // The form owns the buttons and their signals own the slots, so a shared pointer captured
    // there would form a cycle and the form would never be freed. Locking the weak one also keeps
    // the form alive while its handler runs, and a click after its end does nothing.
    const std::weak_ptr<ArchiveStudyForm> weak = form;
    form->buttonArchive->click.connect([weak](auto&&...) {
        if (const auto self = weak.lock()) self->OnArchive();
    });
    form->buttonCancel->click.connect([weak](auto&&...) {
        if (const auto self = weak.lock()) self->OnCancel();
    });
    return form;
}

void ArchiveStudyForm::Open(const String& patientId, Callback callback) {
    textPatientId->SetText(Filtered(patientId, IsPatientIdChar));
    textPatientDescription->SetText(String());
    // The signal outlives each showing: without this, one click on Archive would also call the
    // callbacks of earlier Opens, which belong to other studies.
    archiveRequest.disconnect_all_slots();
    archiveRequest.connect(std::move(callback));
    CentreOnGui();
    Show(true);
}

void ArchiveStudyForm::OnArchive() {
    // The box's own filter is asked only for typed characters, as Ctrl+V goes to Paste before that
    // test, so the text is filtered again here. Trimming comes second because a dropped character
    // may leave a space at an end.
    const String description = Filtered(textPatientDescription->GetText(), AcceptsDescriptionChar).Trim();
    const String patientId = Filtered(textPatientId->GetText(), IsPatientIdChar).Trim();
    // The slot runs inside this call, so the dialog hides only after the callback has returned.
    // Empty texts are passed on as they are; the callback has to deal with them.
    archiveRequest(patientId, description);
    Hide();
}

void ArchiveStudyForm::OnCancel() {
    // Goes through the close box so that both ways of dismissing the dialog take the same path.
    // The callback stays connected, uncalled, until the next Open replaces it.
    if (closeBox) closeBox->PerformClick();
}

void ArchiveStudyForm::OnMouseMove(MouseEventArgs& e) { e.consumed = true; }

void ArchiveStudyForm::OnLeftClick(MouseEventArgs& e) { e.consumed = true; }
