#pragma once
// The highlight text as the forms show it, and the switch of the name label
// the document draws next to the cursor.
#include <atomic>

#include "foundation/text/String.h"

// A copy of the element highlight text taken under the highlight lock; the
// text "ERROR" (a highlighted uid without a structure) reads as empty. The
// comparison runs on the copy, after the lock is left. Any thread.
String GetHighlightText();

// The structure-name switch: the document draws its hover label only while
// it is set. The controls form's "Name Toggle" flips it on the mouse input
// thread and applied view settings set it; the main thread reads it.
extern std::atomic<bool> ShowHoverLabel;
