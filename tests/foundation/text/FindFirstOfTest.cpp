// The first byte of a text that belongs to a set of characters.
#include <gtest/gtest.h>

#include <vector>

#include "foundation/text/FindFirstOf.h"

TEST(FindFirstOf, GivesTheFirstByteOfTheSetFromTheStartOrNposWhenThereIsNone) {
    struct Case {
        const char* text;
        const char* characters;
        std::size_t from;
        // Counted from the start of the text, not from `from`.
        std::size_t found;
    };
    // The position in the text decides, not the order of the set: in "a>b}c" the set "}>" gives 1
    // for '>', and a search from 2 gives 3 for '}'. A start at or past the end finds nothing and
    // does not throw.
    for (const Case& c : std::vector<Case>{{"See <{123}>", "<{", 0, 4},
                                           {"See <{123}>", "}>", 0, 9},
                                           {"a>b}c", "}>", 0, 1},
                                           {"a>b}c", "}>", 2, 3},
                                           {"abc", "xyz", 0, String::npos},
                                           {"abc", "", 0, String::npos},
                                           {"", "a", 0, String::npos},
                                           {"abc", "c", 3, String::npos},
                                           {"abc", "c", 99, String::npos}}) {
        SCOPED_TRACE(std::string(c.text) + " / " + c.characters);
        EXPECT_EQ(FindFirstOf(c.text, c.characters, c.from), c.found);
    }
}

TEST(FindFirstOf, TreatsEveryByteOfTheSetAloneAndKeepsNullBytes) {
    // The explicit lengths are needed: built from a bare literal, the text would end after "ab"
    // and the set would be empty.
    const String text(std::string("ab\0cd", 5));
    EXPECT_EQ(FindFirstOf(text, String(std::string("\0", 1))), 2u);
    EXPECT_EQ(FindFirstOf("[x]", "])"), 2u) << "one byte of the set is enough";
}
