#pragma once
// Symbolic names of socket error codes, so that a log line reads
// "WSAECONNRESET" rather than 10054.
#include <cstdint>

#include "foundation/text/String.h"

// The name of the socket error constant with that code, spelled as the
// constant is; any other code (0 included) in signed decimal.
String GetWinsockErrorName(std::int32_t code);
