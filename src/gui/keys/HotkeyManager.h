#pragma once
// Key bindings with exact modifiers. The window passes every key-down that
// is not a modifier key itself; the binding registered for that key with
// exactly the Alt, Shift and Ctrl state held at that moment is called with
// the number of times it has fired since it was registered (from 1), which
// lets a handler alternate between two actions. Nothing unregisters.
//
// Handlers run under the manager's lock, which the same thread may take
// again: a handler may register further bindings, but must not wait for
// another thread that registers one.
#include <functional>
#include <map>
#include <memory>
#include <mutex>

class HotkeyManager : public std::enable_shared_from_this<HotkeyManager> {
public:
    struct HotkeyInfo {
        int key = 0;  // virtual key (platform/input/VirtualKeys.h)
        bool ctrl = false;
        bool alt = false;
        bool shift = false;
        bool operator<(const HotkeyInfo& other) const;
        bool operator==(const HotkeyInfo& other) const = default;
    };
    using Handler = std::function<void(HotkeyInfo&, unsigned int count)>;

    // The one manager of the process, made on the first call.
    static std::shared_ptr<HotkeyManager> Instance();

    // Binds the key with exactly these modifiers, replacing an earlier
    // handler, and starts its count again at 0.
    void Register(int key, bool alt, bool shift, bool ctrl, Handler handler);
    // A key-down of `virtualKey`, with the modifiers the key-state table
    // shows held. Ignored when the table no longer shows the key held. A
    // combination without a binding is only counted.
    void OnKeyDown(int virtualKey);
    // Fires the Home binding as if Home went down now, whether or not it is
    // held, with the modifiers held now.
    void FireHome();
    // The fires counted for the combination since its registration (or
    // since the first key-down, without one).
    unsigned int Count(const HotkeyInfo& info) const;

private:
    void Fire(int virtualKey);

    mutable std::recursive_mutex lock_;
    std::map<HotkeyInfo, Handler> handlers_;
    std::map<HotkeyInfo, unsigned int> counts_;
};
