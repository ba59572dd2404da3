#pragma once
// One running viewer per user: an exclusive lock on a file in the user's
// runtime folder ($XDG_RUNTIME_DIR, else the temporary folder with the user
// id in the file's name). The kernel releases the lock when the process
// ends, however it ends; the file itself stays.
#include <string>

namespace platform {

// Where the lock named `name` lives: "<runtime folder>/<name>.lock", or
// "<temporary folder>/<name> <uid>.lock" without a runtime folder.
std::string SingleInstanceLockPath(const std::string& name);

// Takes the lock for the rest of the process's life. False when another
// process holds it. A lock file that cannot be opened is no proof of
// another instance: the program then runs (true).
bool TakeSingleInstanceLock(const std::string& name);

}  // namespace platform
