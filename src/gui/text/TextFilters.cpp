#include "gui/text/TextFilters.h"

bool IsDigitOrMinus(int character) {
    return (character >= '0' && character <= '9') || character == '-';
}
