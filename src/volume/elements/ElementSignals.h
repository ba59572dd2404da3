#pragma once
// The process-wide change signals of elements and element groups. Slots run
// on the thread that emits. Kept apart from Element.h so that only the code
// that connects or emits pays for the signal library.
#include <boost/signals2/signal.hpp>

class Element;
class ElementGroup;
struct MouseEventArgs;

// Emitted by Element::SetVisible when asked to, by HideAll when it hid
// anything and by ApplyStatuses.
boost::signals2::signal<void()>& ElementVisibilityChanged();
// Emitted with the group whose members changed.
boost::signals2::signal<void(ElementGroup*)>& ElementGroupChanged();
// Emitted by the highlight operations; Element::Highlight emits while it
// holds the highlight-list lock.
boost::signals2::signal<void()>& ElementHighlightChanged();
// Emitted by Element::AddToSelection and Element::ClearSelection.
boost::signals2::signal<void()>& ElementSelectionChanged();
// Raised by nothing here: the element loader connects it as a slot of the
// three signals above, so any of their changes reaches its slots.
boost::signals2::signal<void()>& ElementStateChanged();

// A mouse event over an element: from the body area's handlers and the
// structure links of information pages.
using ElementMouseSignal = boost::signals2::signal<void(MouseEventArgs& event, Element* element)>;
ElementMouseSignal& ElementHover();
ElementMouseSignal& ElementPressed();
ElementMouseSignal& ElementReleased();
