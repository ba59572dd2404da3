/*
 * Shows one volume file as a small picture with its name and an import button. Create makes the
 * tile and hands it to SetupControls, which builds the view, label and button and stores them
 * under the lock. Until that has happened the tile is empty and placing does nothing; afterwards
 * each move and each update puts the label and button back over the view.
 */
#include "import/niftiforms/NiftiFilesPreview.h"

#include <itkImage.h>

#include "gui/widgets/Label.h"
#include "gui/widgets/PictureButtons.h"
#include "import/nifti/NiftiFile.h"
#include "import/niftiforms/NiftiImport.h"
#include "import/preview/WindowedVolumeView.h"
#include "import/studies/PreviewSetup.h"

namespace {

// The file's name without its folders.
String FileNameOf(const String& path) {
    // Either separator counts, whichever comes last: "scans\a/b.nii" gives "b.nii". A path without
    // one is returned whole, and one that ends in a separator gives an empty name.
    const std::size_t slash = path.find_last_of("\\/");
    return slash == String::npos ? path : String(path.substr(slash + 1));
}

}  // namespace

NiftiFilesPreview::NiftiFilesPreview(String tileName, std::weak_ptr<NiftiFile> shown)
    : Panel(std::move(tileName), 0, 0, Size, Size), file(std::move(shown)) {
    drawBorder = false;
}

NiftiFilesPreview::~NiftiFilesPreview() = default;

std::shared_ptr<NiftiFilesPreview> NiftiFilesPreview::Create(String tileName, std::weak_ptr<NiftiFile> shown) {
    auto tile = std::make_shared<NiftiFilesPreview>(std::move(tileName), std::move(shown));
    SetUpNowOrOnMainThread<NiftiFilesPreview>(tile, "NiftiFilesPreview::SetupControls",
                                              [](NiftiFilesPreview& held) { held.SetupControls(); });
    return tile;
}

void NiftiFilesPreview::SetBounds(int topValue, int leftValue, int, int) {
    Control::SetBounds(topValue, leftValue, width, height);
    PlaceButton();
}

void NiftiFilesPreview::Update() {
    PlaceButton();
    Control::Update();
}

void NiftiFilesPreview::PlaceButton() {
    const std::shared_ptr<WindowedVolumeView> shown = GetView();
    const std::shared_ptr<PictureButton> button = GetImportButton();
    // The set-up may still be waiting in the render queue, so a tile without its parts is an
    // ordinary state here.
    if (!shown || !button) return;
    std::shared_ptr<Label> name;
    {
        std::lock_guard hold(partsLock);
        name = labelFileName;
    }
    // The name over the view, the button over both.
    if (name) {
        name->SetPosition(shown->top, shown->left);
        MoveToFront(name);
    }
    // With the view at 0, 0 and 256 on each side, a 16 by 16 button goes to 240, 240.
    button->SetPosition(shown->top + shown->height - button->height, shown->left + shown->width - button->width);
    MoveToFront(button);
}

void NiftiFilesPreview::SetupControls() {
    const std::shared_ptr<NiftiFile> held = file.lock();
    // The shared pointer taken above holds the file until the set-up is done. An existing view
    // means the controls were made before.
    if (!held || GetView()) return;
    auto made = std::make_shared<WindowedVolumeView>("WindowedVolumeView", 0, 0, Size, Size);
    made->SetImage(held->GetImage());
    auto button = std::make_shared<PictureButton>("ButtonImport", 0, 0, ButtonSize, ButtonSize, ImportPicture,
                                                  ImportPicture, String());
    button->click.connect([weakFile = file](auto&&...) { NiftiImport::AskImportMode(weakFile); });
    auto name = std::make_shared<Label>("LabelFileName", 0, 0, Size, FileNameOf(held->GetName()), Label::AlignLeft);
    {
        // All three are stored under one lock, so a reader finds none or all of them. The block
        // must end before PlaceButton, which takes the same non-recursive mutex.
        std::lock_guard hold(partsLock);
        view = made;
        buttonImport = button;
        labelFileName = name;
    }
    AddChild(made);
    AddChild(name);
    AddChild(button);
    PlaceButton();
}

std::shared_ptr<WindowedVolumeView> NiftiFilesPreview::GetView() const {
    std::lock_guard hold(partsLock);
    return view;
}

std::shared_ptr<PictureButton> NiftiFilesPreview::GetImportButton() const {
    std::lock_guard hold(partsLock);
    return buttonImport;
}
