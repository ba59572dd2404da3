#pragma once
// Plain text through the system clipboard. The clipboard holds text with
// carriage-return line ends; the program's texts use bare line feeds.
// Failures (no clipboard, the clipboard held elsewhere) are not reported:
// the copy does nothing and the paste gives the empty String.
#include <cstddef>

#include "foundation/text/String.h"

// The largest clipboard block a paste takes, terminator included.
inline constexpr std::size_t kLargestClipboardBlock = 1048576;

// Line ends become CR LF (a CR the text already has is not doubled); the
// text goes to the clipboard followed by two NULs.
void SetClipboardText(const String& text);

// The clipboard's text with every CR removed and the NULs at its end
// dropped (inner NULs stay); empty without text. A block larger than
// kLargestClipboardBlock logs "Too much data on the clipboard!!!" and gives
// the empty String.
String GetClipboardText();
