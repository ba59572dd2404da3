/*
 * Builds a patient's row once and then answers the list's repeated size and placement calls from
 * two caches under layoutLock. KnownContentSize measures the content again only after an item
 * changed size, and SetBounds uses that result to decide whether the content needs a new layout.
 * Create connects the button and the patient's signal after construction, because both handlers
 * need a weak pointer to a row that is already shared. OnView makes the study form on demand and
 * keeps it under the separate formLock.
 */
#include "import/studies/PatientSummary.h"

#include <algorithm>
#include <initializer_list>
#include <string>

#include "gui/controls/TreeState.h"
#include "gui/fonts/StartupFonts.h"
#include "gui/layouts/ListLayouts.h"
#include "gui/layouts/SharedSpacers.h"
#include "gui/widgets/Button.h"
#include "gui/widgets/Label.h"
#include "import/dicom/DicomTag.h"
#include "import/studies/PACSStudyForm.h"
#include "import/tree/ImportDicomPatient.h"

std::atomic<std::int32_t> PatientSummary::studyFormCounter{0};

namespace {

// Fixed widths line the columns up between rows of the same kind; a row without an archive date
// has its Patient ID further left.
constexpr int kCountWidth = 50;
constexpr int kDateWidth = 150;
constexpr int kIdWidth = 150;
constexpr int kInfoWidth = 400;

}  // namespace

PatientSummary::PatientSummary(String rowName, std::shared_ptr<ImportDicomPatient> shown)
    : Panel(std::move(rowName), 0, 0, 0, 0), patient(std::move(shown)) {
    // A null patient yields empty texts, so the row still builds, with a count of 0 and only the
    // dashes in its last label.
    const auto tag = [this](DicomTag key) { return patient ? patient->GetTag(key) : String(); };
    buttonView = std::make_shared<Button>("ButtonView", 0, 0, "View");
    studyCount = std::make_shared<Label>("StudyCount", 0, 0, kCountWidth,
                                         std::to_string(patient ? patient->GetStudyCount() : 0), Label::AlignCentre);
    patientId = std::make_shared<Label>("PatientID", 0, 0, kIdWidth, tag(DicomTags::PatientID), Label::AlignLeft);
    // archiveDate stays null for an empty date, and the row then leaves out both the label and the
    // spacer before it.
    if (const String date = patient ? patient->GetArchiveDate() : String(); !date.empty())
        archiveDate = std::make_shared<Label>("ArchiveDate", 0, 0, kDateWidth, date, Label::AlignCentre);
    patientInfo = std::make_shared<Label>(
        "PatientInfo", 0, 0, kInfoWidth,
        tag(DicomTags::PatientName) + " - " + tag(DicomTags::PatientSex) + " - " + tag(DicomTags::PatientAge),
        Label::AlignLeft);

    auto row = std::make_shared<HorizontalLayout>();
    for (const ControlPtr& child : {ControlPtr(buttonView), QuadSpacer, ControlPtr(studyCount)}) row->AddChild(child);
    if (archiveDate) {
        row->AddChild(DefaultSpacer);
        row->AddChild(archiveDate);
    }
    for (const ControlPtr& child : {DefaultSpacer, ControlPtr(patientId), DefaultSpacer, ControlPtr(patientInfo)})
        row->AddChild(child);
    content = row;
    // As the layout places them: a shared spacer not made yet is left out.
    for (const ControlPtr& item : row->CopyChildren())
        if (item) contentItems.push_back(item);
    // No shared pointer owns the row yet; the layout only adds its children
    // to it and keeps no pointer, so a non-owning one serves.
    content->AddToParent(ControlPtr(ControlPtr(), this));
    width = content->GetWidth() + 2 * margin;
    height = content->GetHeight() + 2 * margin;
    // Laid out without DrawLock: no other thread sees the row before it is
    // handed on, and the thread announcing a patient does not wait for the
    // frame being drawn.
    SetBounds(top, left, width, height);
}

PatientSummary::~PatientSummary() {
    // The patient can outlive the row, so its signal must drop this slot. For a row made without a
    // patient the connection is empty and disconnecting does nothing.
    studyConnection.disconnect();
    std::shared_ptr<PACSStudyForm> form;
    {
        std::lock_guard hold(formLock);
        // Copied out so that the root is changed without formLock held.
        form = studyForm;
    }
    if (!form) return;
    if (const std::shared_ptr<Control> root = GetLockedDocument()) root->RemoveChild(form);
}

std::shared_ptr<PatientSummary> PatientSummary::Create(String rowName, std::shared_ptr<ImportDicomPatient> shown) {
    auto row = std::make_shared<PatientSummary>(std::move(rowName), std::move(shown));
    // The row owns the button and shares the patient, so a strong pointer in either handler would
    // form a cycle and the row would never be destroyed.
    const std::weak_ptr<PatientSummary> weak = row;
    row->buttonView->click.connect([weak](auto&&...) {
        if (const std::shared_ptr<PatientSummary> self = weak.lock()) self->OnView();
    });
    if (row->patient)
        row->studyConnection = row->patient->NewStudy.connect([weak](const std::shared_ptr<ImportDicomStudy>& study) {
            if (const std::shared_ptr<PatientSummary> self = weak.lock()) self->OnStudyAdded(study);
        });
    return row;
}

bool PatientSummary::ItemsKeepSizes(const std::vector<int>& itemSizes) const {
    // Two numbers per item: seven items need 14. The cache starts empty, so the first ask fails
    // here and measures.
    if (itemSizes.size() != 2 * contentItems.size()) return false;
    for (std::size_t i = 0; i < contentItems.size(); ++i)
        if (contentItems[i]->GetWidth() != itemSizes[2 * i] || contentItems[i]->GetHeight() != itemSizes[2 * i + 1])
            return false;
    return true;
}

PatientSummary::ContentSize PatientSummary::KnownContentSize() {
    {
        std::lock_guard hold(layoutLock);
        if (ItemsKeepSizes(measured.itemSizes)) return ContentSize{measured.width, measured.height};
    }
    // The items' sizes are taken before the content is measured: an item
    // resized meanwhile no longer matches them, so the next ask measures.
    std::vector<int> itemSizes;
    for (const ControlPtr& item : contentItems) {
        itemSizes.push_back(item->GetWidth());
        itemSizes.push_back(item->GetHeight());
    }
    const ContentSize size{content->GetWidth(), content->GetHeight()};
    // The lock is not held while measuring, so two threads may both measure. The later store wins,
    // and if its sizes are out of date the next comparison rejects it.
    std::lock_guard hold(layoutLock);
    measured = MeasuredContent{std::move(itemSizes), size.width, size.height};
    return size;
}

// This is the content's width without the margins, which SetBounds adds itself. Until content is
// set, the base class answers.
int PatientSummary::GetWidth() { return content ? KnownContentSize().width : Panel::GetWidth(); }

int PatientSummary::GetHeight() { return content ? KnownContentSize().height : Panel::GetHeight(); }

void PatientSummary::SetBounds(int topValue, int leftValue, int widthValue, int heightValue) {
    if (!content) return;
    const int p = margin;
    const auto [contentWidth, contentHeight] = KnownContentSize();
    // With a margin of 10 and content 700 wide, an asked width of 600 becomes 720, while 900 stays
    // 900 and leaves 880 for the content. The asked height is ignored.
    const int w = std::max(contentWidth + 2 * p, widthValue);
    const int h = contentHeight + 2 * p;
    // Runs on every call, before the cache test: a row that only moved needs its new position,
    // though its content keeps its place within it.
    Control::SetBounds(topValue, leftValue, w, h);
    (void)heightValue;
    const ContentLayout wanted{w, h, contentWidth, contentHeight, DefaultFont ? DefaultFont->GetLineHeight() : 0};
    {
        std::lock_guard hold(layoutLock);
        // laidOut starts with -1 in each field, which a real layout does not match, so the first
        // call always goes on to lay out the content.
        if (wanted == laidOut) return;
        laidOut = wanted;
    }
    content->SetBounds(p, p, w - 2 * p, h - 2 * p);
}

void PatientSummary::OnStudyAdded(const std::shared_ptr<ImportDicomStudy>&) {
    // Create connects this slot only when there is a patient, so the pointer is not tested; a
    // direct caller must ensure the same.
    studyCount->SetText(std::to_string(patient->GetStudyCount()));
}

std::shared_ptr<PACSStudyForm> PatientSummary::GetStudyForm() const {
    std::lock_guard hold(formLock);
    return studyForm;
}

void PatientSummary::OnView() {
    std::shared_ptr<PACSStudyForm> form = GetStudyForm();
    if (!form) {
        // Made outside the row's lock, which is never held around a layout.
        const std::int32_t number = studyFormCounter.fetch_add(1);
        const BrowserFormPlace place = PlaceBrowserForm(number);
        const std::shared_ptr<PACSStudyForm> made =
            PACSStudyForm::Create("PACSStudyForm_" + std::to_string(number), place.top, place.left,
                                  StudyFormWidth, place.browserHeight);
        std::lock_guard hold(formLock);
        // Another click may have stored a form since the first look. The form stored first is kept
        // and used by both, and the spare is released with its number used up.
        if (!studyForm) studyForm = made;
        form = studyForm;
    }
    // Skips a form that is still in the root, so repeated clicks add it once.
    if (const std::shared_ptr<Control> root = GetLockedDocument(); root && !root->HasChild(form))
        root->AddChild(form);
    form->ViewPatient(patient);
    // ViewPatient hides the form when the patient is null, so for such a row this call is what
    // shows it.
    form->Show(true);
}
