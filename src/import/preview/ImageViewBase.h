#pragma once
// A control that shows one 2D picture held as a texture, fitted into its
// rectangle at the picture's aspect and centred, over the window background
// and inside a border. What the picture is comes from the derived view's
// RenderImage: a DICOM image (ImagesView) or a windowed slice of a volume
// (WindowedVolumeView). A view without a texture renders on every frame
// until it has one.
//
// Threads: drawing and OnUpdate run on the main thread, mouse handlers on
// the mouse input thread, and renders on a thread with a current OpenGL
// context (the main thread or the OpenGL worker). A change made where there
// is no context posts the render as a task named after the view's class,
// which holds the view weakly: a view gone before the task runs is not
// rendered. The render lock keeps a render and the drawing of its texture
// apart, and a render on the worker completes its commands before it gives
// the lock up, so the main thread never draws a half-written texture.
//
// Lock order: render lock, then the derived view's lock, then an image's
// record lock, then the texture manager's. Nothing posts a render task
// while holding the render lock or a view's lock.
#include <array>
#include <atomic>
#include <boost/signals2/signal.hpp>
#include <cstdint>
#include <memory>
#include <mutex>

#include "foundation/text/String.h"
#include "gui/controls/Control.h"

class PropertiesForm;
class TextureHandle;

class ImageViewBase : public Control {
public:
    using Pointer = std::shared_ptr<ImageViewBase>;
    using ViewSignal = boost::signals2::signal<void(Pointer)>;

    // Named `name` followed by the process-wide count of views made so far.
    // The first view made registers DCMTK's codecs.
    ImageViewBase(String name, int topValue, int leftValue, int widthValue, int heightValue);
    // Gives the texture back to the texture manager; on a thread without a
    // context the manager hands the deletion to the main thread.
    ~ImageViewBase() override;

    // Renders when the view has no texture.
    void OnUpdate() override;
    // Background, the fitted picture, border.
    void OnDraw() override;
    // Consumes the click.
    void OnLeftClick(MouseEventArgs& e) override;

    // Makes the view's picture anew. On a thread with a current context.
    virtual void RenderImage() = 0;

    bool HasTexture() const;
    // Width, height, depth and components of the texture; zeros without one.
    std::array<std::int32_t, 4> GetTextureSize() const;
    // The texture's GL name, 0 without one. Main thread, for read-back.
    std::uint32_t GetTextureId() const;

    std::int64_t GetDisplayedIndex() const { return displayedIndex.load(); }
    bool IsUpright() const { return upright.load(); }
    float GetSmallestValue() const { return smallestValue.load(); }
    float GetLargestValue() const { return largestValue.load(); }
    String GetTextTemplate() const;
    std::shared_ptr<PropertiesForm> GetPropertiesForm() const;

    // Emitted on the mouse input thread after a step through the images or
    // slices, also when the step stopped at an end, and after the window of
    // a windowed view changed.
    ViewSignal sliceChanged;
    ViewSignal windowChanged;

protected:
    // Renders now when the calling thread has a current context, else posts
    // the render to the main thread under `taskName`.
    void Rerender(const char* taskName);

    // The texture for a picture of that size and number of components: one
    // that differs is given back first (a texture's storage cannot change
    // size), a missing one is allocated as `textureName`. Null when none can
    // be made. The caller holds the render lock.
    TextureHandle* PrepareTexture(const String& textureName, int pictureWidth, int pictureHeight, int components);
    // One byte per pixel into the red channel, read as grey with alpha one;
    // or three bytes per pixel as RGB. False, with the texture given back,
    // when the upload fails. The caller holds the render lock.
    bool UploadGrey(const void* bytes, int pictureWidth, int pictureHeight);
    bool UploadRgb(const void* bytes, int pictureWidth, int pictureHeight);
    // Gives the texture back; the view then shows no picture.
    void ReleaseTexture();
    // On a thread other than the main one, waits for the GL commands issued
    // so far to complete, so the main thread may draw what they made.
    static void FinishForMainThread();

    void SetTextTemplate(const String& text);
    void SetValueRange(float smallest, float largest);
    void SetPropertiesForm(std::shared_ptr<PropertiesForm> form);

    mutable std::recursive_mutex renderLock;
    std::atomic<std::int64_t> displayedIndex{-1};
    std::atomic<bool> upright{false};

private:
    bool Upload(const void* bytes, int components, int pictureWidth, int pictureHeight);

    std::unique_ptr<TextureHandle> texture;  // under the render lock
    mutable std::mutex fieldLock;            // the two below
    std::shared_ptr<PropertiesForm> propertiesForm;
    String textTemplate;
    std::atomic<float> smallestValue{0.0f};
    std::atomic<float> largestValue{0.0f};
};
