/*
 * Fetches the element highlight text and turns the "ERROR" marker into empty text.
 */
#include "volume/elements/HighlightText.h"

#include "volume/elements/Element.h"

std::atomic<bool> ShowHoverLabel{true};

String GetHighlightText() {
    const String text = Element::GetHighlightText();
    if (text == "ERROR") return String();
    return text;
}
