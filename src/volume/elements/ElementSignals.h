#pragma once
// The process-wide change signals of elements and element groups. Slots run
// on the thread that emits. Kept apart from Element.h so that only the code
// that connects or emits pays for the signal library.
#include <boost/signals2/signal.hpp>

class ElementGroup;

// Emitted by Element::SetVisible when asked to.
boost::signals2::signal<void()>& ElementVisibilityChanged();
// Emitted with the group whose members changed.
boost::signals2::signal<void(ElementGroup*)>& ElementGroupChanged();
