#pragma once
// The volume list form, "Volumes and Objects": on the right every volume of
// the scan set and, after a rule, of the object set as one row each in a
// scrolling list, with buttons to remove all scans or all objects and to
// clear the alignments; on the left a preview of the scene in one chosen
// projection (axial, sagittal, coronal or 3D) showing all volumes or only
// the selected one, with toggles for what it shows, and the transfer-
// function editor of the selected volume under it. The title carries the
// scan set's hash while scans are loaded.
//
// The form fills the GUI below the tool bar and can be neither moved,
// resized, detached nor minimised; every frame it puts itself in front of
// the document's other children. While no scan is loaded it hides itself
// at every update.
//
// Threads: the per-frame update and the list rebuild (on
// VolumeTexture::TexturesModifiedSignal, while the render task queue is
// drained) run on the main thread; the toggles' and buttons' handlers on
// the mouse input thread. Handlers change the sets only; the set's posted
// task rebuilds the list.
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include <boost/signals2/connection.hpp>

#include "gui/frames/MinimalForm.h"

class BodyArea2DView;
class BodyArea3DView;
class Button;
class CheckBox;
class HorizontalLayout;
class Label;
class ScrollingControl;
class ToggleButton;
class VerticalControlGroup;
class WindowHistogram;

class VolumeForm : public MinimalForm {
public:
    static constexpr int ViewAxial = 0;
    static constexpr int ViewSagittal = 1;
    static constexpr int ViewCoronal = 2;
    static constexpr int View3D = 3;

    // Hidden; builds the controls and places itself over the GUI below the
    // tool bar; listens for changes of the volume sets, leaving the list
    // empty until the first one.
    VolumeForm(String name, int top, int left, int width, int height);
    ~VolumeForm() override;

    void OnUpdate() override;
    // Hides the key-point alignment form, takes the keyboard focus and shows.
    void Show(bool bringToFront) override;
    void Hide() override;

    void RebuildVolumeList();
    void OnViewToggle(const std::shared_ptr<CheckBox>& toggle);
    void OnShowAllChanged();
    void OnShowSelectedChanged();
    void OnStructuresOnChanged();
    void OnStructuresOffChanged();
    void OnRemoveAllScans();
    void OnRemoveAllObjects();
    void OnClearAlignments();
    void BuildControlRows();
    void BuildLeftColumn();

    int GetViewIndex() const { return viewIndex_.load(); }

    std::shared_ptr<Label> labelProjection;
    std::shared_ptr<ToggleButton> toggleAxial;
    std::shared_ptr<ToggleButton> toggleSagittal;
    std::shared_ptr<ToggleButton> toggleCoronal;
    std::shared_ptr<ToggleButton> toggle3D;
    std::shared_ptr<BodyArea2DView> keyAxialQuad;
    std::shared_ptr<BodyArea2DView> keySagittalQuad;
    std::shared_ptr<BodyArea2DView> keyCoronalQuad;
    std::shared_ptr<BodyArea3DView> key3DQuad;
    std::shared_ptr<Label> labelView;
    std::shared_ptr<ToggleButton> toggleAll;
    std::shared_ptr<ToggleButton> toggleSingle;
    std::shared_ptr<Label> labelStructures;
    // Both named "ToggleStructures".
    std::shared_ptr<ToggleButton> toggleStructuresOn;
    std::shared_ptr<ToggleButton> toggleStructuresOff;
    std::shared_ptr<WindowHistogram> histogram;
    std::shared_ptr<VerticalControlGroup> volumes;
    std::shared_ptr<ScrollingControl> scrollVolumes;
    std::shared_ptr<VerticalControlGroup> leftSide;
    std::shared_ptr<Button> buttonRemoveAllScans;
    std::shared_ptr<Button> buttonRemoveAllObjects;
    std::shared_ptr<Button> buttonClearAlignments;

    std::shared_ptr<HorizontalLayout> projectionRow;
    std::shared_ptr<HorizontalLayout> showScansRow;
    std::shared_ptr<HorizontalLayout> structuresRow;
    std::shared_ptr<HorizontalLayout> buttonRow;

private:
    void MakeControls(int width, int height);
    void LayOut();
    void Connect();
    // The preview of the current view index.
    std::shared_ptr<Control> CurrentView() const;
    // The four previews, in view-index order.
    std::vector<std::shared_ptr<Control>> Views() const;

    std::atomic<std::int32_t> viewIndex_{ViewAxial};
    std::vector<boost::signals2::scoped_connection> connections_;
};
