/*
 * Holds the process-wide definition of the id, zero at start.
 */
#include "gl/shaders/CurrentProgram.h"

std::uint32_t CurrentProgramId = 0;
