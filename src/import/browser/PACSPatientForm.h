#pragma once
// The patient browser: the floating, resizable form from which the user
// picks where scans come from. A row of toggle buttons works as tabs, each
// showing one source panel: "Disc" (a folder the user picks), "PACS" (what
// the storage server received), "Archive" (the local archive; not in a
// remote session), "NiFTi" (the volume files of a folder, NiftiSelectionForm),
// "Image" (picture files to place in the scene or the text window). Its title shows the program's DICOM record counts from its
// first shown frame on.
//
// Every page is a column of the same description label, the same toggle
// row and its own panel; exactly one page is the form's content, the others
// are hidden. Each panel is made once and kept in the process-wide slot of
// its kind (BrowserPanelSlots.h, ImageSelectionFormSlot), the browser in
// PatientBrowserSlot.
//
// Threads: made on the main thread; SelectTab runs on the thread of the
// toggle's signal (the mouse input thread for a click) and changes the
// content under DrawLock; OnUpdate on the main thread. The panels lay the
// browser out again from their own threads under DrawLock.
#include <array>
#include <memory>

#include "gui/frames/Form.h"

class CheckBox;
class Label;
class StoreSCP;
class ToggleButton;
class VerticalLayout;

// What the panels behind the tabs are made with: the storage server whose
// connection the "PACS" tab shows (none: the text stays empty), and whether
// the "Archive" tab lists the archive folder ("--disable-archive" clears it).
struct PatientSources {
    std::shared_ptr<StoreSCP> server;
    bool listArchive = true;
};

class PACSPatientForm : public Form {
public:
    // The tabs in the order of the toggle row. A tab that is not made has
    // neither page nor toggle.
    enum Tab { Disc, PACS, Archive, Nifti, Image, TabCount };

    static constexpr int DescriptionWidth = 400;

    // Builds the form, hidden, its panels in their slots and "Disc" shown;
    // use Create, which also makes the toggles switch the tabs.
    PACSPatientForm(String name, int topValue, int leftValue, int widthValue, int heightValue,
                    const PatientSources& sources = {});
    ~PACSPatientForm() override;

    static std::shared_ptr<PACSPatientForm> Create(String name, int topValue, int leftValue, int widthValue,
                                                   int heightValue, const PatientSources& sources = {});

    // The toggle's page becomes the content and comes to the front, its
    // toggle on and every other off (no signals), the other pages hidden;
    // then the form is laid out again. An empty toggle, or one that is not
    // a tab of this form, changes nothing.
    void SelectTab(const std::shared_ptr<CheckBox>& toggle);
    // The title: "Patients: P, Studies: S, Series: R, Images: I".
    void OnUpdate() override;

    const std::shared_ptr<Label> descriptiveLabel;
    std::array<std::shared_ptr<VerticalLayout>, TabCount> pages;
    std::array<std::shared_ptr<ToggleButton>, TabCount> toggles;
};
