#pragma once
// Environment names in a path text, in the Windows spelling the stored
// settings use: "%HOME%\sub" is the value of HOME followed by "\sub".
#include <functional>
#include <optional>
#include <string>

#include "foundation/text/String.h"

// The value of a name, or none when it is not set.
using EnvironmentLookup = std::function<std::optional<std::string>(const std::string& name)>;

// The process environment (getenv).
std::optional<std::string> ProcessEnvironment(const std::string& name);

// Replaces every "%NAME%" by the value of NAME. A name that is not set, and
// an empty name ("%%"), fail the whole expansion. A '%' with no closing '%'
// after it is kept as it stands, with the rest of the text.
std::optional<String> ExpandEnvironmentText(const String& text,
                                            const EnvironmentLookup& lookup = ProcessEnvironment);
