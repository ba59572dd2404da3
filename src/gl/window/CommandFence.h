#pragma once
// Objects one context makes become usable by a context sharing them only
// once the commands that made them have completed: a fence, waited for.

namespace GL {

// Blocks until every command issued so far on the calling thread's current
// context has completed (glFinish when no fence can be made). Needs a
// current context.
void WaitForCommandsToComplete();

}  // namespace GL
