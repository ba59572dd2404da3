#pragma once
// How the scene controller, while it loads a body area's structures, asks
// the document to move the view to the tumour-mode target: the document
// sets the hook when it makes its forms. Without one the request does
// nothing.
#include <functional>

// Any thread; an empty hook removes it.
void SetCenterOnTargetHook(std::function<void()> hook);
// Calls the hook outside its lock, so the hook may load or draw.
void CenterOnTarget();
