#pragma once
// A page of marked-up text on a panel (see BlockMarkup.h): structure and web
// links, pictures, rules and wrapped text, stacked from the panel's top left
// corner, clipped to the panel and scrolled by the owner's scroll fraction.
// The block under a gaze or a pointing controller's ray is hovered; the
// trigger acts on a hovered link and the touchpad scrolls.
//
// SetText may be called from any thread; the page is laid out at the next
// draw on the main thread. The handlers run on the VR input thread: the
// block list and the content size sit under the block lock, the hovered
// flags are atomics, and the scroll callables under their own lock.
#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "foundation/text/String.h"
#include "vr/input/Interaction3D.h"
#include "vr/panels/Menu3D.h"

class Font;
class TextureHandle;

class BlockLabel3D : public Menu3D {
public:
    // One laid-out block; sizes in font units.
    class MessageBlock {
    public:
        virtual ~MessageBlock() = default;
        // The block's action; true when it is a link that acted.
        virtual bool OnClick();
        // Draws with its top left corner at (position.x, position.y) in
        // the content frame (font units, y downward).
        virtual void Draw(Font& font, const glm::vec4& position, const glm::vec4& textColor,
                          const glm::vec4& linkColor) = 0;

        std::atomic<bool> hovered{false};
        float width = 0.0f;
        float height = 0.0f;
    };
    class StringBlock;
    class UIDBlock;
    class URLBlock;
    class PICBlock;
    class ExternalPICBlock;
    class HRBlock;

    using ScrollGetter = std::function<float()>;
    using ScrollSetter = std::function<void(float)>;

    // Registers the gaze and controller handlers (key 250).
    BlockLabel3D(Control3D* parent, const glm::mat4& local);
    // Removes the handlers first: once the registry has let them go no
    // input pass can reach this label's members.
    ~BlockLabel3D() override;

    // Replaces the pending text; the next draw lays it out. Any thread.
    void SetText(const String& text);
    // Content (font units, y downward, origin at the panel centre) to the
    // panel's frame, with the scroll offset.
    glm::mat4 GetContentMatrix() const;
    // Lays out a pending text, then draws the blocks clipped to the panel.
    // Main thread.
    void DrawContent(const glm::mat4& world) override;
    // The markup and layout of a text into blocks, which the next draw
    // shows; what a draw does with a pending text. Main thread.
    void LayoutBlocks(const String& text);

    // The gaze pass: hovers the block under the headset's ray. Returns false.
    bool HandleRawEvent(const vr::VREvent_t& event, const vr::TrackedDevicePose_t& pose);
    // A pointing controller: the trigger acts on a hovered link (true when
    // it did), the touchpad scrolls (true).
    bool HandleControllerEvent(const vr::VREvent_t& event, const vr::TrackedDevicePose_t& pose,
                               const vr::VRControllerState001_t& state);

    // Both may be empty: an empty getter reads 0, an empty setter is not
    // called. Any thread.
    void SetScrollCallbacks(ScrollGetter getter, ScrollSetter setter);
    // The owner's setter as given (may be empty).
    ScrollSetter GetScrollSetter() const;

    // A copy of the block list and the content size (font units).
    std::vector<std::shared_ptr<MessageBlock>> GetBlocks() const;
    glm::vec2 GetContentSize() const;

    // Set by the owner before the first draw; main thread.
    std::shared_ptr<Font> TextFont;
    // Metres per font unit = one point / TextScale.
    float TextScale = 0.25f;
    // Total insets in metres, half on each side.
    float HorizontalMargin = 0.05f;
    float VerticalMargin = 0.05f;
    glm::vec4 TextColor{1.0f, 1.0f, 1.0f, 1.0f};
    glm::vec4 LinkColor{0.7f, 0.7f, 1.0f, 1.0f};

private:
    float ScrollFraction() const;
    void SetScrollFraction(float fraction) const;
    // The block under the ray in the frame the blocks are drawn in; every
    // block's hovered flag set by it. Null when none is hovered.
    std::shared_ptr<MessageBlock> HoverAlongRay(const vr::TrackedDevicePose_t& pose, bool& hit);

    std::mutex textLock_;
    String pendingText_;

    mutable std::mutex blockLock_;
    std::vector<std::shared_ptr<MessageBlock>> blocks_;
    glm::vec2 contentSize_{0.0f, 0.0f};

    mutable std::mutex scrollLock_;
    ScrollGetter scrollGetter_;
    ScrollSetter scrollSetter_;

    // Per controller: the trigger was down at its last event, and whether
    // the press acted on a link. A held trigger acts once.
    std::mutex triggerLock_;
    std::array<bool, vr::k_unMaxTrackedDeviceCount> triggerDown_{};
    std::array<bool, vr::k_unMaxTrackedDeviceCount> triggerConsumed_{};

    std::vector<Interaction3D::HandlerId> handlers_;
    std::weak_ptr<Interaction3D> registry_;
};
