#include "filters/kernels/KernelRun.h"

#include <algorithm>
#include <atomic>

#include "filters/registry/FilterTask.h"
#include "foundation/time/Clock.h"
#include "gl/compute/DispatchCompute.h"
#include "gl/shaders/glComputeShader.h"

namespace {

thread_local const KernelProgressSpan* currentSpan = nullptr;

std::atomic<double> slabBudget{SlabBudgetSeconds};

// One launch over the group layers [firstLayer, firstLayer + layers) along z.
void DispatchSlab(GLuint id, const std::vector<KernelImage>& images, const KernelUniforms& uniforms,
                  const glm::ivec3& extent, const glm::ivec3& localSize, GLint slabOrigin, int firstLayer,
                  int layers) {
    glMemoryBarrier(GL_ALL_BARRIER_BITS);
    glUseProgram(id);
    for (std::size_t unit = 0; unit < images.size(); ++unit)
        glUniform1i(glGetUniformLocation(id, images[unit].uniform), GLint(unit));
    if (slabOrigin >= 0) glUniform3i(slabOrigin, 0, 0, firstLayer * localSize.z);
    if (uniforms) uniforms(id);
    for (std::size_t unit = 0; unit < images.size(); ++unit) {
        const KernelImage& image = images[unit];
        glBindImageTexture(GLuint(unit), image.texture, 0, GL_TRUE, 0, image.access, image.format);
    }
    DispatchCompute(GroupsCovering(extent.x, localSize.x), GroupsCovering(extent.y, localSize.y), GLuint(layers));
    glUseProgram(0);
    glBindImageTextures(0, GLsizei(images.size()), nullptr);
    glMemoryBarrier(GL_ALL_BARRIER_BITS);
}

void ReportSlabsDone(int done, int layers) {
    const KernelProgressSpan* span = KernelProgressSpan::Current();
    if (!span || layers <= 0) return;
    ReportFilterProgress(span->from + (span->to - span->from) * double(done) / double(layers));
}

}  // namespace

KernelProgressSpan::KernelProgressSpan(double fromValue, double toValue)
    : outer_(currentSpan), from(fromValue), to(toValue) {
    currentSpan = this;
}

KernelProgressSpan::~KernelProgressSpan() { currentSpan = outer_; }

const KernelProgressSpan* KernelProgressSpan::Current() { return currentSpan; }

int NextSlabLayers(int layers, double seconds) {
    const int most = std::max(1, 2 * layers);
    const double budget = slabBudget.load();
    if (budget <= 0.0) return 1;
    if (seconds <= 0.0) return most;
    const double fitting = double(layers) * budget / seconds;
    return std::clamp(int(fitting), 1, most);
}

double RunTimedOnFilterMainThread(const std::function<void()>& body) {
    double seconds = 0.0;
    OnFilterMainThread([&] {
        const double start = MonotonicMilliseconds();
        body();
        seconds = (MonotonicMilliseconds() - start) / 1000.0;
    });
    return seconds;
}

void RunSlicesInSlabs(int depth, const std::function<void(int first, int count)>& body) {
    int done = 0;
    int next = 1;
    while (done < depth) {
        const int count = std::min(next, depth - done);
        const double seconds = RunTimedOnFilterMainThread([&] { body(done, count); });
        done += count;
        ReportSlabsDone(done, depth);
        next = NextSlabLayers(count, seconds);
    }
}

void SetSlabBudgetForTesting(std::optional<double> seconds) { slabBudget = seconds.value_or(SlabBudgetSeconds); }

bool RunKernel(const glComputeShader* program, const std::vector<KernelImage>& images,
               const KernelUniforms& uniforms, const glm::ivec3& extent, const glm::ivec3& localSize) {
    // A program that failed to build would draw nothing and report success.
    if (!program || !program->IsLinked()) return false;
    for (const KernelImage& image : images)
        if (image.texture == 0) return false;
    const GLuint id = program->GetProgram();
    const int layers = int(std::max<GLuint>(GroupsCovering(extent.z, localSize.z), 1));
    if (!OnFilterRunThread()) {
        DispatchSlab(id, images, uniforms, extent, localSize, glGetUniformLocation(id, "SlabOrigin"), 0, layers);
        return true;
    }
    int done = 0;
    int next = 1;
    while (done < layers) {
        int ran = 0;
        const double seconds = RunTimedOnFilterMainThread([&] {
            const GLint slabOrigin = glGetUniformLocation(id, "SlabOrigin");
            // A kernel that cannot start mid-volume runs whole.
            ran = slabOrigin < 0 ? layers - done : std::min(next, layers - done);
            DispatchSlab(id, images, uniforms, extent, localSize, slabOrigin, done, ran);
            // The slab's work is done within its own step, not in a later
            // frame's: that is what its time measures.
            glFinish();
        });
        done += ran;
        ReportSlabsDone(done, layers);
        next = NextSlabLayers(ran, seconds);
    }
    return true;
}

std::int64_t AlternatingPassesKept(std::int64_t count) {
    if (count < 1) return 0;
    return count % 2 == 1 ? count : count - 1;
}

bool RunPassesInFrames(std::int64_t count, const std::function<bool(std::int64_t pass)>& pass) {
    for (std::int64_t index = 1; index <= count; ++index) {
        bool passed = false;
        OnFilterMainThread([&] {
            passed = pass(index);
            // In the same step: the frame that follows shows the pass done.
            if (passed) ReportFilterProgress(double(index) / double(count));
        });
        if (!passed) return false;
    }
    return true;
}
