#pragma once
// Where a picture of the "Image" tab goes: the billboard alignment tool and
// the text window live in areas above this one, which set these hooks when
// the program starts. Without a hook the answer does nothing. Process-wide;
// set and called from any thread, each hook outside the hooks' lock.
#include <functional>

#include "foundation/text/String.h"

// "Body Area in 3D": called on the OpenGL worker with the picture's path.
using BillboardImageHook = std::function<void(const String& path)>;
// "Text Window in 2D": called on the main thread with the page's text and
// the window's title.
using TextWindowImageHook = std::function<void(const String& text, const String& title)>;

// Replace the hook (an empty one removes it); answer the previous one.
BillboardImageHook SetBillboardImageHook(BillboardImageHook hook);
TextWindowImageHook SetTextWindowImageHook(TextWindowImageHook hook);

// Call the hook; nothing without one.
void ImportImageAsBillboard(const String& path);
void ShowImageInTextWindow(const String& text, const String& title);
