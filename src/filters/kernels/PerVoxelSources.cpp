#include "filters/kernels/PerVoxelSources.h"

#include "filters/kernels/KernelRun.h"

namespace {

constexpr const char* OneOperandLibrary =
    "float Square(float A) { return A * A; }\n"
    "float Sqrt(float A) { return sqrt(A); }\n"
    "float InvSqrt(float A) { return inversesqrt(A); }\n"
    "float Exp(float A) { return exp(A); }\n"
    "float Exp2(float A) { return exp2(A); }\n"
    "float LogE(float A) { return log(A); }\n"
    "float Log2(float A) { return log2(A); }\n"
    "float Sin(float A) { return sin(A); }\n"
    "float Sinh(float A) { return sinh(A); }\n"
    "float Cos(float A) { return cos(A); }\n"
    "float Cosh(float A) { return cosh(A); }\n"
    "float Tan(float A) { return tan(A); }\n"
    "float Tanh(float A) { return tanh(A); }\n"
    "float Asin(float A) { return asin(A); }\n"
    "float Asinh(float A) { return asinh(A); }\n"
    "float Acos(float A) { return acos(A); }\n"
    "float Acosh(float A) { return acosh(A); }\n"
    "float Atan(float A) { return atan(A); }\n"
    "float Atanh(float A) { return atanh(A); }\n"
    "float Abs(float A) { return abs(A); }\n"
    "float Round(float A) { return round(A); }\n"
    "float Ceiling(float A) { return ceil(A); }\n"
    "float Floor(float A) { return floor(A); }\n"
    "float Trunc(float A) { return trunc(A); }\n"
    "float Fract(float A) { return fract(A); }\n";

constexpr const char* TwoOperandLibrary =
    "float Add(float A, float B) { return A + B; }\n"
    "float Subtract(float A, float B) { return A - B; }\n"
    "float Multiply(float A, float B) { return A * B; }\n"
    "float Divide(float A, float B) { return A / B; }\n"
    "float Modulus(float A, float B) { return mod(A, B); }\n"
    "float Pow(float A, float B) { return pow(A, B); }\n"
    "float Equal(float A, float B) { return A == B ? 1.0 : 0.0; }\n"
    "float NotEqual(float A, float B) { return A != B ? 1.0 : 0.0; }\n"
    "float Less(float A, float B) { return A < B ? 1.0 : 0.0; }\n"
    "float Greater(float A, float B) { return A > B ? 1.0 : 0.0; }\n"
    "float LEqual(float A, float B) { return A <= B ? 1.0 : 0.0; }\n"
    "float GEqual(float A, float B) { return A >= B ? 1.0 : 0.0; }\n"
    "float ThresholdBinary(float A, float B) { return A > B ? 1.0 : 0.0; }\n"
    "float ThresholdBinaryInverse(float A, float B) { return A > B ? 0.0 : 1.0; }\n"
    "float ThresholdTruncate(float A, float B) { return A > B ? B : A; }\n"
    "float ThresholdTruncateInverse(float A, float B) { return A > B ? A : B; }\n"
    "float ThresholdZero(float A, float B) { return A > B ? B : 0.0; }\n"
    "float ThresholdZeroInverse(float A, float B) { return A > B ? 0.0 : A; }\n";

String Image(const char* qualifier, int unit, const char* access, const char* name) {
    return String("layout (") + qualifier + ", binding = " + String(unit) + ") " + access + " uniform image3D " + name +
           ";\n";
}

String OneTextureKernel(const char* qualifier, const char* uniforms, const char* call) {
    return String(KernelLocalSizeLayout) + "\n" + Image(qualifier, 0, "readonly", "PrimeTexture") +
           Image("r32f", 1, "writeonly", "OutputTexture") + uniforms + KernelVoxelSource +
           "void main() {\n"
           " ivec3 p = InvocationVoxel();\n"
           " float A = imageLoad(PrimeTexture, p).r;\n"
           " float res = " + call + ";\n"
           " imageStore(OutputTexture, p, vec4(res));\n"
           "}\n";
}

// The second volume is read at the voxel its aligned texture coordinate
// falls in (SecondVoxelSource), 0 outside it. The launch covers the first volume in groups of
// 8 x 8 x 4; the stores of invocations beyond its edge are dropped.
String TwoTexturesKernel(const char* firstQualifier, const char* secondQualifier) {
    return String(KernelLocalSizeLayout) + "\n" + Image(firstQualifier, 0, "readonly", "Prime1Texture") +
           Image(secondQualifier, 1, "readonly", "Prime2Texture") + Image("r32f", 2, "writeonly", "OutputTexture") +
           "uniform mat4 Alignment;\n" + SecondVoxelSource + KernelVoxelSource +
           "void main() {\n"
           " ivec3 p = InvocationVoxel();\n"
           " ivec3 extent2 = imageSize(Prime2Texture);\n"
           " ivec3 q = SecondVoxel(p, imageSize(Prime1Texture), extent2);\n"
           " bool inside = all(greaterThanEqual(q, ivec3(0))) && all(lessThan(q, extent2));\n"
           " float A = imageLoad(Prime1Texture, p).r;\n"
           " float B = inside ? imageLoad(Prime2Texture, q).r : 0.0;\n"
           " float res = Operator(A, B);\n"
           " imageStore(OutputTexture, p, vec4(res));\n"
           "}\n";
}

}  // namespace

const char* PerVoxelKernelName(PerVoxelKernel kernel) {
    switch (kernel) {
        case PerVoxelKernel::OneTexture: return "PerVoxel1";
        case PerVoxelKernel::OneTextureArgument: return "PerVoxel1Arg";
        case PerVoxelKernel::TwoTextures: return "PerVoxel2";
    }
    return "";
}

String PerVoxelStoredSource(PerVoxelKernel kernel, const char* firstQualifier, const char* secondQualifier) {
    const String version = "#version 430\n";
    switch (kernel) {
        case PerVoxelKernel::OneTexture:
            return version + OneOperandLibrary + OneTextureKernel(firstQualifier, "", "Operator(A)");
        case PerVoxelKernel::OneTextureArgument:
            return version + TwoOperandLibrary +
                   OneTextureKernel(firstQualifier, "uniform float Argument;\n", "Operator(A, Argument)");
        case PerVoxelKernel::TwoTextures:
            return version + TwoOperandLibrary + TwoTexturesKernel(firstQualifier, secondQualifier);
    }
    return "";
}

String ComposePerVoxelSource(PerVoxelKernel kernel, const String& functionName, const char* firstQualifier,
                             const char* secondQualifier) {
    return PerVoxelStoredSource(kernel, firstQualifier, secondQualifier).ReplaceAll("Operator", functionName);
}
