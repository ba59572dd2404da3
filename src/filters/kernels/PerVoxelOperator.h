#pragma once
// The operators of the per-voxel filters: an integer code with the text of
// the "Method" drop-down and the name of the GLSL function the stored
// libraries define for it. Codes 1 to 25 take one operand A (the voxel),
// codes 26 to 43 take A and B (the argument or the second volume's voxel);
// 0 is "No Op", whose empty function name leaves the parenthesised operands
// themselves in the kernel.
#include "foundation/text/String.h"

using PerVoxelOperator = int;

namespace PerVoxelCodes {
constexpr PerVoxelOperator NoOp = 0;
constexpr PerVoxelOperator FirstOneOperand = 1;
constexpr PerVoxelOperator LastOneOperand = 25;
constexpr PerVoxelOperator FirstTwoOperands = 26;
constexpr PerVoxelOperator LastTwoOperands = 43;
}  // namespace PerVoxelCodes

// The display name; "No Op" for any code outside 1 to 43.
String PerVoxelOperatorName(PerVoxelOperator code);
// The GLSL function name; empty for any code outside 1 to 43.
String PerVoxelFunctionName(PerVoxelOperator code);
// The first code from 0 to 43 whose display name equals the text exactly;
// 0 when none does.
PerVoxelOperator PerVoxelOperatorFromName(const String& displayName);
