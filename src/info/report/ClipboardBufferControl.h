#pragma once
// A row of the report that contributes a line to the report text.
#include "foundation/text/String.h"

class ClipboardBufferControl {
public:
    virtual ~ClipboardBufferControl() = default;
    // The row's part of the report text, with CR LF line ends; empty while
    // the row is left out. Any thread.
    virtual String GetClipboardText() = 0;
};
