#include "import/browser/ImageSelectionForm.h"

#include <optional>
#include <vector>

#include "foundation/files/DirectoryTree.h"
#include "foundation/files/FileSystem.h"
#include "foundation/logging/Log.h"
#include "foundation/paths/NativePath.h"
#include "foundation/threads/ProduceAhead.h"
#include "foundation/threads/TaskQueue.h"
#include "gl/textures/TextureManager.h"
#include "gl/window/CommandFence.h"
#include "gui/controls/ControlLifetime.h"
#include "gui/controls/TreeState.h"
#include "gui/groups/ControlGroup.h"
#include "gui/layouts/SingleChildLayouts.h"
#include "gui/progress/ProgressBarForm.h"
#include "gui/scrolling/ScrollingControl.h"
#include "gui/widgets/Label.h"
#include "gui/widgets/PictureButtons.h"
#include "gui/widgets/PictureControl.h"
#include "import/browser/BrowserPanelParts.h"
#include "import/browser/ImageFilePreview.h"
#include "platform/dialogs/OpenFolderDialog.h"

SharedSlot<ImageSelectionForm> ImageSelectionFormSlot;

namespace {

// Pictures decoded ahead of the one being made a texture: each holds up to
// tens of megabytes until its turn.
constexpr std::size_t DecodeWindow = 2;

// The file decoded and premultiplied, or none when it is missing or loaded
// already, so that it is not decoded for nothing (the loading decides).
std::optional<DecodedPicture> DecodeAhead(const String& path) {
    if (!FileExists(path) || TextureManager::Instance().IsRegistered(path)) return std::nullopt;
    DecodedPicture picture = DecodePicture(ToNativePath(path));
    PremultiplyAlpha(picture);
    return picture;
}

}  // namespace

ImageSelectionForm::ImageSelectionForm(String formName, int topValue, int leftValue, int widthValue,
                                       int heightValue)
    : Panel(std::move(formName), topValue, leftValue, widthValue, heightValue),
      listImages(std::make_shared<DynamicControlGroup>("ListImages", 0, 0, 300, 200)),
      scrollPatients(std::make_shared<ScrollingControl>("ScrollPatients", 0, 0, 300, 200)) {
    progressForm = MakeFileProgressForm(progressLifetime);
    labelImages = std::make_shared<Label>("LabelImages", 0, 0, 0,
                                          "Please select an image to import into the body area:", Label::AlignLeft);
    loadPatients = MakePanelButton("LoadPatients", DiscPicture, "Disc");
    buttonClear = MakePanelButton("ButtonClear", ClearPicture, "Clear");
    listImages->SetSortFunction(CompareImagePreviews);
    scrollPatients->SetContent(listImages);
    content = MakeHeadedListLayout(labelImages, loadPatients, buttonClear, scrollPatients);
    // No shared pointer owns the panel yet; the layout only adds its
    // children to it and keeps no pointer, so a non-owning one serves.
    content->AddToParent(ControlPtr(ControlPtr(), this));
    Relayout();
}

ImageSelectionForm::~ImageSelectionForm() = default;

std::shared_ptr<ImageSelectionForm> ImageSelectionForm::Create(String formName, int topValue, int leftValue,
                                                               int widthValue, int heightValue) {
    auto panel =
        std::make_shared<ImageSelectionForm>(std::move(formName), topValue, leftValue, widthValue, heightValue);
    const std::weak_ptr<ImageSelectionForm> weak = panel;
    panel->folderDialog = std::make_shared<OpenFolderDialog>([weak](String folder) {
        if (const auto self = weak.lock()) self->LoadFolder(folder);
    });
    panel->loadPatients->click.connect([weak](auto&&...) {
        if (const auto self = weak.lock()) self->OnLoadClicked();
    });
    panel->buttonClear->click.connect([weak](auto&&...) {
        if (const auto self = weak.lock()) self->ClearFolder();
    });
    return panel;
}

void ImageSelectionForm::OnUpdate() { loadPatients->disabled = folderDialog && folderDialog->IsOpen(); }

void ImageSelectionForm::OnLoadClicked() {
    if (!folderDialog || folderDialog->IsOpen()) return;
    folderDialog->Start();
    loadPatients->disabled = true;
}

void ImageSelectionForm::LoadFolder(const String& folder) {
    const auto self = SharedAs<ImageSelectionForm>();
    PostGLTask("ImageSelectionForm::LoadFolder", [self, folder] {
        // The next frame enables "Disc" again, the dialog being closed.
        self->loadPatients->disabled = true;
        self->progressForm->ResetProgress();
        Log("Creating new Directory");
        std::vector<String> paths;
        ForEachFileInFolder(folder + "\\", true, [&](String path) { paths.push_back(std::move(path)); });
        // Decoding, the most of the time, runs a picture or two ahead on a
        // thread of its own (the loader takes one picture at a time); the
        // textures are made and listed in listing order here, where the
        // context is.
        std::vector<std::optional<DecodedPicture>> decoded(DecodeWindow);
        ProduceAheadInOrder(
            paths.size(), DecodeWindow, 1,
            [&](std::size_t index) { decoded[index % DecodeWindow] = DecodeAhead(paths[index]); },
            [&](std::size_t index) { TestImageFile(paths[index], std::move(decoded[index % DecodeWindow])); },
            ProducingAside::OnlyOnHelpers);
        self->progressForm->Hide();
        self->loadPatients->disabled = false;
    });
}

void ImageSelectionForm::ClearFolder() {
    const auto self = SharedAs<ImageSelectionForm>();
    PostGLTask("ImageSelectionForm::ClearFolder", [self] {
        Log("Clearing Loaded Collections");
        self->listImages->ClearChildren();
    });
}

void ImageSelectionForm::TestImageFile(const String& path) { TestImageFile(path, std::nullopt); }

void ImageSelectionForm::TestImageFile(const String& path, std::optional<DecodedPicture> decodedAhead) {
    Log("Testing Image File: " + path);
    // Only a new texture makes a thumbnail: a path loaded already (by an
    // earlier scan or as a billboard) is listed once at most, and a file
    // that is no picture is skipped with the loader's own log line.
    if (TextureManager::Instance().LoadFile(path, std::move(decodedAhead)) != TextureResult::Done) return;
    Log("Adding Image File: " + path);
    if (const std::shared_ptr<ImageSelectionForm> panel = ImageSelectionFormSlot.Get()) panel->AddImage(path);
}

void ImageSelectionForm::AddImage(const String& path) {
    const std::shared_ptr<ImageFilePreview> preview = ImageFilePreview::Create("ImagePreview", path);
    // The picture's texture was made on this context; the main thread may
    // draw it once the thumbnail is listed, so its commands must have
    // completed by then, not only at the task's end.
    GL::WaitForCommandsToComplete();
    listImages->AddItem(std::make_shared<FixedSizeLayout>(preview));
    RelayoutPanelAndBrowser(*this);
}

std::vector<std::shared_ptr<ImageFilePreview>> ImageSelectionForm::GetPreviews() const {
    std::vector<std::shared_ptr<ImageFilePreview>> previews;
    for (const Control::ControlPtr& child : listImages->CopyChildren())
        if (const auto preview = std::dynamic_pointer_cast<ImageFilePreview>(child)) previews.push_back(preview);
    return previews;
}

namespace {

// The item asked for its innermost control until the answer stays the same.
Control::ControlPtr Innermost(Control::ControlPtr item) {
    while (item) {
        Control::ControlPtr inner = item->GetShared();
        if (inner == item) break;
        item = std::move(inner);
    }
    return item;
}

}  // namespace

bool CompareImagePreviews(const Control::ControlPtr& first, const Control::ControlPtr& second) {
    const Control::ControlPtr a = Innermost(first), b = Innermost(second);
    if (!a) return false;
    if (!b) return true;
    if (a->name != "Image") return false;
    if (b->name != "Image") return true;
    const auto pictureA = std::dynamic_pointer_cast<PictureControl>(a);
    const auto pictureB = std::dynamic_pointer_cast<PictureControl>(b);
    const bool texturedA = pictureA && pictureA->HasPicture();
    const bool texturedB = pictureB && pictureB->HasPicture();
    if (texturedA && texturedB) {
        const auto [widthA, heightA] = pictureA->GetPictureSize();
        const auto [widthB, heightB] = pictureB->GetPictureSize();
        return heightA < heightB || (heightA == heightB && widthA < widthB);
    }
    return texturedA && !texturedB;
}
