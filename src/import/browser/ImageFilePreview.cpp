/*
 * Shows one picture file as a thumbnail and sends it to a destination the user picks. Create makes
 * the panel first and its picture and button later, possibly in a worker task, so the other
 * methods must cope with both being absent. A click on the button opens a new prompt, whose answer
 * comes back to Import. The picture, button and prompt pointers are shared between threads and are
 * copied or exchanged under partsLock, with the work on them done after it is released.
 */
#include "import/browser/ImageFilePreview.h"

#include <vector>

#include "foundation/threads/RenderTaskQueue.h"
#include "foundation/threads/TaskQueue.h"
#include "gui/controls/TreeState.h"
#include "gui/layouts/ListLayouts.h"
#include "gui/layouts/SingleChildLayouts.h"
#include "gui/progress/PromptForm.h"
#include "gui/root/HeadControl.h"
#include "gui/widgets/PictureButtons.h"
#include "gui/widgets/PictureControl.h"
#include "import/browser/ImageImportHooks.h"
#include "platform/window/GLWindow.h"

namespace {

// The picture's longer side capped at the thumbnail's size, the other
// following the aspect ratio: a large picture is letterboxed into the
// square, a small one keeps its own size.
void FitIntoThumbnail(PictureControl& shown) {
    const auto [pictureWidth, pictureHeight] = shown.GetPictureSize();
    // A picture without a size leaves the control as it was made, Size by Size.
    if (pictureWidth <= 0 || pictureHeight <= 0) return;
    // A picture of 1024 x 512 gets width 256 and so height 128; a square one takes this branch
    // too.
    if (pictureWidth >= pictureHeight)
        shown.SetWidth(ImageFilePreview::Size);
    else
        shown.SetHeight(ImageFilePreview::Size);
}

}  // namespace

ImageFilePreview::ImageFilePreview(String previewName, String picturePath)
    : Panel(std::move(previewName), 0, 0, Size, Size), path(std::move(picturePath)) {
    drawBorder = true;
}

ImageFilePreview::~ImageFilePreview() = default;

// Set-up cannot move into the constructor: SetupControls calls SharedFromThis, which needs an
// owning shared pointer to exist already.
std::shared_ptr<ImageFilePreview> ImageFilePreview::Create(String previewName, String picturePath) {
    auto preview = std::make_shared<ImageFilePreview>(std::move(previewName), std::move(picturePath));
    if (platform::GLWindow::IsContextCurrent()) {
        preview->SetupControls(preview->path);
    } else {
        // Until the worker runs this the thumbnail has no picture and sorts
        // after those that have one; one gone by then is not set up.
        const std::weak_ptr<ImageFilePreview> weak = preview;
        PostGLTask("ImageFilePreview::SetupControls", [weak] {
            if (const auto self = weak.lock()) self->SetupControls(self->path);
        });
    }
    return preview;
}

// The answer changes from the panel to the picture once SetupControls has stored it.
// CompareImagePreviews depends on that: it follows GetShared until the answer stays the same and
// then looks for the name "Image".
Control::ControlPtr ImageFilePreview::GetShared() {
    if (std::shared_ptr<PictureControl> shown = GetPicture()) return shown;
    return Panel::GetShared();
}

void ImageFilePreview::Update() {
    std::shared_ptr<PictureControl> shown;
    std::shared_ptr<PictureButton> button;
    {
        std::lock_guard hold(partsLock);
        shown = picture;
        button = buttonImport;
    }
    if (shown && button) {
        // For a picture of 256 x 128 at 0, 0 the button of 16 lands at top 112, left 240. This is
        // repeated at each update, so the button follows when the layout moves or resizes the
        // picture.
        button->top = shown->top + shown->height - button->height;
        button->left = shown->left + shown->width - button->width;
        MoveToFront(button);
    }
    Panel::Update();
}

void ImageFilePreview::SetupControls(const String& picturePath) {
    auto shown = std::make_shared<PictureControl>("Image", 0, 0, Size, Size, picturePath);
    shown->fit = true;
    shown->noEnlarge = true;
    FitIntoThumbnail(*shown);
    auto button = std::make_shared<PictureButton>("ButtonImport", 0, 0, ImportButtonSize, ImportButtonSize,
                                                  ImportPicture, ImportPicture, "");
    // The button belongs to this thumbnail, so a strong pointer in its click handler would form a
    // cycle and keep both alive.
    const std::weak_ptr<ImageFilePreview> weak = std::static_pointer_cast<ImageFilePreview>(SharedFromThis());
    button->click.connect([weak, picturePath](auto&&...) {
        if (const auto self = weak.lock()) self->OnImportClicked(picturePath);
    });
    {
        // Both pointers are stored in one locked step, so Update finds either the pair or neither.
        std::lock_guard hold(partsLock);
        picture = shown;
        buttonImport = button;
    }
    auto row = std::make_shared<HorizontalLayout>();
    // Only the picture goes into the row; the button is a plain child that Update places over it.
    row->AddChild(std::make_shared<FixedSizeLayout>(shown));
    {
        // Content, children and layout change together under DrawLock. partsLock has been released
        // by now, so the two locks are not nested here.
        std::lock_guard draw(DrawLock);
        content = row;
        AddChild(shown);
        AddChild(button);
        Relayout();
    }
}

std::shared_ptr<PictureControl> ImageFilePreview::GetPicture() const {
    std::lock_guard hold(partsLock);
    return picture;
}

std::shared_ptr<PictureButton> ImageFilePreview::GetImportButton() const {
    std::lock_guard hold(partsLock);
    return buttonImport;
}

// Import closes a prompt without clearing this pointer, so an answered prompt is still returned
// until the next click replaces it.
std::shared_ptr<PromptForm> ImageFilePreview::GetPrompt() const {
    std::lock_guard hold(partsLock);
    return prompt;
}

void ImageFilePreview::OnImportClicked(const String& picturePath) {
    // The prompt reaches itself through this holder, filled once it exists;
    // a strong capture would keep it alive through its own callback.
    const auto holder = std::make_shared<std::weak_ptr<PromptForm>>();
    const std::weak_ptr<ImageFilePreview> weak = std::static_pointer_cast<ImageFilePreview>(SharedFromThis());
    auto answered = [weak, holder, picturePath](String answer) {
        const std::shared_ptr<PromptForm> asked = holder->lock();
        if (const auto self = weak.lock()) {
            self->Import(answer, asked);
        } else if (asked) {
            asked->Hide();
        }
    };
    auto asking = std::make_shared<PromptForm>(
        "ImagePromptForm", std::move(answered), "Please select where you would like to import the image to.", "",
        std::vector<String>{BillboardAnswer, TextWindowAnswer});
    *holder = asking;
    std::shared_ptr<PromptForm> previous;
    {
        std::lock_guard hold(partsLock);
        // The new prompt is stored before it is shown, so GetPrompt already returns it when the
        // user can answer.
        previous = std::exchange(prompt, asking);
    }
    // The one before is released here, outside the lock.
    previous.reset();
    if (const std::shared_ptr<Control> document = GetLockedDocument()) {
        // The prompt becomes modal only when the root is a HeadControl; under another root it is
        // just a child.
        if (const auto root = std::dynamic_pointer_cast<HeadControl>(document)) root->modalControl.Set(asking);
        document->AddChild(asking);
    }
    asking->Show(true);
}

// An answer matching neither choice sends the picture nowhere but still closes the prompt.
void ImageFilePreview::Import(const String& answer, const std::shared_ptr<PromptForm>& asked) {
    if (answer == BillboardAnswer) {
        // The task holds a copy of the path and not the thumbnail, so it still runs if the list is
        // cleared in the meantime.
        PostGLTask("ImageFilePreview::Import", [picturePath = path] { ImportImageAsBillboard(picturePath); });
    } else if (answer == TextWindowAnswer) {
        const String text = "<({" + path + "})>";
        RenderTaskQueue::Post([text, picturePath = path] { ShowImageInTextWindow(text, "Image: " + picturePath); },
                              "HTMLForm::ShowText");
    }
    // Tested only after the dispatch: a prompt that is already gone does not stop the picture from
    // being sent.
    if (!asked) return;
    asked->Hide();
    if (const std::shared_ptr<Control> document = GetLockedDocument()) {
        document->RemoveChild(asked);
        if (const auto root = std::dynamic_pointer_cast<HeadControl>(document)) {
            // Modality is given up only if this prompt still holds it; clearing it regardless
            // would take it from a control that became modal since.
            if (root->modalControl.Get() == asked) root->modalControl.Set(nullptr);
        }
    }
}
