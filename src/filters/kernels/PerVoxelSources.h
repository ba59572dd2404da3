#pragma once
// The stored sources of the per-voxel filters: "#version 430", one float
// function per operator (the one-operand library or the two-operand one),
// then the filter's kernel, in which the word "Operator" stands, once,
// where the chosen function is called. Composing replaces that word with
// the function's name, so the operator is compiled in as a direct call.
//
// Each input image is declared with the qualifier of the texture it is
// bound to ("r32f", "r16f", ...): reading a half-float texture through an
// "r32f" image is undefined. The output is always "r32f".
#include "foundation/text/String.h"

enum class PerVoxelKernel {
    // One volume, one operand: "PrimeTexture" -> "OutputTexture".
    OneTexture,
    // One volume and the float uniform "Argument".
    OneTextureArgument,
    // "Prime1Texture" and "Prime2Texture" sampled through the mat4 uniform
    // "Alignment" -> "OutputTexture".
    TwoTextures,
};

// The kernel's name in the log line "Compiled <name> Properly: ".
const char* PerVoxelKernelName(PerVoxelKernel kernel);

// The stored source, its input images declared with these qualifiers
// (secondQualifier only for TwoTextures).
String PerVoxelStoredSource(PerVoxelKernel kernel, const char* firstQualifier, const char* secondQualifier);

// The stored source with every "Operator" replaced by functionName. An
// empty name leaves the parenthesised operands, so the result is the last
// operand (GLSL's comma expression).
String ComposePerVoxelSource(PerVoxelKernel kernel, const String& functionName, const char* firstQualifier,
                             const char* secondQualifier);
