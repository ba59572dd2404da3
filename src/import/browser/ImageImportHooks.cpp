#include "import/browser/ImageImportHooks.h"

#include <mutex>
#include <utility>

namespace {

// One hook and its lock; a call copies the hook under the lock and runs it
// outside, so a hook may replace itself or call into code that sets hooks.
template <typename Hook>
class LockedHook {
public:
    Hook Set(Hook hook) {
        std::lock_guard hold(lock_);
        return std::exchange(hook_, std::move(hook));
    }
    template <typename... Args>
    void Call(const Args&... args) {
        Hook hook;
        {
            std::lock_guard hold(lock_);
            hook = hook_;
        }
        if (hook) hook(args...);
    }

private:
    std::mutex lock_;
    Hook hook_;
};

LockedHook<BillboardImageHook>& BillboardHook() {
    static LockedHook<BillboardImageHook> hook;
    return hook;
}

LockedHook<TextWindowImageHook>& TextWindowHook() {
    static LockedHook<TextWindowImageHook> hook;
    return hook;
}

}  // namespace

BillboardImageHook SetBillboardImageHook(BillboardImageHook hook) { return BillboardHook().Set(std::move(hook)); }

TextWindowImageHook SetTextWindowImageHook(TextWindowImageHook hook) {
    return TextWindowHook().Set(std::move(hook));
}

void ImportImageAsBillboard(const String& path) { BillboardHook().Call(path); }

void ShowImageInTextWindow(const String& text, const String& title) { TextWindowHook().Call(text, title); }
