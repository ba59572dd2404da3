/*
 * Converts between the program's line ends and the clipboard's, and passes whole blocks to
 * whichever backend is set.
 */
#include "platform/clipboard/Clipboard.h"

#include "foundation/logging/Log.h"
#include "platform/clipboard/ClipboardBackend.h"

void SetClipboardText(const String& text) {
    // Stripping CRs first keeps "a\r\nb" from becoming "a\r\r\nb".
    String block = text.EraseAll("\r").ReplaceAll("\n", "\r\n");
    block.append(2, '\0');
    platform::GetClipboardBackend()->PutBlock(block);
}

String GetClipboardText() {
    const std::optional<std::string> block = platform::GetClipboardBackend()->ReadBlock();
    if (!block) return String();
    // Tested before the conversion, so an oversized block is never processed.
    if (block->size() > kLargestClipboardBlock) {
        Log("Too much data on the clipboard!!!");
        return String();
    }
    String text = String(*block).EraseAll("\r");
    while (!text.empty() && text.back() == '\0') text.pop_back();
    return text;
}
