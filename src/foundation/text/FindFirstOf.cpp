/*
 * Answers the two empty cases itself and leaves the rest to find_first_of.
 */
#include "foundation/text/FindFirstOf.h"

std::size_t FindFirstOf(const String& text, const String& characters, std::size_t from) {
    if (characters.empty() || from >= text.size()) return String::npos;
    return text.find_first_of(characters, from);
}
