#pragma once
// The tile of one volume file in a NIfTI collection's preview row: a fixed
// 256 x 256 borderless panel with the file's middle slice in a
// WindowedVolumeView, the file's name in the label "LabelFileName" over the
// view's top-left corner (tiles of one folder look alike otherwise), and
// the picture button "ButtonImport" ("+", no caption) kept over the view's
// bottom-right corner, which opens the NIfTI import's prompt for the file.
//
// The tile holds its file weakly: the tab's directory owns it, and a tile
// never keeps the volume of a cleared tab alive.
//
// Threads: Create runs on the thread that adds the file to the row (the
// folder scan's, or the OpenGL worker in a collection form's view task).
// The view and the button are made at once when that thread has a current
// OpenGL context (the view renders there; its render completes its commands
// before the main thread may draw it), else in the render task
// "NiftiFilesPreview::SetupControls", which skips a tile gone by then.
// Update runs on the main thread, the click on the mouse input thread; the
// parts' lock guards the two pointers the set-up writes once.
#include <memory>
#include <mutex>

#include "gui/widgets/Panel.h"

class NiftiFile;
class Label;
class PictureButton;
class WindowedVolumeView;

class NiftiFilesPreview : public Panel {
public:
    static constexpr int Size = 256;
    static constexpr int ButtonSize = 16;
    static constexpr int ImportPicture = 281;

    // The empty tile; Create also sets up its controls.
    NiftiFilesPreview(String name, std::weak_ptr<NiftiFile> file);
    ~NiftiFilesPreview() override;

    static std::shared_ptr<NiftiFilesPreview> Create(String name, std::weak_ptr<NiftiFile> file);

    // Takes the position only: the tile keeps its own size.
    void SetBounds(int topValue, int leftValue, int widthValue, int heightValue) override;
    // Keeps the button at the view's bottom-right and in front.
    void Update() override;

    // Needs a current context: the view given the file's image, then the
    // button; nothing when the file is gone or the controls exist.
    void SetupControls();

    std::shared_ptr<NiftiFile> GetFile() const { return file.lock(); }
    std::shared_ptr<WindowedVolumeView> GetView() const;
    std::shared_ptr<PictureButton> GetImportButton() const;

private:
    void PlaceButton();

    const std::weak_ptr<NiftiFile> file;
    mutable std::mutex partsLock;
    std::shared_ptr<WindowedVolumeView> view;      // guarded by partsLock
    std::shared_ptr<PictureButton> buttonImport;   // guarded by partsLock
    std::shared_ptr<Label> labelFileName;          // guarded by partsLock
};
