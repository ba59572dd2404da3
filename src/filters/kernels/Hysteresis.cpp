#include "filters/kernels/Hysteresis.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "filters/kernels/KernelRun.h"
#include "filters/kernels/KernelVariants.h"
#include "filters/kernels/ScratchVolume.h"
#include "filters/registry/FilterTask.h"
#include "gl/compute/ComputeProgram.h"
#include "gl/shaders/glComputeShader.h"

namespace {

// The counter needs the bounds test: invocations beyond the volume would
// otherwise count. A pass reads one texture and writes the other, so its
// slabs may run apart (SlabOrigin).
const std::string HysteresisSource =
    std::string("#version 430\n") + KernelLocalSizeLayout +
    "layout (r32f, binding = 0) readonly uniform image3D PrimeTexture;"
    "layout (r32f, binding = 1) writeonly uniform image3D OutputTexture;"
    "layout (std430, binding = 0) buffer ChangedVoxels { uint changed; };"
    "uniform float UpperThreshold;"
    "uniform float LowerThreshold;" + KernelVoxelSource +
    "void main() {"
    " ivec3 p = InvocationVoxel();"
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

// Growth gives exactly what the passes give while nothing a pass writes
// changes class: a 0 stays below the lower threshold and a 1 stays above
// the upper one, and a value in between keeps its own until it is reached.
bool GrowthEqualsPasses(float upperThreshold, float lowerThreshold) {
    return lowerThreshold > 0.0f && upperThreshold < 1.0f;
}

// The passes' result by breadth-first growth on the processor: the input
// read back once, every value above the upper threshold a seed, each layer
// of 26-neighbours between the thresholds set to 1, at most `layers`
// layers, and the result uploaded once. A scan's edges need hundreds of
// passes, each a full dispatch; the growth visits each voxel once. False,
// changing nothing, when the volume is too large for one read.
bool GrowOnProcessor(const BasicVolumeTexture& input, const BasicVolumeTexture& output, int layers,
                     float upperThreshold, float lowerThreshold, int* layersGrown) {
    const glm::ivec3 d = input.dimensions;
    const std::size_t count = std::size_t(d.x) * std::size_t(d.y) * std::size_t(d.z);
    if (count * sizeof(float) > std::size_t(std::numeric_limits<GLsizei>::max())) return false;
    std::vector<float> values(count);
    const std::size_t plane = std::size_t(d.x) * std::size_t(d.y);
    // Read and written in slabs of slices, each a main-thread step inside a
    // filter run; the growth itself runs on the calling thread, without GL.
    RunSlicesInSlabs(d.z, [&](int first, int slices) {
        glMemoryBarrier(GL_ALL_BARRIER_BITS);
        glGetTextureSubImage(input.GetTextureId(), 0, 0, 0, first, d.x, d.y, slices, GL_RED, GL_FLOAT,
                             GLsizei(plane * std::size_t(slices) * sizeof(float)), values.data() + plane * std::size_t(first));
    });

    // 1 for a voxel still between the thresholds and not yet reached.
    std::vector<std::uint8_t> open(count, 0);
    std::vector<std::uint32_t> frontier, next;
    for (std::size_t i = 0; i < count; ++i) {
        const float v = values[i];
        if (v > upperThreshold) {
            values[i] = 1.0f;
            frontier.push_back(std::uint32_t(i));
        } else if (v < lowerThreshold) {
            values[i] = 0.0f;
        } else {
            open[i] = 1;
        }
    }
    int grown = 0;
    for (int layer = 1; layer <= layers && !frontier.empty(); ++layer) {
        next.clear();
        for (const std::uint32_t index : frontier) {
            const int x = int(index % std::size_t(d.x)), y = int(index / std::size_t(d.x) % std::size_t(d.y)),
                      z = int(index / plane);
            for (int k = std::max(z - 1, 0); k <= std::min(z + 1, d.z - 1); ++k)
                for (int j = std::max(y - 1, 0); j <= std::min(y + 1, d.y - 1); ++j)
                    for (int i = std::max(x - 1, 0); i <= std::min(x + 1, d.x - 1); ++i) {
                        const std::size_t n = std::size_t(k) * plane + std::size_t(j) * std::size_t(d.x) + std::size_t(i);
                        if (!open[n]) continue;
                        open[n] = 0;
                        values[n] = 1.0f;
                        next.push_back(std::uint32_t(n));
                    }
        }
        if (!next.empty()) grown = layer;
        frontier.swap(next);
    }
    RunSlicesInSlabs(d.z, [&](int first, int slices) {
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTextureSubImage3D(output.GetTextureId(), 0, 0, 0, first, d.x, d.y, slices, GL_RED, GL_FLOAT,
                            values.data() + plane * std::size_t(first));
        glMemoryBarrier(GL_ALL_BARRIER_BITS);
    });
    if (layersGrown) *layersGrown = grown;
    return true;
}

}  // namespace

const glComputeShader* MakeHysteresisProgram() {
    static const std::shared_ptr<glComputeShader> program =
        MakeComputeShader(HysteresisSource.c_str(), "Thresholding::Hysteresis");
    return program.get();
}

int HysteresisPassesKept(int iterations) { return int(AlternatingPassesKept(iterations)); }

bool ComputeHysteresis(const glComputeShader* program, const BasicVolumeTexture::Pointer& input,
                       const BasicVolumeTexture::Pointer& output, int iterations, float upperThreshold,
                       float lowerThreshold, int* passesRun) {
    if (passesRun) *passesRun = 0;
    // A count below 1 would run no pass and leave a result of zeros.
    const int kept = HysteresisPassesKept(iterations);
    if (!input || !output || kept < 1 || input->dimensions != output->dimensions) return false;
    bool ready = false;
    OnFilterMainThread([&] {
        ready = program && program->IsLinked() && DataFormatOf(output->GetTextureId()) == GL_R32F &&
                input->GetTextureId() != 0;
    });
    if (!ready) return false;
    if (GrowthEqualsPasses(upperThreshold, lowerThreshold) &&
        GrowOnProcessor(*input, *output, kept, upperThreshold, lowerThreshold, passesRun))
        return true;
    // The working copy and the counter are made, used and released on the
    // main thread; the passes go in slabs (RunKernel).
    BasicVolumeTexture::Pointer working;
    std::unique_ptr<ChangeCounter> counter;
    OnFilterMainThread([&] {
        working = MakeScratchVolume(input, ScratchNames::Working1, GL_R32F);
        if (working && CopyVolumeOnGpu(input, working)) counter = std::make_unique<ChangeCounter>();
    });
    const auto release = [&] {
        OnFilterMainThread([&] {
            counter.reset();
            working.reset();
        });
    };
    if (!counter) {
        release();
        return false;
    }
    const auto uniforms = [&](GLuint id) {
        glUniform1f(glGetUniformLocation(id, "UpperThreshold"), upperThreshold);
        glUniform1f(glGetUniformLocation(id, "LowerThreshold"), lowerThreshold);
        counter->Bind();
    };
    int pass = 1;
    for (; pass <= kept; ++pass) {
        // Pass 1 reads the working copy and writes the result, pass 2 the
        // other way round, and so on: an odd pass ends in the result.
        const bool intoResult = pass % 2 == 1;
        const GLuint source = intoResult ? working->GetTextureId() : output->GetTextureId();
        const GLuint target = intoResult ? output->GetTextureId() : working->GetTextureId();
        const bool check = pass % PassesBetweenChecks == 0;
        if (check) OnFilterMainThread([&] { counter->Reset(); });
        const bool ran = RunKernel(program,
                                   {{"PrimeTexture", source, GL_R32F, GL_READ_ONLY},
                                    {"OutputTexture", target, GL_R32F, GL_WRITE_ONLY}},
                                   uniforms, input->dimensions);
        GLuint changed = 1;
        OnFilterMainThread([&] {
            ChangeCounter::Unbind();
            if (ran && check) changed = counter->Read();
        });
        if (!ran) {
            release();
            return false;
        }
        // A pass that changed nothing wrote its source's values: both
        // textures, the result among them, hold what every later pass
        // would write.
        if (check && changed == 0) break;
    }
    release();
    if (passesRun) *passesRun = std::min(pass, kept);
    return true;
}
