#pragma once
// The "Image" tab: picture files of folders the user picks, as a sorted
// list of thumbnails (ImageFilePreview). "Disc" opens the folder dialog; the
// chosen folder is scanned on the OpenGL worker, where each file that makes
// a new texture becomes a thumbnail. A second folder adds to the list;
// "Clear" empties it, also on the worker, so a "Clear" pressed during a scan
// takes effect after that scan.
//
// Threads: the buttons' clicks run on the mouse input thread, the dialog's
// completion on its own thread, the scan, the thumbnails' making and the
// clearing on the OpenGL worker, drawing on the main thread. The list
// changes under the child-list lock and is laid out under DrawLock.
#include <memory>
#include <optional>
#include <vector>

#include "gl/textures/PictureDecoding.h"
#include "gui/root/ControlSlot.h"
#include "gui/widgets/Panel.h"

class ControlLifetime;
class DynamicControlGroup;
class ImageFilePreview;
class Label;
class OpenFolderDialog;
class PictureButton;
class ProgressBarForm;
class ScrollingControl;

class ImageSelectionForm : public Panel {
public:
    static constexpr int DiscPicture = 176;
    static constexpr int ClearPicture = 170;

    // Use Create: the folder dialog and the buttons' clicks need the panel's
    // shared pointer.
    ImageSelectionForm(String name, int topValue, int leftValue, int widthValue, int heightValue);
    ~ImageSelectionForm() override;

    static std::shared_ptr<ImageSelectionForm> Create(String name, int topValue, int leftValue, int widthValue,
                                                      int heightValue);

    // "Disc" disabled exactly while the folder dialog is busy.
    void OnUpdate() override;

    // Click of "Disc" (mouse input thread): the folder dialog, unless busy.
    void OnLoadClicked();
    // The dialog's completion, on its thread: posts the OpenGL-worker task
    // "ImageSelectionForm::LoadFolder", which tests every non-hidden file of
    // the folder and its sub-folders in listing order.
    void LoadFolder(const String& folder);
    // Click of "Clear": posts the OpenGL-worker task
    // "ImageSelectionForm::ClearFolder", which empties the list.
    void ClearFolder();
    // OpenGL worker: a file that makes a new texture is added as a thumbnail
    // to the panel of ImageSelectionFormSlot; any other file (not a
    // picture, missing, its path already loaded) is skipped.
    static void TestImageFile(const String& path);
    // As TestImageFile, with the file decoded ahead when `decodedAhead`
    // holds it (TextureManager::LoadFile).
    static void TestImageFile(const String& path, std::optional<DecodedPicture> decodedAhead);
    // OpenGL worker: a thumbnail of the file, wrapped in a FixedSizeLayout,
    // into the list; then the panel and the browser laid out again.
    void AddImage(const String& path);

    // The thumbnails in list order.
    std::vector<std::shared_ptr<ImageFilePreview>> GetPreviews() const;

    std::shared_ptr<Label> labelImages;
    std::shared_ptr<PictureButton> loadPatients;
    std::shared_ptr<PictureButton> buttonClear;
    const std::shared_ptr<DynamicControlGroup> listImages;
    const std::shared_ptr<ScrollingControl> scrollPatients;
    std::shared_ptr<OpenFolderDialog> folderDialog;
    std::shared_ptr<ProgressBarForm> progressForm;

private:
    std::unique_ptr<ControlLifetime> progressLifetime;
};

// The thumbnail order: items reduced to their innermost control through
// GetShared; pictures ("Image") before anything else; pictures with
// textures by height, then width, before those without.
bool CompareImagePreviews(const Control::ControlPtr& a, const Control::ControlPtr& b);

// The image panel of the patient browser; the browser sets it when it makes
// the panel. The folder scan adds its thumbnails to the panel held here.
extern SharedSlot<ImageSelectionForm> ImageSelectionFormSlot;
