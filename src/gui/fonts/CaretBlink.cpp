/*
 * Holds the program-wide caret flag, set from the start so that a caret shows before the first
 * toggle.
 */
#include "gui/fonts/CaretBlink.h"

std::atomic<bool> CaretVisible{true};
