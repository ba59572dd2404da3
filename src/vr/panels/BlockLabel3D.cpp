/*
 * Turns marked-up text into a stack of blocks, draws them clipped to the panel and lets a ray
 * hover, click and scroll them. A text waits in a pending slot until a draw takes it, lays it out
 * and fills the block list. Drawing and hit testing share GetContentMatrix and the same top left
 * corner, so a change to one must be made in the other. Input handlers reach the blocks through
 * the registry, and the scroll position belongs to the owner, read and written through callbacks.
 */
#include "vr/panels/BlockLabel3D.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>

#include <GL/glew.h>
#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <glm/matrix.hpp>

#include "foundation/files/File.h"
#include "foundation/time/Clock.h"
#include "gl/textures/TextureManager.h"
#include "gl/window/GLState.h"
#include "gui/fonts/Font.h"
#include "info/hypertext/PageLine.h"
#include "volume/elements/Element.h"
#include "vr/controls/PrimaryControl3D.h"
#include "vr/input/ControllerChecks.h"
#include "vr/panels/BlockLabel3DBlocks.h"
#include "vr/panels/BlockMarkup.h"

namespace {

constexpr int kHandlerKey = 250;
// One typographic point in metres.
constexpr float kMetresPerPoint = 0.000352778f;
// Wrapping widths beyond this are no wider on any panel.
constexpr float kWidestWrap = 1.0e6f;

constexpr std::uint64_t kTouchpad = vr::ButtonMaskFromId(vr::k_EButton_SteamVR_Touchpad);
constexpr std::uint64_t kTrigger = vr::ButtonMaskFromId(vr::k_EButton_SteamVR_Trigger);

std::filesystem::path FsPath(const String& path) { return std::filesystem::path(std::string(path)); }

bool HasPictureExtension(const String& path) {
    String extension = FsPath(path).extension().string();
    // The cast matters because std::tolower is undefined for negative values, which a plain char
    // can hold for non-ASCII bytes.
    for (char& c : extension) c = char(std::tolower(static_cast<unsigned char>(c)));
    for (const char* known : {".png", ".jpg", ".jpeg", ".bmp", ".tga", ".tif", ".tiff"})
        if (extension == known) return true;
    return false;
}

// Only regular picture files load: a FIFO or a device would block the
// main thread's read, a folder is no picture.
bool IsLoadablePicture(const String& path) {
    // With an error code the check yields false for a missing or unreadable path instead of
    // throwing.
    std::error_code error;
    return std::filesystem::is_regular_file(FsPath(path), error) && HasPictureExtension(path);
}

// Whether the path, with links and parent parts resolved, lies below the folder.
bool ResolvesInside(const String& path, const String& folder) {
    std::error_code error;
    // The weak form also accepts a path whose last parts do not exist; links in the existing part
    // are still resolved.
    const std::filesystem::path inner = std::filesystem::weakly_canonical(FsPath(path), error);
    if (error) return false;
    const std::filesystem::path outer = std::filesystem::weakly_canonical(FsPath(folder), error);
    if (error) return false;
    // Compares whole path components, not characters: /data/pages2/a.png is not inside
    // /data/pages, since "pages2" differs from "pages". The second condition also rejects the
    // folder itself.
    const auto mismatch = std::mismatch(outer.begin(), outer.end(), inner.begin(), inner.end());
    return mismatch.first == outer.end() && mismatch.second != inner.end();
}

// The path of a picture named in a page: the working directory, a
// backslash and the name, "\.\" shortened, then in this system's separators.
// Empty for a name that would leave the working directory.
String NamedPicturePath(const String& name) {
    if (!IsConfinedPictureName(name)) return String();
    const String folder = GetWorkingDirectory();
    // For the folder /data and the name .\pics\a.png the steps give /data\.\pics\a.png, then
    // /data\pics\a.png, then /data/pics/a.png.
    const String path = String(folder + "\\" + name).ReplaceAll("\\.\\", "\\").ReplaceAll("\\", "/");
    return ResolvesInside(path, folder) ? path : String();
}

// The picture's texture, or null when the file is refused or the texture
// has no size.
std::unique_ptr<TextureHandle> LoadPagePicture(const String& path) {
    if (path.empty() || !IsLoadablePicture(path)) return nullptr;
    TextureManager& textures = TextureManager::Instance();
    // The result of the load is dropped on purpose: whether Get returns a handle decides.
    static_cast<void>(textures.LoadFile(path));
    std::unique_ptr<TextureHandle> picture = textures.Get(path);
    // PICBlock divides by the picture's width, hence the test for a missing size.
    if (picture && (picture->GetWidth() == 0 || picture->GetHeight() == 0)) textures.Release(picture);
    return picture;
}

// Null means the item yields no block, as with a picture that does not load; LayoutBlocks then
// skips it and the rest of the page closes up. A picture's handle moves into its block, which
// releases it.
std::shared_ptr<BlockLabel3D::MessageBlock> MakeBlock(const MarkupItem& item, const Font& font, float width) {
    switch (item.kind) {
    case MarkupKind::Text:
        return std::make_shared<BlockLabel3D::StringBlock>(font, item.text);
    case MarkupKind::StructureLink:
        return std::make_shared<BlockLabel3D::UIDBlock>(
            font, item.labelFromName ? String("\t" + Element::NameOf(item.uid)) : item.text, item.uid);
    case MarkupKind::WebLink:
        return std::make_shared<BlockLabel3D::URLBlock>(font, item.text, item.address);
    case MarkupKind::PictureByName: {
        const String path = NamedPicturePath(item.picture);
        std::unique_ptr<TextureHandle> picture = LoadPagePicture(path);
        if (!picture) return nullptr;
        return std::make_shared<BlockLabel3D::PICBlock>(std::move(picture), path, width);
    }
    case MarkupKind::PictureByPath: {
        std::unique_ptr<TextureHandle> picture = LoadPagePicture(item.picture);
        if (!picture) return nullptr;
        return std::make_shared<BlockLabel3D::ExternalPICBlock>(std::move(picture), item.picture, width);
    }
    case MarkupKind::Rule:
        return std::make_shared<BlockLabel3D::HRBlock>(font, width);
    }
    return nullptr;
}

}  // namespace

BlockLabel3D::BlockLabel3D(Control3D* parent, const glm::mat4& local) : Menu3D(parent, local) {
    const std::shared_ptr<Interaction3D> registry = Interaction3D::GetInstance();
    // Kept weakly, so the label does not prolong the registry's life and the destructor can tell
    // whether it still exists.
    registry_ = registry;
    // The lambdas capture a bare this, so each returned id must be kept for the destructor to
    // remove.
    handlers_.push_back(registry->AddRawHandler(
        kHandlerKey,
        [this](const vr::VREvent_t& event, const vr::TrackedDevicePose_t& pose) { return HandleRawEvent(event, pose); }));
    handlers_.push_back(registry->AddControllerHandler(
        kHandlerKey, [this](const vr::VREvent_t& event, const vr::TrackedDevicePose_t& pose,
                            const vr::VRControllerState001_t& state) { return HandleControllerEvent(event, pose, state); }));
}

BlockLabel3D::~BlockLabel3D() {
    // Removal waits for a running walk of the registry to end. A control
    // that outlives the registry (the VR document's, at process exit) has
    // nothing left to remove.
    if (const std::shared_ptr<Interaction3D> registry = registry_.lock())
        for (const Interaction3D::HandlerId id : handlers_) registry->Remove(id);
}

void BlockLabel3D::SetText(const String& text) {
    {
        // Only the latest text counts: a second call before the next draw overwrites the first,
        // which is then never laid out.
        std::lock_guard<std::mutex> guard(textLock_);
        pendingText_ = text;
    }
    // A new page is drawn in the eyes at their next frame.
    NoteTreeChange();
}

void BlockLabel3D::SetScrollCallbacks(ScrollGetter getter, ScrollSetter setter) {
    std::lock_guard<std::mutex> guard(scrollLock_);
    scrollGetter_ = std::move(getter);
    scrollSetter_ = std::move(setter);
}

BlockLabel3D::ScrollSetter BlockLabel3D::GetScrollSetter() const {
    std::lock_guard<std::mutex> guard(scrollLock_);
    return scrollSetter_;
}

// The callable is copied under the lock and called after it, so an owner's getter may take its own
// locks or call SetScrollCallbacks without deadlock. SetScrollFraction does the same.
float BlockLabel3D::ScrollFraction() const {
    ScrollGetter getter;
    {
        std::lock_guard<std::mutex> guard(scrollLock_);
        getter = scrollGetter_;
    }
    return getter ? getter() : 0.0f;
}

void BlockLabel3D::SetScrollFraction(float fraction) const {
    ScrollSetter setter;
    {
        std::lock_guard<std::mutex> guard(scrollLock_);
        setter = scrollSetter_;
    }
    if (setter) setter(fraction);
}

std::vector<std::shared_ptr<BlockLabel3D::MessageBlock>> BlockLabel3D::GetBlocks() const {
    std::lock_guard<std::mutex> guard(blockLock_);
    return blocks_;
}

glm::vec2 BlockLabel3D::GetContentSize() const {
    std::lock_guard<std::mutex> guard(blockLock_);
    return contentSize_;
}

// Scales font units to metres, then shifts the page up by the scrolled part of its overflow. With
// TextScale 0.25, k is about 0.00141; a content height of 1000 on a panel 1.0 high with margin
// 0.05 overflows by 1.411 - 0.95 = 0.461, so fraction 0.5 shifts it by about 0.23. Content that
// fits has a negative overflow and stays put. The negative y scale turns the downward content axis
// into the panel's upward one.
glm::mat4 BlockLabel3D::GetContentMatrix() const {
    const float k = kMetresPerPoint / TextScale;
    const float contentHeight = GetContentSize().y;
    const float overflow = k * contentHeight - (Size.y - VerticalMargin);
    const float offset = std::max(0.0f, overflow * ScrollFraction());
    return glm::scale(glm::translate(glm::mat4(1.0f), glm::vec3(0.0f, offset, 0.001f)), glm::vec3(k, -k, 1.0f));
}

void BlockLabel3D::LayoutBlocks(const String& text) {
    // A text without a font to measure it is dropped.
    if (!TextFont) return;
    {
        std::lock_guard<std::mutex> guard(blockLock_);
        blocks_.clear();
        contentSize_ = glm::vec2(0.0f);
    }
    // Called with no lock held, since it runs the owner's setter; each new page starts at its top.
    SetScrollFraction(0.0f);
    const Font& font = *TextFont;
    // The clamp keeps a panel narrower than its margins from giving a negative width, and keeps
    // the floored value within std::int32_t for the wrapping.
    const float width = std::clamp(AvailableFontWidth(Size.x, HorizontalMargin, TextScale), 0.0f, kWidestWrap);
    const std::vector<MarkupItem> items =
        ReadBlockMarkup(text, std::int32_t(std::floor(width)),
                        [&font](std::string_view line, std::int32_t wrap) { return font.WrapText(line, wrap); });
    for (const MarkupItem& item : items) {
        // Built outside the block lock, because loading a picture can be slow and the input thread
        // needs that lock for hovering. Until the layout ends, that thread may see a partly filled
        // list.
        std::shared_ptr<MessageBlock> block = MakeBlock(item, font, width);
        if (!block) continue;
        std::lock_guard<std::mutex> guard(blockLock_);
        blocks_.push_back(std::move(block));
    }
    std::lock_guard<std::mutex> guard(blockLock_);
    glm::vec2 size(0.0f);
    // Blocks are stacked, so the widest sets the width and the heights add up: 300 by 20 above 200
    // by 150 gives 300 by 170.
    for (const std::shared_ptr<MessageBlock>& block : blocks_) {
        size.x = std::max(size.x, block->width);
        size.y += block->height;
    }
    contentSize_ = size;
}

void BlockLabel3D::DrawContent(const glm::mat4& world) {
    String text;
    {
        std::lock_guard<std::mutex> guard(textLock_);
        // The swap takes the text and empties the slot in one step, so each text is laid out once.
        // An empty string therefore means that nothing is pending, and the current page stays.
        text.swap(pendingText_);
    }
    if (!text.empty()) LayoutBlocks(text);
    if (GetBlocks().empty() || !TextFont) return;

    // From here to EndStencilClip there must be no early return, or the clip would stay open.
    BeginStencilClip([this, &world] { Menu3D::DrawBackground(world); });
    {
        // Must come before the block lock below: GetContentMatrix takes that same non-recursive
        // mutex through GetContentSize. The enclosing scope ends the matrix and attribute guards
        // before the clip is closed.
        const glm::mat4 content = GetContentMatrix();
        const GL::MatrixGuard matrix;
        glMatrixMode(GL_MODELVIEW);
        glMultMatrixf(glm::value_ptr(world));
        glMultMatrixf(glm::value_ptr(content));
        const GL::AttribGuard attributes(GL_ALL_ATTRIB_BITS);
        glDepthMask(GL_FALSE);
        // Font units per metre, the inverse of the matrix's scale: about 708.7 at TextScale 0.25.
        // A panel 1.0 wide with margin 0.05 puts x0 at -0.475 * 708.7, about -336.6.
        const float f = TextScale / kMetresPerPoint;
        const float x0 = -(Size.x - HorizontalMargin) / 2.0f * f;
        float y = -(Size.y - VerticalMargin) / 2.0f * f;
        std::lock_guard<std::mutex> guard(blockLock_);
        for (const std::shared_ptr<MessageBlock>& block : blocks_) {
            block->Draw(*TextFont, glm::vec4(x0, y, 0.0f, 0.0f), TextColor, LinkColor);
            y += block->height;
        }
    }
    EndStencilClip();
}

std::shared_ptr<BlockLabel3D::MessageBlock> BlockLabel3D::HoverAlongRay(const vr::TrackedDevicePose_t& pose,
                                                                        bool& hit) {
    const glm::mat4 device = ConvertPoseMatrix(pose.mDeviceToAbsoluteTracking);
    const glm::vec4 origin = device * glm::vec4(0.0f, 0.0f, 0.0f, 1.0f);
    // The direction runs from the device's origin to a point ahead on its negative z axis. Its w
    // of 0 makes it a vector that translations leave alone.
    const glm::vec4 direction(glm::normalize(glm::vec3(device * glm::vec4(0.0f, 0.0f, -100.0f, 1.0f) - origin)), 0.0f);
    const glm::mat4 world = GetWorldMatrix();
    glm::vec4 point;
    hit = IntersectRay(world, origin, direction, point);
    if (!hit) return nullptr;
    // Into the content frame, then from the corner the first block is
    // drawn at: the hovered block is the one drawn under the ray.
    const glm::vec4 content = glm::inverse(GetContentMatrix()) * glm::inverse(world) * point;
    const float f = TextScale / kMetresPerPoint;
    // From here h and g are distances in font units right of and below the first block's corner,
    // the same corner DrawContent computes.
    const float h = content.x + (Size.x - HorizontalMargin) / 2.0f * f;
    float g = content.y + (Size.y - VerticalMargin) / 2.0f * f;
    std::shared_ptr<MessageBlock> found;
    std::lock_guard<std::mutex> guard(blockLock_);
    for (const std::shared_ptr<MessageBlock>& block : blocks_) {
        // g is made relative to each block in turn: with heights 20 and 30, g = 25 misses the
        // first, becomes 5 and hits the second. Edges are inclusive, so at g = 20 both are marked
        // hovered and the later one is returned.
        const bool over = h >= 0.0f && h <= block->width && g >= 0.0f && g <= block->height;
        block->hovered = over;
        if (over) found = block;
        g -= block->height;
    }
    return found;
}

// The gaze only updates the hovered flags, so the block found is ignored and the event is never
// reported as handled.
bool BlockLabel3D::HandleRawEvent(const vr::VREvent_t&, const vr::TrackedDevicePose_t& pose) {
    if (PrimaryControl3D::GetInstance()->GetHovered() != this) return false;
    bool hit = false;
    HoverAlongRay(pose, hit);
    return false;
}

bool BlockLabel3D::HandleControllerEvent(const vr::VREvent_t& event, const vr::TrackedDevicePose_t& pose,
                                         const vr::VRControllerState001_t& state) {
    if (PrimaryControl3D::GetInstance()->GetHovered() != this) return false;
    const std::uint32_t device = event.trackedDeviceIndex;
    // Index 0 is the headset, which has no trigger to follow; the upper bound keeps the index
    // inside the per-controller arrays.
    if (device == 0 || device >= vr::k_unMaxTrackedDeviceCount || !IsPointingController(device)) return false;
    bool hit = false;
    const std::shared_ptr<MessageBlock> block = HoverAlongRay(pose, hit);
    if (!hit) return false;

    // A link acts when the trigger goes down on it; while the trigger is
    // held the press stays taken, so one press opens one page.
    const bool trigger = (state.ulButtonPressed & kTrigger) != 0;
    bool wasDown = false, consumed = false;
    {
        std::lock_guard<std::mutex> guard(triggerLock_);
        // The old state is read before it is overwritten, because a press is recognised by the
        // change from up to down. Letting go clears the consumed mark, ready for the next press.
        wasDown = triggerDown_[device];
        triggerDown_[device] = trigger;
        if (!trigger) triggerConsumed_[device] = false;
        consumed = triggerConsumed_[device];
    }
    if (trigger && block) {
        // The first event with the trigger down on a link calls OnClick and stores its result;
        // later events of that press find wasDown true and return true without a second click. A
        // trigger pulled elsewhere and then moved onto a link does not act. OnClick runs outside
        // the trigger lock.
        if (!wasDown) {
            consumed = block->OnClick();
            std::lock_guard<std::mutex> guard(triggerLock_);
            triggerConsumed_[device] = consumed;
        }
        if (consumed) return true;
    }

    if ((state.ulButtonPressed & kTouchpad) != 0) {
        const float inner = Size.y - VerticalMargin;
        // Without visible height there is nothing to scroll and the division below would fail, yet
        // the touch still counts as handled.
        if (inner <= 0.0f) return true;
        // Seconds since the registry's last pass, so the scrolling speed does not depend on how
        // often events arrive.
        const float dt =
            float(std::int32_t(MonotonicMilliseconds()) - Interaction3D::GetInstance()->LastPassTime.load()) / 1000.0f;
        const float y = state.rAxis[0].y;
        // Touching the upper half, where y is positive, moves towards the top. With inner 0.95, y
        // = 1 and dt = 0.1 the fraction falls by 0.1 / 1.9, about 0.053, so a full scroll takes
        // about 1.9 seconds at the pad's edge.
        SetScrollFraction(std::clamp(ScrollFraction() - y * dt / (2.0f * inner), 0.0f, 1.0f));
        return true;
    }
    return false;
}
