#include "import/studies/PACSStudyForm.h"

#include <mutex>
#include <string>

#include "foundation/threads/WorkerThreads.h"
#include "gui/controls/TreeState.h"
#include "gui/frames/OpaqueDrawing.h"
#include "gui/layouts/ListLayouts.h"
#include "gui/layouts/SingleChildLayouts.h"
#include "import/archive/ArchiveStudyForm.h"
#include "import/studies/StudySummary.h"
#include "import/studies/VisibleStudiesForm.h"
#include "import/tree/DicomDirectory.h"

namespace {

// The shared dialog, made by the first study form. Two forms made at once
// must not make two.
std::shared_ptr<ArchiveStudyForm> SharedArchiveStudyForm() {
    static std::mutex makeLock;
    std::lock_guard hold(makeLock);
    std::shared_ptr<ArchiveStudyForm> form = ArchiveStudyFormSlot.Get();
    if (!form) {
        form = ArchiveStudyForm::Create("ArchiveStudyForm", 0, 0, 512, 50);
        ArchiveStudyFormSlot.Set(form);
    }
    return form;
}

}  // namespace

String DicomRecordCountsTitle() {
    const DicomRecordCounts counts = GetDicomRecordCounts();
    return "Patients: " + std::to_string(counts.patients) + ", Studies: " + std::to_string(counts.studies) +
           ", Series: " + std::to_string(counts.series) + ", Images: " + std::to_string(counts.images);
}

PACSStudyForm::PACSStudyForm(String formName, int topValue, int leftValue, int widthValue, int heightValue)
    : Form(std::move(formName), topValue, leftValue, widthValue, heightValue, true),
      visibleStudies(std::make_shared<VisibleStudiesForm>("VisibleStudiesForm", 0, 0, ListWidth, ListHeight)) {
    SetTitle("Import");
    // The frame's fill lets a tenth of what lies behind through; the body
    // is filled with the colour it shows over black.
    drawBackground = true;
    backgroundColor = Color(24, 29, 39, 255);
    const std::shared_ptr<ArchiveStudyForm> archiveForm = SharedArchiveStudyForm();
    if (const std::shared_ptr<Control> root = GetLockedDocument(); root && !root->HasChild(archiveForm))
        root->AddChild(archiveForm);
    auto row = std::make_shared<HorizontalLayout>();
    row->AddChild(std::make_shared<StretchFullLayout>(visibleStudies));
    content = row;
    // No shared pointer owns the form yet; the layout only adds its
    // children to it and keeps no pointer, so a non-owning one serves.
    content->AddToParent(ControlPtr(ControlPtr(), this));
    resizableLeft = true;
    resizableRight = true;
    resizableTop = true;
    resizableBottom = true;
    Relayout();
}

PACSStudyForm::~PACSStudyForm() = default;

std::shared_ptr<PACSStudyForm> PACSStudyForm::Create(String formName, int topValue, int leftValue, int widthValue,
                                                     int heightValue) {
    auto form = std::make_shared<PACSStudyForm>(std::move(formName), topValue, leftValue, widthValue, heightValue);
    const std::weak_ptr<PACSStudyForm> weak = form;
    // After the form's own handler, which hides it.
    form->closeBox->click.connect([weak](auto&&...) {
        if (const std::shared_ptr<PACSStudyForm> self = weak.lock()) self->ViewPatient(nullptr);
    });
    form->closeBox->click.connect([weak](auto&&...) {
        const std::shared_ptr<PACSStudyForm> self = weak.lock();
        if (!self) return;
        if (const std::shared_ptr<Control> root = GetLockedDocument()) root->RemoveChild(self);
    });
    return form;
}

void PACSStudyForm::Draw() {
    const OpaqueDrawing opaque;
    Form::Draw();
}

void PACSStudyForm::OnUpdate() { SetTitle(DicomRecordCountsTitle()); }

void PACSStudyForm::ViewPatient(const std::shared_ptr<ImportDicomPatient>& patient) {
    const auto self = std::static_pointer_cast<PACSStudyForm>(shared_from_this());
    RunAsync("PACSStudyForm::ViewPatient", [self, patient] { self->visibleStudies->SetPatient(patient); });
    if (patient)
        Show(true);
    else
        Hide();
}

void PACSStudyForm::ViewRecent() {
    const auto self = std::static_pointer_cast<PACSStudyForm>(shared_from_this());
    RunAsync("PACSStudyForm::ViewRecent", [self] { self->visibleStudies->ShowRecent(); });
    Show(true);
}
