#pragma once
// A window with a scrolling page of marked-up text (a BlockLabel3D), its
// scroll bar and back and forward buttons over the last ten pages it was
// given. A new page un-hides the window; giving it the page it already
// shows last changes nothing.
//
// ShowPage runs on the page-text thread and on the threads that deliver
// structure lists; Back and Forward on the VR input thread (button clicks).
// The history and its index sit under the history lock; the scroll
// fraction, shared by the page and the bar, is an atomic.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "foundation/text/String.h"
#include "vr/panels/Form3D.h"

class BlockLabel3D;
class PictureButton3D;
class Scroller3D;

class TextWindow3D : public Form3D {
public:
    static constexpr std::size_t kHistoryLength = 10;

    TextWindow3D(Control3D* parent, const glm::mat4& local);

    // Makes and attaches the two buttons, the page and the scroll bar,
    // sized from the window's height. Call once, after sizing the window
    // and after Make (the buttons hold a weak pointer to the window).
    void Build();
    // Shows the page and records it in the history (see the .cpp). Any thread.
    void ShowPage(const String& text);
    // One page back or forward; at either end the page is shown again from
    // its top. Any thread.
    void Back();
    void Forward();

    float GetScrollFraction() const { return scrollFraction_.load(); }
    std::vector<String> GetHistory() const;
    std::int32_t GetCurrentIndex() const;
    // Empty until Build.
    std::shared_ptr<BlockLabel3D> GetPage() const;
    std::shared_ptr<Scroller3D> GetScroller() const;
    std::shared_ptr<PictureButton3D> GetBackButton() const;
    std::shared_ptr<PictureButton3D> GetForwardButton() const;

private:
    // Hands the entry at the current index to the page; history lock held.
    void ShowCurrentLocked();

    std::atomic<float> scrollFraction_{0.0f};

    mutable std::mutex partsLock_;
    std::shared_ptr<BlockLabel3D> page_;
    std::shared_ptr<Scroller3D> scroller_;
    std::shared_ptr<PictureButton3D> back_;
    std::shared_ptr<PictureButton3D> forward_;

    mutable std::mutex historyLock_;
    std::int32_t current_ = -1;
    std::vector<String> history_;
};
