#pragma once
// One row of the volume list: a loaded volume's name, size, data range and
// kind with the per-volume actions: order arrows, visibility, removal after
// a confirmation, the mask tool, a named image filter and, for a volume of
// four components (a deformation field), the link to the body area. A click
// on the row's background selects its volume; the selected or linked row
// is drawn highlighted, and its tooltip shows the alignment matrices of the
// volume and of its set.
//
// VolumeTextureInfo holds the controls every row has and sizes the row to
// its content; ScanVolumeTextureInfo adds the rest, holds the volume
// (strongly, until the row is destroyed or removes the volume) and carries
// the behaviour.
//
// Threads: rows are made and updated on the main thread (by the volume
// form's rebuild and per-frame update); the handlers and the background
// click run on the mouse input thread. The volume pointer lives under the
// protector's lock; set operations take the set's own locks; the highlight,
// the arrows' visibility and the tooltip are written only by OnUpdate.
// Handlers change sets and never the list: the set's posted task rebuilds
// it on the main thread.
#include <cstdint>
#include <memory>
#include <vector>

#include <boost/signals2/connection.hpp>

#include "gui/widgets/Panel.h"
#include "volume/data/BasicVolumeTexture.h"

class Button;
class DownButton;
class DropDownBox;
class Label;
class ToggleButton;
class UpButton;

class VolumeTextureInfo : public Panel {
public:
    static constexpr Color RowBorder{0, 0, 255, 255};

    VolumeTextureInfo(String name, int top, int left, int width, int height);
    ~VolumeTextureInfo() override;

    // The content's preferred size plus the margin on every side, whatever
    // size is offered; nothing without a content.
    void SetBounds(int top, int left, int width, int height) override;

    std::shared_ptr<UpButton> moveUp;
    std::shared_ptr<DownButton> moveDown;
    std::shared_ptr<ToggleButton> buttonVisible;
    std::shared_ptr<Button> buttonDelete;
};

class ScanVolumeTextureInfo : public VolumeTextureInfo, public BasicVolumeTextureProtector {
public:
    static constexpr Color HighlightBackground{64, 64, 64, 255};
    static constexpr int ConfirmType = 10;  // Yes and Cancel
    static const char* const ConfirmCaption;
    static const char* const ConfirmMessage;

    ScanVolumeTextureInfo(String name, int top, int left, int width, int height,
                          const BasicVolumeTexture::Pointer& volume);
    ~ScanVolumeTextureInfo() override;

    // Made with make-shared, as the volume form makes every row.
    static std::shared_ptr<ScanVolumeTextureInfo> Create(String name, int top, int left, int width, int height,
                                                         const BasicVolumeTexture::Pointer& volume);

    // Highlight, the link toggle, the arrows and the tooltip from the set;
    // the link toggle hidden for a volume without four components.
    void OnUpdate() override;
    // Selects the volume; a volume outside the scan set is also linked to
    // the body area. Consumed only with a volume.
    void OnLeftClick(MouseEventArgs& e) override;

    void SelectVolume();
    void OnMoveUp();
    void OnMoveDown();
    // Asks "Confirm Volume Removal"; the answer keeps the row alive.
    void OnRemove();
    void OnRemoveAnswer(std::int32_t answer);
    void OnDeformationToggled();
    void OnMask();
    void OnFilter();

    std::shared_ptr<ToggleButton> buttonDeformation;
    std::shared_ptr<Button> buttonMask;
    std::shared_ptr<DropDownBox> dropDownFilters;
    std::shared_ptr<Button> buttonDoFilter;
    std::shared_ptr<Label> imageName;
    std::shared_ptr<Label> imageSize;
    std::shared_ptr<Label> imageType;
    std::shared_ptr<Label> imageMaximums;

private:
    void MakeControls(const BasicVolumeTexture::Pointer& volume);
    void LayOut();
    void Connect();
    // The volume and its set, both present, or an empty set.
    std::shared_ptr<VolumeTexture> GetSet(const BasicVolumeTexture::Pointer& volume) const;

    std::vector<boost::signals2::scoped_connection> connections_;
};
