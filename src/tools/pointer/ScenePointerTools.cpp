/*
 * Stores one handler per slot in a fixed array and later connects those of live forms to the scene
 * controller's two signals. Registering only stores: a handler set after its controller was
 * connected is not heard there, because a second connection to the same controller returns early.
 * registryLock guards both the array and the remembered controller.
 */
#include "tools/pointer/ScenePointerTools.h"

#include <array>
#include <mutex>

#include "anatomy/scene/DataSynk.h"

namespace {

constexpr std::size_t kSlots = std::size_t(ScenePointerSlot::TextureMaskLate) + 1;

struct Registered {
    std::weak_ptr<Control> form;
    ScenePointerHandler handler;
};

std::mutex registryLock;

std::array<Registered, kSlots>& Registry() {
    static std::array<Registered, kSlots> handlers;
    return handlers;
}

// The controller the handlers were last connected to.
std::weak_ptr<Control>& ConnectedController() {
    static std::weak_ptr<Control> controller;
    return controller;
}

// Relies on the order of the enum: Smudge and the slots after it belong to the late signal.
bool OnLateSignal(ScenePointerSlot slot) { return slot >= ScenePointerSlot::Smudge; }

}  // namespace

void SetScenePointerHandler(ScenePointerSlot slot, const std::shared_ptr<Control>& form,
                            ScenePointerHandler handler) {
    std::lock_guard hold(registryLock);
    Registered& entry = Registry()[std::size_t(slot)];
    if (form && handler)
        entry = {form, std::move(handler)};
    else
        entry = {};
}

void ClearScenePointerHandlers() {
    std::lock_guard hold(registryLock);
    Registry().fill({});
}

void ConnectScenePointerTools(DataSynk& synk) {
    std::array<Registered, kSlots> handlers;
    {
        std::lock_guard hold(registryLock);
        const std::shared_ptr<Control> controller = synk.weak_from_this().lock();
        // The remembered controller is a weak pointer, so a new controller at a destroyed one's
        // address is not mistaken for it.
        if (controller && ConnectedController().lock() == controller) return;
        ConnectedController() = controller;
        handlers = Registry();
    }
    // Outside the registry's lock: a handler that registers another while
    // the mouse thread emits must not wait on it.
    for (std::size_t i = 0; i < kSlots; ++i) {
        const std::shared_ptr<Control> form = handlers[i].form.lock();
        if (!form || !handlers[i].handler) continue;
        DataSynk::PointerSignal& signal = OnLateSignal(ScenePointerSlot(i)) ? synk.PointerEventLate : synk.PointerEvent;
        // track_foreign also keeps the form alive while its handler runs.
        signal.connect(
            DataSynk::PointerSignal::slot_type(handlers[i].handler).track_foreign(std::weak_ptr<Control>(form)));
    }
}
