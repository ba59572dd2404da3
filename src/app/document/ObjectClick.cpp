// A click on a structure in the scene or on a structure link: the modifier
// keys held give it its meaning. The element signals fire on the mouse input
// thread, so the handlers, and the menu a right click opens, run there; the
// modifiers are those the event carries from the moment of the click. The
// keyboard itself, read when this thread gets to the click, may already
// have the key up again after a slow frame.
#include <cstdio>

#include "app/document/DocumentHooks.h"
#include "app/document/GLDocument.h"
#include "app/document/StructureMenus.h"
#include "foundation/logging/Log.h"
#include "gl/window/MouseEventArgs.h"
#include "gui/colour/ColorForm.h"
#include "gui/widgets/Menu.h"
#include "volume/elements/Element.h"
#include "volume/elements/ElementSignals.h"

namespace {

// Which of the four modifiers were held at the click; Caps Lock counts while
// its key is down, whatever its lock state.
struct Modifiers {
    explicit Modifiers(const MouseEventArgs& e)
        : shift(e.shiftKey), ctrl(e.controlKey), alt(e.altKey), capsLock(e.capsLockKey) {}
    bool shift;
    bool ctrl;
    bool alt;
    bool capsLock;

    bool Only(bool Modifiers::*key) const {
        const int held = int(shift) + int(ctrl) + int(alt) + int(capsLock);
        return this->*key && held == 1;
    }
    bool Any() const { return shift || ctrl || alt || capsLock; }
};

bool ShownOnBothSides(const Element& structure) { return structure.shownLeft && structure.shownRight; }

// The first action the modifiers ask for; false when none applied.
bool ActOnClick(GLDocument& document, const Modifiers& held, Element* structure) {
    if (held.Only(&Modifiers::shift)) {
        const bool show = !ShownOnBothSides(*structure);
        Element::SetVisible(structure, {.left = show, .right = show, .emit = true});
        return true;
    }
    if (held.Only(&Modifiers::ctrl)) {
        Log("Object Clicked - URL=" + String::Format("%d", structure->GetUid()));
        document.SetSelectedElement(structure->GetUid());
        return true;
    }
    if (held.Only(&Modifiers::capsLock)) {
        const DocumentHooks hooks = GetDocumentHooks();
        if (!hooks.revealInfoItem) return false;
        hooks.revealInfoItem(structure->GetUid());
        return true;
    }
    if (held.Only(&Modifiers::alt)) return OpenColourFormOn(structure);
    return false;
}

}  // namespace

void GLDocument::ConnectElementHandlers() {
    elementConnections_.emplace_back(
        ElementHover().connect([this](MouseEventArgs& e, Element* structure) { OnElementHover(e, structure); }));
    elementConnections_.emplace_back(
        ElementPressed().connect([this](MouseEventArgs& e, Element* structure) { OnElementPressed(e, structure); }));
    elementConnections_.emplace_back(
        ElementReleased().connect([this](MouseEventArgs& e, Element* structure) { OnElementReleased(e, structure); }));
}

void GLDocument::OnElementHover(MouseEventArgs& e, Element* /*structure*/) { e.consumed = true; }

void GLDocument::OnElementPressed(MouseEventArgs& e, Element* structure) {
    if (!structure) return;
    const Modifiers held(e);
    if (!e.consumed && ActOnClick(*this, held, structure)) e.consumed = true;
    if (held.Any())
        Log(String::Format("Object Clicked (x=%f, y=%f, UID=%d, L=%d, R=%d)", e.x, e.y, structure->GetUid(),
                           int(structure->shownLeft.load()), int(structure->shownRight.load())));
}

void GLDocument::OnElementReleased(MouseEventArgs& e, Element* structure) {
    // Built even for an event another handler took, then dropped unshown.
    const std::shared_ptr<Menu> menu = MakeStructureMenu(structure, nullptr);
    if (e.consumed || !menu) return;
    menu->Show(true);
    e.consumed = true;
}
