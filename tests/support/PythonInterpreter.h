#pragma once
// The interpreter the tests' Python tools run with.
#include <unistd.h>

#include <string>

namespace testsupport {

// The system's interpreter carries the packages the install script adds; a
// python3 found first on the search path may lack them, or be a slow
// version-manager shim.
inline std::string PythonInterpreter() {
    return access("/usr/bin/python3", X_OK) == 0 ? "/usr/bin/python3" : "python3";
}

}  // namespace testsupport
