#pragma once
// The main tool bar across the top of the window: the search box with its
// Search and Reset buttons and the window buttons in the first row, the
// picture buttons that go home, open and close the tool forms, take a
// screenshot, show the connection status and quit in the second, and in
// passive stereo mode a third row with the stereo controls.
//
// The toggles hold no state of their own that matters: every frame they are
// set from their forms' visibility without firing, so a form closed by its
// own close box unchecks its toggle at the next frame. A form whose slot is
// empty leaves its toggle inert and its menu item out.
//
// Threads: construction and OnUpdate run on the main thread; the buttons'
// handlers, the menu items and the message box answers on the mouse input
// thread. The handlers only show and hide forms, set flags and call the
// document's hooks; the flags they set are atomics or bound variables
// written whole.
#include <memory>
#include <vector>

#include <boost/signals2/connection.hpp>

#include "gui/frames/MinimalForm.h"
#include "gui/root/ControlSlot.h"

class Button;
class Label;
class PictureButton;
class PictureToggleButton;
class SearchBox;
class Slider;
class ToggleButton;

class SearchForm : public MinimalForm {
public:
    // Pictures of the second row.
    static constexpr int HomePicture = 225;
    static constexpr int OverlayPicture = 230;
    static constexpr int OverlayOnPicture = 231;
    static constexpr int ImportPicture = 240;
    static constexpr int VolumesPicture = 245;
    static constexpr int SnapshotPicture = 255;
    static constexpr int StatusPicture = 260;
    static constexpr int QuitPicture = 265;
    static constexpr int QuitPressedPicture = 266;
    static constexpr int RenderingPicture = 276;
    static constexpr int PresenterPicture = 277;
    static constexpr int VRPicture = 284;
    static constexpr int RecorderPicture = 291;
    static constexpr int QuadViewPicture = 162;

    // The layout depends on the session (remote or not), VR mode and passive
    // stereo as they are now; the form is made once, after the agreement.
    // Shows itself without coming to the front and logs "Finished
    // SearchForm".
    SearchForm(String name, int top, int left, int width, int height);
    ~SearchForm() override;

    // Mirrors the toggles, binds the Overlay and Reverse toggles, enables the
    // buttons by the loaded volumes; then MinimalForm's update.
    void OnUpdate() override;

    // Algorithms of the buttons; public so the document and tests reach them
    // as a click would.
    void OnHome();
    void OnQuit();
    void OnScreenshot();
    void OnNetworkStatus();
    // The Import toggle's changed signal: closing the import form also closes
    // a shown alignment form and hides a shown windowing form.
    void OnImportChanged();
    void OnTopChanged();
    void OnMinimize();
    void OnRecenterStereo();

    // Whether the window is kept above the others; bound to "OnTop".
    bool IsOnTop();

    // First row; On Top and Minimize are empty in a remote session.
    std::shared_ptr<Label> searchLabel;
    std::shared_ptr<SearchBox> searchBox;
    std::shared_ptr<Button> goButton;
    std::shared_ptr<Button> resetButton;
    std::shared_ptr<ToggleButton> onTopButton;
    std::shared_ptr<Button> minimizeButton;
    // Second row; Overlay and Snapshot are empty in a remote session, VR
    // outside VR mode.
    std::shared_ptr<PictureButton> homeButton;
    std::shared_ptr<PictureToggleButton> overlayButton;
    std::shared_ptr<PictureToggleButton> importButton;
    std::shared_ptr<PictureToggleButton> volumesButton;
    std::shared_ptr<PictureToggleButton> renderingButton;
    std::shared_ptr<PictureToggleButton> quadViewButton;
    std::shared_ptr<PictureToggleButton> presenterButton;
    std::shared_ptr<PictureToggleButton> recorderButton;
    std::shared_ptr<PictureToggleButton> vrButton;
    std::shared_ptr<PictureButton> snapshotButton;
    std::shared_ptr<PictureToggleButton> statusButton;
    std::shared_ptr<PictureButton> quitButton;
    // Third row: made in every mode, laid out only in passive stereo.
    std::shared_ptr<ToggleButton> reverseEyesButton;
    std::shared_ptr<Button> recenterButton;
    std::shared_ptr<Slider> stereoSlider;

private:
    // A toggle and the form it opens and closes.
    struct FormToggle {
        std::shared_ptr<PictureToggleButton> toggle;
        ControlSlot* form;
    };

    void MakeControls(int lineHeight, bool remote, bool inVR);
    void ConnectControls();
    void AddMenus();
    void LayOut(bool remote, bool passiveStereo);
    // Checked shows the form in front, unchecked hides it.
    void ConnectFormToggle(const FormToggle& pair);
    void EnableByVolumes();

    std::vector<FormToggle> formToggles_;
    bool onTop_ = false;  // bound to onTopButton; read and written whole through atomic references
    std::vector<boost::signals2::scoped_connection> connections_;
};
