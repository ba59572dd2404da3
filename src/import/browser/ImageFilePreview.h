#pragma once
// One thumbnail of the "Image" tab: a 256 x 256 bordered panel with the
// picture file fitted into it (never enlarged) and a small "+" button kept
// at the picture's lower right corner, which asks where the picture goes:
// "Body Area in 3D" (a billboard, through the billboard hook on the OpenGL
// worker) or "Text Window in 2D" (the text window, through the text hook on
// the main thread); see ImageImportHooks.h.
//
// Threads: the picture's texture is made on a thread with a context (at
// once when the maker has one, else in the OpenGL-worker task
// "ImageFilePreview::SetupControls"); the prompt opens and its answer runs
// on the mouse input thread; Update and drawing run on the main thread.
#include <memory>
#include <mutex>

#include "gui/widgets/Panel.h"

class PictureButton;
class PictureControl;
class PromptForm;

class ImageFilePreview : public Panel {
public:
    static constexpr int Size = 256;
    static constexpr int ImportPicture = 281;
    static constexpr int ImportButtonSize = 16;

    // Use Create: the deferred set-up and the button's click need the
    // thumbnail's shared pointer.
    ImageFilePreview(String name, String path);
    ~ImageFilePreview() override;

    // The thumbnail with its controls set up now when the calling thread has
    // a current context, else in a task on the OpenGL worker.
    static std::shared_ptr<ImageFilePreview> Create(String name, String path);

    // The picture once it exists, so that a list item asked repeatedly
    // reaches it; the thumbnail itself before.
    ControlPtr GetShared() override;
    // Keeps the button at the picture's lower right corner and in front.
    void Update() override;

    // Needs a current context: the picture "Image" and the button
    // "ButtonImport", then the layout.
    void SetupControls(const String& path);
    // Click of "+": opens the modal prompt "ImagePromptForm".
    void OnImportClicked(const String& path);
    // The prompt's answer: the picture to its destination, then the prompt
    // closed.
    void Import(const String& answer, const std::shared_ptr<PromptForm>& prompt);

    String GetPath() const { return path; }
    // Empty until the controls are set up.
    std::shared_ptr<PictureControl> GetPicture() const;
    std::shared_ptr<PictureButton> GetImportButton() const;
    // The last prompt opened from this thumbnail; empty before the first.
    std::shared_ptr<PromptForm> GetPrompt() const;

    static constexpr const char* BillboardAnswer = "Body Area in 3D";
    static constexpr const char* TextWindowAnswer = "Text Window in 2D";

private:
    const String path;
    mutable std::mutex partsLock;
    std::shared_ptr<PictureControl> picture;     // guarded by partsLock
    std::shared_ptr<PictureButton> buttonImport; // guarded by partsLock
    std::shared_ptr<PromptForm> prompt;          // guarded by partsLock
};
