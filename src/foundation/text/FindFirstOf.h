#pragma once
// Searches by character class rather than by whole delimiters: markup readers
// that accept any of several opening or closing characters find where a part
// begins or ends with one call.
#include <cstddef>

#include "foundation/text/String.h"

// The position of the first byte of text that is one of the bytes of
// characters, from `from` on; String::npos when there is none (and for a
// start at or past the end, or an empty set).
std::size_t FindFirstOf(const String& text, const String& characters, std::size_t from = 0);
