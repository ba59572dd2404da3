#pragma once
// The dialog that asks for the anonymous identity under which a study goes
// into the local archive: a patient ID (letters and digits) and a
// description. One instance serves the program; each Open hands it a new
// callback, which "Archive" calls with the two trimmed texts. "Cancel" and
// the close box hide it. The dialog does not move or take the focus away on
// a click in its body: its two mouse handlers only consume the event.
//
// Threads: everything runs on the mouse input thread; the request signal
// keeps its connections under its own lock.
#include <functional>
#include <memory>

#include <boost/signals2/signal.hpp>

#include "gui/frames/Form.h"

class Button;
class Label;
class TextBox;

class ArchiveStudyForm : public Form {
public:
    using Callback = std::function<void(String patientId, String description)>;

    // Builds the dialog, hidden; use Create, which also connects the buttons.
    ArchiveStudyForm(String name, int topValue, int leftValue, int widthValue, int heightValue);
    ~ArchiveStudyForm() override;

    static std::shared_ptr<ArchiveStudyForm> Create(String name, int topValue, int leftValue, int widthValue,
                                                    int heightValue);

    // Proposes `patientId` through the ID box's filter (the study rows
    // propose nothing: the box starts empty, so that the patient's real ID
    // is never archived by a click), empties the description, makes `callback` the
    // only one connected, centres the dialog and shows it in front.
    void Open(const String& patientId, Callback callback);
    // The request with both texts filtered (pasted text too) and trimmed at
    // their ends, then hidden.
    void OnArchive();
    // Clicks the close box.
    void OnCancel();

    void OnMouseMove(MouseEventArgs& e) override;
    void OnLeftClick(MouseEventArgs& e) override;

    std::shared_ptr<Label> labelCaption;
    std::shared_ptr<Label> labelPatientId;
    std::shared_ptr<TextBox> textPatientId;
    std::shared_ptr<Label> labelPatientDescription;
    std::shared_ptr<TextBox> textPatientDescription;
    std::shared_ptr<Button> buttonArchive;
    std::shared_ptr<Button> buttonCancel;

    boost::signals2::signal<void(String, String)> archiveRequest;
};
