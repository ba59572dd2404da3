#include "gui/controls/MouseThread.h"

namespace {

// Scopes nest: the root dispatches to the target and then its ancestors.
thread_local int handlerDepth = 0;

}  // namespace

MouseHandlerScope::MouseHandlerScope() { ++handlerDepth; }

MouseHandlerScope::~MouseHandlerScope() { --handlerDepth; }

bool IsInMouseHandler() { return handlerDepth > 0; }
