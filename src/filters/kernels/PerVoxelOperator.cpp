#include "filters/kernels/PerVoxelOperator.h"

#include <array>

namespace {

struct OperatorEntry {
    const char* displayName;
    const char* functionName;
};

// Indexed by code.
constexpr std::array<OperatorEntry, 44> Operators = {{
    {"No Op", ""},
    {"Square (X^2)", "Square"},
    {"Square Root", "Sqrt"},
    {"Inverse Square Root", "InvSqrt"},
    {"Exponential (e^x)", "Exp"},
    {"2 Power (2^x)", "Exp2"},
    {"Logarithm (e)", "LogE"},
    {"Logarithm (2)", "Log2"},
    {"Sine", "Sin"},
    {"Sine (Hyperbolic)", "Sinh"},
    {"Cosine", "Cos"},
    {"Cosine (Hyperbolic)", "Cosh"},
    {"Tangent", "Tan"},
    {"Tangent (Hyperbolic)", "Tanh"},
    {"Inverse Sine", "Asin"},
    {"Inverse Sine (Hyperbolic)", "Asinh"},
    {"Inverse Cosine", "Acos"},
    {"Inverse Cosine (Hyperbolic)", "Acosh"},
    {"Inverse Tangent", "Atan"},
    {"Inverse Tangent (Hyperbolic)", "Atanh"},
    {"Absolute Value", "Abs"},
    {"Round (Rounds Nearest)", "Round"},
    {"Ceiling (Rounds Up)", "Ceiling"},
    {"Floor (Rounds Down)", "Floor"},
    {"Truncate (Rounds toward Zero)", "Trunc"},
    {"Fractional (Modulus 1)", "Fract"},
    {"Add", "Add"},
    {"Subtract", "Subtract"},
    {"Multiply", "Multiply"},
    {"Divide", "Divide"},
    {"Modulus", "Modulus"},
    {"Power", "Pow"},
    {"Equal (Boolean)", "Equal"},
    {"Not Equal (Boolean)", "NotEqual"},
    {"Less Than (Boolean)", "Less"},
    {"Greater Than (Boolean)", "Greater"},
    {"Less Than or Equal (Boolean)", "LEqual"},
    {"Greater Than or Equal (Boolean)", "GEqual"},
    {"Threshold Binary", "ThresholdBinary"},
    {"Threshold Binary (Inverse)", "ThresholdBinaryInverse"},
    {"Threshold Truncate", "ThresholdTruncate"},
    {"Threshold Truncate (Inverse)", "ThresholdTruncateInverse"},
    {"Threshold Zero", "ThresholdZero"},
    {"Threshold Zero (Inverse)", "ThresholdZeroInverse"},
}};
static_assert(Operators.size() == PerVoxelCodes::LastTwoOperands + 1, "one entry per code");

bool Known(PerVoxelOperator code) {
    return code >= PerVoxelCodes::FirstOneOperand && code <= PerVoxelCodes::LastTwoOperands;
}

}  // namespace

String PerVoxelOperatorName(PerVoxelOperator code) {
    return Operators[Known(code) ? std::size_t(code) : 0].displayName;
}

String PerVoxelFunctionName(PerVoxelOperator code) {
    return Operators[Known(code) ? std::size_t(code) : 0].functionName;
}

PerVoxelOperator PerVoxelOperatorFromName(const String& displayName) {
    for (std::size_t code = 0; code < Operators.size(); ++code)
        if (displayName == Operators[code].displayName) return PerVoxelOperator(code);
    return PerVoxelCodes::NoOp;
}
