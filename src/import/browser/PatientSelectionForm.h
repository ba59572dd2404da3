#pragma once
// The panel of a browser tab that lists DICOM patients, one PatientSummary
// row each, in a scrolling list. The panel follows one of the program's
// three trees (its kind's slot, PatientTrees.h): every patient the tree
// announces becomes a row; an empty announcement empties the list. The rows
// can be filtered by name or ID; "Clear Patients" (the context menu)
// empties the panel and puts a new, empty tree in the slot, the old one
// being released on a clean-up thread once the rows are gone.
//
// Threads: patients are announced on the filing thread (a folder scan, a
// storage association, the archive listing), the filter changes on the
// main or mouse input thread, a clear runs on a detached thread. The
// patients list is guarded by the panel's lock, taken after DrawLock: rows
// enter and leave the list under DrawLock then that lock, so a filter's
// rebuild never loses a patient announced meanwhile. A clear does not stop
// a scan that is running: its later files go into the new tree.
#include <boost/signals2/connection.hpp>

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

#include "gui/widgets/Panel.h"
#include "import/tree/DicomDirectory.h"

class PatientSummary;
class ScrollingControl;
class VerticalControlGroup;

class PatientSelectionForm : public Panel {
public:
    // The list and the scroll control are made here; each subclass puts the
    // scroll control into its own layout.
    PatientSelectionForm(String name, int topValue, int leftValue, int widthValue, int heightValue);
    ~PatientSelectionForm() override;

    // The panel's tree: its kind's slot.
    virtual DicomDirectory::Pointer GetDirectory() = 0;
    virtual void SetDirectory(DicomDirectory::Pointer directory) = 0;
    // Follows the new-patient signal of the tree GetDirectory answers,
    // dropping the connection kept before.
    virtual void ConnectDirectory();

    // A row for the patient (the filter does not apply), or an empty list
    // for an empty patient; then the panel and the browser laid out again.
    // While another thread holds DrawLock (a frame being drawn), or rows
    // are placed aside, the row is placed by a task of its own as soon as
    // the lock is free, so the announcing thread never waits for a frame.
    void OnPatientAdded(const ImportDicomPatient::Pointer& patient);
    // The rows announced and not yet in the list put there, and the panel
    // and the browser laid out again; nothing when none waits.
    void PlaceWaitingRows();

    // While one lives, every row announced is placed by the placer task,
    // and it ends with all of them placed: a scan's thread files on while
    // its rows are laid out beside it, many at a time.
    class RowsPlacedAside {
    public:
        explicit RowsPlacedAside(PatientSelectionForm& placing);
        ~RowsPlacedAside();
        RowsPlacedAside(const RowsPlacedAside&) = delete;
        RowsPlacedAside& operator=(const RowsPlacedAside&) = delete;

    private:
        PatientSelectionForm& panel;
    };
    // Rows made anew: every patient for a text of 0 or 1 characters, else
    // those whose lower-cased name or ID holds the lower-cased text.
    void SetFilter(const String& text);
    // Starts the detached task "PatientSelectionForm::ClearPatients".
    void ClearPatients();
    // Empties the panel and gives it a new, empty tree.
    void DoClearPatients();

    // The patients announced since the last clear, in order.
    std::vector<ImportDicomPatient::Pointer> GetPatients() const;
    String GetFilter() const;

    const std::shared_ptr<VerticalControlGroup> patientList;
    const std::shared_ptr<ScrollingControl> scrollPatients;

protected:
    // Drops the kept connection to the tree's signal.
    void DisconnectDirectory();
    // The menu with the one item "Clear Patients".
    std::shared_ptr<Menu> MakeClearMenu();

private:
    static std::shared_ptr<PatientSummary> MakeRow(const ImportDicomPatient::Pointer& patient);

    mutable std::mutex connectionLock;
    boost::signals2::connection connection;  // guarded by connectionLock

    // No patient, no row, none waiting: under DrawLock and the panel's lock.
    void ForgetPatients();
    // Starts the task that places the waiting rows, unless one is started.
    void StartRowPlacer();

    mutable std::mutex patientsLock;  // taken after DrawLock
    std::vector<ImportDicomPatient::Pointer> patients;
    std::vector<Control::ControlPtr> waitingRows;  // announced, not in the list yet
    String filter;
    std::atomic<bool> rowPlacerStarted{false};
    std::atomic<int> scansPlacingRowsAside{0};
};
