#pragma once
// The framebuffer preview: a developer form that shows any attachment of
// the named framebuffers of the registry, the off-screen targets the views,
// the GUI and the volume passes render into. The user picks the framebuffer
// by name, then the attachment by index, and toggles depth instead of
// colour, and blending. The names are listed on the first frame the form is
// shown and each frame while the registry is empty; every choice of a
// framebuffer lists them again. The program makes one, hidden; no command
// shows it.
//
// Threads: the choices run on the mouse input thread, the update and the
// drawing on the main thread.
#include <memory>
#include <vector>

#include <boost/signals2/connection.hpp>

#include "gui/frames/Form.h"

class DropDownBox;
class FBOPreview;
class ToggleButton;

class FBOPreviewForm : public Form {
public:
    // Hidden, with a close box.
    FBOPreviewForm(String name, int topValue, int leftValue, int widthValue, int heightValue);
    ~FBOPreviewForm() override;

    // Lists the names while the list is empty.
    void OnUpdate() override;

    // Empties both lists, then lists the registry's names in its order.
    void RefreshList();
    // Lists the names again; a name whose framebuffer is alive becomes the
    // preview's framebuffer, with one index per colour attachment offered
    // and index 0 shown. A name whose framebuffer is gone changes nothing.
    void OnFramebufferChosen(const String& value);
    // The index as a number; an empty value is 0.
    void OnAttachmentChosen(const String& value);

    std::shared_ptr<DropDownBox> framebufferList;
    std::shared_ptr<DropDownBox> attachmentList;
    std::shared_ptr<ToggleButton> showDepthToggle;
    std::shared_ptr<ToggleButton> showBlendToggle;
    std::shared_ptr<FBOPreview> preview;

private:
    void LayOut();

    std::vector<boost::signals2::scoped_connection> connections_;
};

// The program's framebuffer preview form; empty until the root made it.
// Any thread.
std::shared_ptr<FBOPreviewForm> GetFBOPreviewForm();

// Lets the root make the framebuffer preview ("FBOPreviewForm", a quarter
// of the GUI from the top and left, a third of it wide and high) among its
// standard forms. Called once at start-up, before the root's Initialize.
void InstallFBOPreviewForm();
