#pragma once
// System-wide named locks that tell one running server identity from another
// process's. The lock is an abstract Unix socket whose name is a digest of the
// identity's name, so any text (blanks, slashes, backslashes) is safe and the
// kernel frees it when the holding process dies, however it ends.
#include "foundation/text/String.h"

// The abstract socket name (without its leading zero byte) of the lock
// named `name`.
String InstanceLockSocketName(const String& name);

// Takes the lock named `name` for the rest of the process's life. False when
// another process (or this one, earlier) already holds it.
bool TakeInstanceLock(const String& name);
