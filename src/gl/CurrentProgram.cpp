/*
 * Defines the shared program id; SetMeshSolidColor takes its initial 0 as no program.
 */
#include "gl/CurrentProgram.h"

std::uint32_t CurrentProgramId = 0;
