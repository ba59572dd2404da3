#pragma once
// The name of the user the program runs for.
#include <string>

namespace platform {

// The session's login name; empty when the system cannot tell.
std::string GetSessionUserName();

}  // namespace platform
