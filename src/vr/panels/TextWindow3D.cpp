/*
 * Builds a window whose page, scroll bar and two buttons work on shared state: one scroll fraction
 * and a bounded list of page texts with a current index. ShowPage adds to the list, while Back and
 * Forward only move the index and hand the entry there to the page again. Where both locks are
 * needed, the history lock is taken first and the parts lock inside it, through GetPage; new code
 * must keep that order.
 */
#include "vr/panels/TextWindow3D.h"

#include <algorithm>

#include <glm/gtc/matrix_transform.hpp>

#include "gui/fonts/FontLibrary.h"
#include "vr/panels/BlockLabel3D.h"
#include "vr/panels/PictureButton3D.h"
#include "vr/panels/Scroller3D.h"

namespace {

glm::mat4 Translation(float x, float y) { return glm::translate(glm::mat4(1.0f), glm::vec3(x, y, 0.001f)); }

}  // namespace

TextWindow3D::TextWindow3D(Control3D* parent, const glm::mat4& local) : Form3D(parent, local) {}

void TextWindow3D::Build() {
    const float h = Size.y;
    // The buttons are the window's children: a weak pointer breaks the cycle.
    const std::weak_ptr<TextWindow3D> self = std::static_pointer_cast<TextWindow3D>(shared_from_this());
    auto makeButton = [this](const char* picture, float x, std::function<void()> click) {
        // The same picture serves both states, so hovering does not change it. The row sits at a
        // fixed height, its lower edge at 0.725 - 0.1 = 0.625.
        auto button = Control3D::Make<PictureButton3D>(this, Translation(x, 0.725f), String(picture), String(picture));
        button->Color = glm::vec4(0.5f, 0.5f, 0.5f, 1.0f);
        button->Size = glm::vec2(0.2f, 0.2f);
        button->PictureScale = 0.9f;
        button->SetClickHandler(std::move(click));
        AddChild(button);
        return button;
    };
    auto back = makeButton("157", -0.6f, [self] {
        if (const auto window = self.lock()) window->Back();
    });
    auto forward = makeButton("158", -0.35f, [self] {
        if (const auto window = self.lock()) window->Forward();
    });

    auto page = Control3D::Make<BlockLabel3D>(this, Translation(-0.025f, -0.125f));
    // The page spans x from -0.7 to 0.65, where the scroll bar begins and runs on to 0.7. Its top
    // is at h / 2 - 0.3, which reaches the buttons' lower edge at h = 1.85, so a change to the
    // height or to any of these offsets has to be checked against the others.
    page->Size = glm::vec2(1.35f, h - 0.35f);
    page->Color = glm::vec4(0.1f, 0.1f, 0.1f, 1.0f);
    page->TextFont = FontLibrary::Instance()->GetFont("Verdana", 32, 4);
    page->TextColor = glm::vec4(1.0f, 1.0f, 1.0f, 1.0f);
    // The page keeps the fraction inside [0, 1]; the bar may push past it
    // and the page's next scroll brings it back.
    page->SetScrollCallbacks([this] { return scrollFraction_.load(); },
                             [this](float fraction) { scrollFraction_ = std::clamp(fraction, 0.0f, 1.0f); });
    AddChild(page);

    auto scroller = Control3D::Make<Scroller3D>(this, Translation(0.675f, -0.125f));
    scroller->Size = glm::vec2(0.05f, h - 0.35f);
    scroller->SetCallbacks([this] { return scrollFraction_.load(); },
                           [this](float fraction, float) { scrollFraction_ = fraction; });
    AddChild(scroller);

    // The parts are published together once they are set up and attached, so a getter on another
    // thread sees either none of them or finished ones.
    std::lock_guard<std::mutex> guard(partsLock_);
    back_ = std::move(back);
    forward_ = std::move(forward);
    page_ = std::move(page);
    scroller_ = std::move(scroller);
}

void TextWindow3D::ShowPage(const String& text) {
    std::lock_guard<std::mutex> guard(historyLock_);
    // The page shown now again (a repeated search, a re-sent report)
    // neither grows the history nor brings back a window the user closed.
    // Compared with the shown page, not the newest: after going back, the
    // newest page given again must show, not be ignored.
    if (current_ >= 0 && history_[std::size_t(current_)] == text) return;
    // The text is set under the history lock, so with several threads calling, the page shown and
    // the index agree. Before Build there is no page, and the text is only recorded.
    if (const std::shared_ptr<BlockLabel3D> page = GetPage()) page->SetText(text);
    // A new page drops those ahead of the current one: with A, B, C and B shown, D leaves A, B, D
    // and index 2. On an empty history the index is -1 and the range to erase is empty.
    history_.erase(history_.begin() + (current_ + 1), history_.end());
    history_.push_back(text);
    current_ = std::int32_t(history_.size()) - 1;
    while (history_.size() > kHistoryLength) {
        history_.erase(history_.begin());
        // The index follows its page as the front entry goes: an eleventh page has index 10, then
        // 9 among the ten kept.
        --current_;
    }
    SetHidden(false);
}

void TextWindow3D::Back() {
    std::lock_guard<std::mutex> guard(historyLock_);
    if (history_.empty()) return;
    if (current_ > 0) --current_;
    ShowCurrentLocked();
}

void TextWindow3D::Forward() {
    std::lock_guard<std::mutex> guard(historyLock_);
    // An empty history has index -1, which ShowCurrentLocked would use unchecked.
    if (history_.empty()) return;
    if (current_ < std::int32_t(history_.size()) - 1) ++current_;
    ShowCurrentLocked();
}

void TextWindow3D::ShowCurrentLocked() {
    if (const std::shared_ptr<BlockLabel3D> page = GetPage()) page->SetText(history_[std::size_t(current_)]);
}

std::vector<String> TextWindow3D::GetHistory() const {
    std::lock_guard<std::mutex> guard(historyLock_);
    // A copy, so the caller can walk it without the lock. GetCurrentIndex locks separately, and a
    // page shown between the two calls can make its index disagree with this list.
    return history_;
}

std::int32_t TextWindow3D::GetCurrentIndex() const {
    std::lock_guard<std::mutex> guard(historyLock_);
    return current_;
}

std::shared_ptr<BlockLabel3D> TextWindow3D::GetPage() const {
    std::lock_guard<std::mutex> guard(partsLock_);
    return page_;
}

std::shared_ptr<Scroller3D> TextWindow3D::GetScroller() const {
    std::lock_guard<std::mutex> guard(partsLock_);
    return scroller_;
}

std::shared_ptr<PictureButton3D> TextWindow3D::GetBackButton() const {
    std::lock_guard<std::mutex> guard(partsLock_);
    return back_;
}

std::shared_ptr<PictureButton3D> TextWindow3D::GetForwardButton() const {
    std::lock_guard<std::mutex> guard(partsLock_);
    return forward_;
}
