/*
 * Two stateless tests on a single character code; neither looks at the text around it, so "5-3"
 * passes IsDigitOrMinus throughout.
 */
#include "gui/text/TextFilters.h"

bool IsDigitOrMinus(int character) {
    return (character >= '0' && character <= '9') || character == '-';
}

bool IsDescriptionChar(int character) {
    if (character < 32) return false;
    switch (character) {
        case '"':
        case '*':
        case '/':
        case ':':
        case '<':
        case '>':
        case '?':
        case '|':
            return false;
        default:
            return true;
    }
}
