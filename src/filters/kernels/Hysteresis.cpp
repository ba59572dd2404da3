#include "filters/kernels/Hysteresis.h"

#include <algorithm>

#include "filters/kernels/KernelRun.h"
#include "filters/kernels/KernelVariants.h"
#include "filters/kernels/ScratchVolume.h"
#include "gl/compute/ComputeProgram.h"
#include "gl/shaders/glComputeShader.h"

namespace {

// The counter needs the bounds test: invocations beyond the volume would
// otherwise count.
const char* const HysteresisSource =
    "#version 430\n"
    "layout (local_size_x = 8, local_size_y = 8, local_size_z = 4) in;"
    "layout (r32f, binding = 0) readonly uniform image3D PrimeTexture;"
    "layout (r32f, binding = 1) writeonly uniform image3D OutputTexture;"
    "layout (std430, binding = 0) buffer ChangedVoxels { uint changed; };"
    "uniform float UpperThreshold;"
    "uniform float LowerThreshold;"
    "void main() {"
    " ivec3 p = ivec3(gl_GlobalInvocationID);"
    " if (any(greaterThanEqual(p, imageSize(PrimeTexture)))) return;"
    " float v = imageLoad(PrimeTexture, p).r;"
    " float r = v;"
    " if (v > UpperThreshold) r = 1.0;"
    " else if (v < LowerThreshold) r = 0.0;"
    " else {"
    "  for (int k = -1; k <= 1; ++k)"
    "   for (int j = -1; j <= 1; ++j)"
    "    for (int i = -1; i <= 1; ++i)"
    "     if (imageLoad(PrimeTexture, p + ivec3(i, j, k)).r > UpperThreshold) r = 1.0;"
    " }"
    " imageStore(OutputTexture, p, vec4(r));"
    " if (r != v) atomicAdd(changed, 1u);"
    "}";

// Reading the counter waits for the card, so it is read only this often.
constexpr int PassesBetweenChecks = 4;

// One unsigned counter in a storage buffer at binding 0.
class ChangeCounter {
public:
    ChangeCounter() {
        glCreateBuffers(1, &buffer_);
        const GLuint zero = 0;
        glNamedBufferData(buffer_, sizeof(GLuint), &zero, GL_DYNAMIC_READ);
    }
    ~ChangeCounter() { glDeleteBuffers(1, &buffer_); }
    ChangeCounter(const ChangeCounter&) = delete;
    ChangeCounter& operator=(const ChangeCounter&) = delete;

    void Reset() {
        const GLuint zero = 0;
        glNamedBufferSubData(buffer_, 0, sizeof(GLuint), &zero);
    }
    void Bind() const { glBindBufferBase(GL_SHADER_STORAGE_BUFFER, 0, buffer_); }
    static void Unbind() { glBindBufferBase(GL_SHADER_STORAGE_BUFFER, 0, 0); }
    GLuint Read() const {
        GLuint value = 0;
        glMemoryBarrier(GL_BUFFER_UPDATE_BARRIER_BIT);
        glGetNamedBufferSubData(buffer_, 0, sizeof(GLuint), &value);
        return value;
    }

private:
    GLuint buffer_ = 0;
};

}  // namespace

const glComputeShader* MakeHysteresisProgram() {
    static const std::shared_ptr<glComputeShader> program =
        MakeComputeShader(HysteresisSource, "Thresholding::Hysteresis");
    return program.get();
}

int HysteresisPassesKept(int iterations) {
    if (iterations < 1) return 0;
    return iterations % 2 == 1 ? iterations : iterations - 1;
}

bool ComputeHysteresis(const glComputeShader* program, const BasicVolumeTexture::Pointer& input,
                       const BasicVolumeTexture::Pointer& output, int iterations, float upperThreshold,
                       float lowerThreshold, int* passesRun) {
    if (passesRun) *passesRun = 0;
    // A count below 1 would run no pass and leave a result of zeros.
    const int kept = HysteresisPassesKept(iterations);
    if (!input || !output || kept < 1 || input->dimensions != output->dimensions) return false;
    if (!program || !program->IsLinked() || DataFormatOf(output->GetTextureId()) != GL_R32F) return false;
    const BasicVolumeTexture::Pointer working = MakeScratchVolume(input, ScratchNames::Working1, GL_R32F);
    if (!working || !CopyVolumeOnGpu(input, working)) return false;

    ChangeCounter counter;
    const auto uniforms = [&](GLuint id) {
        glUniform1f(glGetUniformLocation(id, "UpperThreshold"), upperThreshold);
        glUniform1f(glGetUniformLocation(id, "LowerThreshold"), lowerThreshold);
        counter.Bind();
    };
    int pass = 1;
    for (; pass <= kept; ++pass) {
        // Pass 1 reads the working copy and writes the result, pass 2 the
        // other way round, and so on: an odd pass ends in the result.
        const bool intoResult = pass % 2 == 1;
        const GLuint source = intoResult ? working->GetTextureId() : output->GetTextureId();
        const GLuint target = intoResult ? output->GetTextureId() : working->GetTextureId();
        const bool check = pass % PassesBetweenChecks == 0;
        if (check) counter.Reset();
        const bool ran = RunKernel(program,
                                   {{"PrimeTexture", source, GL_R32F, GL_READ_ONLY},
                                    {"OutputTexture", target, GL_R32F, GL_WRITE_ONLY}},
                                   uniforms, input->dimensions);
        ChangeCounter::Unbind();
        if (!ran) return false;
        // A pass that changed nothing wrote its source's values: both
        // textures, the result among them, hold what every later pass
        // would write.
        if (check && counter.Read() == 0) break;
    }
    if (passesRun) *passesRun = std::min(pass, kept);
    return true;
}
