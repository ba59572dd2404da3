/*
 * Replaces each %name% in a text with the value its lookup returns, working left to right; with A
 * set to x, "%A%/b" becomes "x/b". Inserted values are not searched for further names.
 */
#include "app/document/EnvironmentExpansion.h"

#include <cstdlib>

std::optional<std::string> ProcessEnvironment(const std::string& name) {
    const char* const value = std::getenv(name.c_str());
    if (!value) return std::nullopt;
    return std::string(value);
}

std::optional<String> ExpandEnvironmentText(const String& text, const EnvironmentLookup& lookup) {
    String result;
    std::size_t position = 0;
    while (position < text.size()) {
        const std::size_t open = text.find('%', position);
        if (open == std::string::npos) break;
        const std::size_t close = text.find('%', open + 1);
        // A percent sign without a partner is kept as plain text, so "50%" comes back unchanged.
        if (close == std::string::npos) break;
        result.append(text, position, open - position);
        const std::string name = text.substr(open + 1, close - open - 1);
        // An empty name, as in "%%", or an unknown one fails the whole text.
        if (name.empty()) return std::nullopt;
        const std::optional<std::string> value = lookup(name);
        if (!value) return std::nullopt;
        result += *value;
        position = close + 1;
    }
    result.append(text, position, std::string::npos);
    return result;
}
