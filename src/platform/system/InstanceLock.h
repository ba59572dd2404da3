#pragma once
// System-wide named locks that tell one running server identity from another
// process's. The lock is an abstract Unix socket whose name is a digest of the
// identity's name, so any text (blanks, slashes, backslashes) is safe and the
// kernel frees it when the holding process dies, however it ends.
#include <sys/socket.h>
#include <sys/un.h>

#include "foundation/text/String.h"

// Where the lock named `name` lives: its abstract socket address.
struct InstanceLockAddress {
    sockaddr_un address{};
    socklen_t length = 0;
};
InstanceLockAddress InstanceLockAddressOf(const String& name);

// Binds a new socket to `address`, which holds the lock until the socket is
// closed or the process ends: the socket, or -1 when the lock is held
// already. Only system calls, so a child forked from a threaded process may
// call it.
int BindInstanceLock(const InstanceLockAddress& address);

// Takes the lock named `name` for the rest of the process's life. False when
// another process (or this one, earlier) already holds it.
bool TakeInstanceLock(const String& name);
