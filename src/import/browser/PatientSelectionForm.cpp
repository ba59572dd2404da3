#include "import/browser/PatientSelectionForm.h"

#include "foundation/logging/Log.h"
#include "foundation/threads/Semaphore.h"
#include "foundation/threads/WorkerThreads.h"
#include "gui/controls/TreeState.h"
#include "gui/groups/ControlGroup.h"
#include "gui/scrolling/ScrollingControl.h"
#include "gui/widgets/Menu.h"
#include "import/browser/BrowserPanelParts.h"
#include "import/browser/PatientRowOrder.h"
#include "import/dicom/DicomTag.h"
#include "import/studies/PatientSummary.h"

PatientSelectionForm::PatientSelectionForm(String formName, int topValue, int leftValue, int widthValue,
                                           int heightValue)
    : Panel(std::move(formName), topValue, leftValue, widthValue, heightValue),
      patientList(std::make_shared<VerticalControlGroup>("ListPatients", 0, 0, 300, 200, true)),
      scrollPatients(std::make_shared<ScrollingControl>("ScrollPatients", 0, 0, 300, 200)) {
    contextMenu = MakeClearMenu();
    patientList->SetSortFunction(ComparePatientRows);
    patientList->contextMenu = contextMenu;
    // A disc or archive can list hundreds of patients; their rows only draw.
    scrollPatients->drawsOnlyItemsInView = true;
    scrollPatients->SetContent(patientList);
}

PatientSelectionForm::~PatientSelectionForm() { DisconnectDirectory(); }

std::shared_ptr<Menu> PatientSelectionForm::MakeClearMenu() {
    auto menu = std::make_shared<Menu>();
    // The menu lives in the panel (or its list), so it never outlives it.
    menu->AddItem("Clear Patients", [this] { ClearPatients(); });
    return menu;
}

void PatientSelectionForm::DisconnectDirectory() {
    boost::signals2::connection old;
    {
        std::lock_guard hold(connectionLock);
        old = connection;
        connection = {};
    }
    old.disconnect();
}

void PatientSelectionForm::ConnectDirectory() {
    const DicomDirectory::Pointer directory = GetDirectory();
    boost::signals2::connection made;
    if (directory) {
        const std::weak_ptr<PatientSelectionForm> weak =
            std::static_pointer_cast<PatientSelectionForm>(shared_from_this());
        made = directory->NewPatient.connect([weak](const ImportDicomPatient::Pointer& patient) {
            if (const std::shared_ptr<PatientSelectionForm> self = weak.lock()) self->OnPatientAdded(patient);
        });
    }
    boost::signals2::connection old;
    {
        std::lock_guard hold(connectionLock);
        old = connection;
        connection = made;
    }
    old.disconnect();
}

std::shared_ptr<PatientSummary> PatientSelectionForm::MakeRow(const ImportDicomPatient::Pointer& patient) {
    return PatientSummary::Create("PatientSummary", patient);
}

void PatientSelectionForm::OnPatientAdded(const ImportDicomPatient::Pointer& patient) {
    if (!patient) {
        std::lock_guard draw(DrawLock);
        ForgetPatients();
        RelayoutPanelAndBrowser(*this);
        return;
    }
    // The row is made before any lock: it lays itself out.
    const std::shared_ptr<PatientSummary> row = MakeRow(patient);
    {
        std::lock_guard hold(patientsLock);
        patients.push_back(patient);
        waitingRows.push_back(row);
    }
    // While a frame is drawn the announcing thread would wait for its end;
    // a placer task waits instead, and places at once every row announced
    // meanwhile. During a scan every row goes to the placer, so the filing
    // thread never lays out.
    std::unique_lock draw(DrawLock, std::defer_lock);
    if (scansPlacingRowsAside.load() == 0 && draw.try_lock())
        PlaceWaitingRows();
    else
        StartRowPlacer();
}

PatientSelectionForm::RowsPlacedAside::RowsPlacedAside(PatientSelectionForm& placing) : panel(placing) {
    ++panel.scansPlacingRowsAside;
}

PatientSelectionForm::RowsPlacedAside::~RowsPlacedAside() {
    --panel.scansPlacingRowsAside;
    panel.PlaceWaitingRows();
}

void PatientSelectionForm::ForgetPatients() {
    std::lock_guard draw(DrawLock);
    std::lock_guard hold(patientsLock);
    patients.clear();
    waitingRows.clear();
    patientList->ClearChildren();
}

void PatientSelectionForm::PlaceWaitingRows() {
    std::lock_guard draw(DrawLock);
    {
        std::lock_guard hold(patientsLock);
        // Placed already by another thread, layouts included.
        if (waitingRows.empty()) return;
        // The relayouts below place them; a pass of the list's own here
        // would be a fourth walk over every row.
        patientList->AppendItems(waitingRows);
        waitingRows.clear();
    }
    RelayoutPanelAndBrowser(*this);
}

void PatientSelectionForm::StartRowPlacer() {
    if (rowPlacerStarted.exchange(true)) return;
    const std::weak_ptr<PatientSelectionForm> weak =
        std::static_pointer_cast<PatientSelectionForm>(shared_from_this());
    RunAsync("PatientSelectionForm::PlaceRows", [weak] {
        const std::shared_ptr<PatientSelectionForm> self = weak.lock();
        if (!self) return;
        std::lock_guard draw(DrawLock);
        // Cleared before the rows are taken: a row that comes later either
        // finds DrawLock free or starts the next placer.
        self->rowPlacerStarted = false;
        self->PlaceWaitingRows();
    });
}

namespace {

bool MatchesFilter(const ImportDicomPatient& patient, const String& lowered) {
    if (lowered.size() < 2) return true;
    const String name = patient.GetTag(DicomTags::PatientName).ToLower();
    const String id = patient.GetTag(DicomTags::PatientID).ToLower();
    return name.find(lowered) != String::npos || id.find(lowered) != String::npos;
}

}  // namespace

void PatientSelectionForm::SetFilter(const String& text) {
    const String lowered = text.ToLower();
    std::vector<ImportDicomPatient::Pointer> shown;
    {
        std::lock_guard hold(patientsLock);
        filter = lowered;
        shown = patients;
    }
    // Rows are made outside the locks; a patient announced meanwhile gets
    // its row below, whatever the filter says, as announcements always do.
    std::vector<Control::ControlPtr> rows;
    for (const ImportDicomPatient::Pointer& patient : shown)
        if (patient && MatchesFilter(*patient, lowered)) rows.push_back(MakeRow(patient));
    {
        std::lock_guard draw(DrawLock);
        std::lock_guard hold(patientsLock);
        // Every patient's row is made here, the waiting ones' too.
        waitingRows.clear();
        patientList->ClearChildren();
        for (std::size_t i = shown.size(); i < patients.size(); ++i) rows.push_back(MakeRow(patients[i]));
        if (!rows.empty()) patientList->AddItems(rows);
        patientList->Relayout();
        Relayout();
    }
}

std::vector<ImportDicomPatient::Pointer> PatientSelectionForm::GetPatients() const {
    std::lock_guard hold(patientsLock);
    return patients;
}

String PatientSelectionForm::GetFilter() const {
    std::lock_guard hold(patientsLock);
    return filter;
}

void PatientSelectionForm::ClearPatients() {
    const auto self = std::static_pointer_cast<PatientSelectionForm>(shared_from_this());
    RunAsync("PatientSelectionForm::ClearPatients", [self] { self->DoClearPatients(); });
}

void PatientSelectionForm::DoClearPatients() {
    Log("Clearing Loaded Patients");
    DisconnectDirectory();
    auto kept = std::make_shared<DicomDirectory::Pointer>(GetDirectory());
    auto a = std::make_shared<Semaphore>(0);
    auto b = std::make_shared<Semaphore>(0);
    ForgetPatients();
    const auto self = std::static_pointer_cast<PatientSelectionForm>(shared_from_this());
    RunAsync("PatientSelectionForm::DoClearPatients", [self, kept, a, b] {
        a->Wait(-1);
        // The list was emptied above; emptying it again here would also
        // drop the rows of patients a running scan has filed into the new
        // tree since it was connected, so only the layouts run.
        RelayoutPanelAndBrowser(*self);
        // The old tree goes here when nothing else holds it.
        kept->reset();
        b->Release();
    });
    SetDirectory(std::make_shared<DicomDirectory>());
    ConnectDirectory();
    a->Release();
    b->Wait(-1);
}
