#pragma once
// The orientation key: the small docked companion of the scene, titled
// "Key". It shows the click position in two extra slice views (sagittal and
// coronal), names the structure last selected, steps the click slice by
// slice through the scan images ("Up", "Down"), and opens and closes the
// alignment workspace with its "QuadView" toggle, which follows the
// workspace however that is opened or closed.
//
// Threads: OnUpdate (and the first-time wiring of "Up" and "Down" in it)
// on the main thread; the buttons' and the toggle's slots on the mouse
// input thread. Connecting from the main thread while the mouse thread may
// emit is covered by the signals' own locking.
#include <functional>
#include <memory>
#include <vector>

#include <boost/signals2/connection.hpp>

#include "gui/frames/MinimalForm.h"

class DropDownBox;
class KeyAlignView;
class Label;
class PictureButton;
class PictureToggleButton;

class KeyForm : public MinimalForm {
public:
    static constexpr int UpSlicePicture = 155;
    static constexpr int DownSlicePicture = 156;
    static constexpr int QuadViewPicture = 162;

    // Made hidden, resizable at no edge.
    KeyForm(String name, int top, int left, int width, int height);
    ~KeyForm() override;

    // Title, label, the QuadView mirror, the base form's update, the
    // first-time wiring of "Up" and "Down", then the edges that resize.
    void OnUpdate() override;
    // Docked for the scene: not movable, the auto-hide toggle on the right
    // edge in full-screen mode (none otherwise), auto-hide on. The base
    // form's own Dock (its minimize box's) stays MinimalForm::Dock.
    virtual void Dock();

    // The alignment workspace shown in front, or hidden; nothing without it.
    void OnQuadViewChecked();
    void OnQuadViewUnchecked();
    // The unplaced "Main View" choice: an empty selection goes back to the
    // first entry.
    void OnMainViewChanged();

    // The document's tumour-mode flag (the scene is up); set by the
    // document before the form is shown. Empty reads as off.
    std::function<bool()> tumorMode;

    std::shared_ptr<PictureButton> upSlice;
    std::shared_ptr<PictureButton> downSlice;
    std::shared_ptr<PictureToggleButton> enableAlignButton;
    std::shared_ptr<Label> labelText;
    std::shared_ptr<KeyAlignView> keySagittal;
    std::shared_ptr<KeyAlignView> keyCoronal;
    // Built but kept out of the layout, so never shown.
    std::shared_ptr<Label> labelMainView;
    std::shared_ptr<DropDownBox> dropDownMainView;

private:
    void MakeControls();
    void LayOut();
    // "Up" and "Down" to the scene's body area of each click, once a body
    // area exists.
    void WireSliceButtons();

    String shownLabel_;
    std::vector<boost::signals2::scoped_connection> connections_;
};
