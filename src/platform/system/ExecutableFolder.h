#pragma once
// The folder of the running executable: the program's working directory,
// below which it finds its configuration and data and writes its logs.
#include <string>

namespace platform {

// Native path of the running executable; empty when it cannot be found.
std::string ExecutablePath();

// Native path of the executable's folder, without a trailing separator;
// empty when it cannot be found.
std::string ExecutableFolder();

// Makes the executable's folder the process's working directory. False when
// the folder cannot be found or entered.
[[nodiscard]] bool MakeExecutableFolderCurrent();

}  // namespace platform
