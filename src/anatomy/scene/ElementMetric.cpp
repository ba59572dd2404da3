#include "anatomy/scene/ElementMetric.h"

#include <GL/glew.h>

#include <glm/glm.hpp>
#include <glm/gtc/type_ptr.hpp>

#include <algorithm>
#include <array>
#include <cstdint>
#include <mutex>

#include "anatomy/scene/BodyArea.h"
#include "anatomy/scene/DataSynk.h"
#include "foundation/logging/Log.h"
#include "gl/meshes/ComplexObject.h"
#include "gl/shaders/glComputeShader.h"
#include "gl/textures/TextureHandle.h"
#include "platform/window/GLWindow.h"
#include "volume/data/BasicVolumeTexture.h"
#include "volume/elements/Element.h"
#include "volume/set/VolumeTexture.h"

namespace {

constexpr const char* ProgramName = "ElementMetric::CalculateSimilarity";

// Invocations of a work group. A dispatch may hold no more than 65,535
// groups along x, fewer than the points of a large mesh, so the points are
// grouped and long meshes dispatched in parts from "FirstPoint".
constexpr GLuint LocalSize = 64;

// One invocation per point. The index guard keeps the atomic inside the 256
// counters whatever the goal holds: a value outside 0 to 1 or not a number
// (its exponent bits all set, tested on the bits so no compiler folds the
// test away) counts nowhere.
constexpr const char* Source = R"(#version 430
layout(local_size_x = 64, local_size_y = 1, local_size_z = 1) in;
layout(std430) readonly buffer positions {
    float Points[];
};
uniform sampler3D Displacement;
layout(r32f) readonly uniform image3D GoalField;
layout(r32ui) uniform uimage1D HistogramTexture;
uniform vec3 VolumeSize;
uniform int Bins;
uniform vec3 TextureSize;
uniform mat4 ObjectAlignment;
uniform mat4 TextureAlignment;
uniform uint FirstPoint;
uniform uint PointCount;
void main() {
    uint i = FirstPoint + gl_GlobalInvocationID.x;
    if (i >= PointCount) return;
    vec4 p = vec4(Points[3u * i], Points[3u * i + 1u], Points[3u * i + 2u], 1.0);
    vec4 q = vec4(p.xyz + texture(Displacement, p.xyz / VolumeSize).rgb * VolumeSize, 1.0);
    q = ObjectAlignment * q;
    q = TextureAlignment * q;
    float g = imageLoad(GoalField, ivec3(q.xyz * TextureSize / VolumeSize)).r;
    if ((floatBitsToUint(g) & 0x7F800000u) == 0x7F800000u) return;
    float scaled = g * float(Bins);
    if (scaled <= -1.0 || scaled >= 256.0) return;
    imageAtomicAdd(HistogramTexture, int(scaled), 1u);
}
)";

struct MetricProgram {
    std::unique_ptr<glComputeShader> shader;
    GLuint program = 0;
};

// Built by the first call, on whichever GL thread makes it; the two
// contexts share programs. Never destroyed: at exit there is no context to
// delete it in, and the shader registry its destructor reports to is a
// static made after this one, so destroyed before it.
const MetricProgram& Program() {
    static MetricProgram& built = *new MetricProgram;
    static std::once_flag once;
    std::call_once(once, [] {
        built.shader = std::make_unique<glComputeShader>(Source, ProgramName);
        if (built.shader->IsLinked()) built.program = built.shader->GetProgram();
    });
    return built;
}

// The program's uniforms are shared by both contexts too: one metric at a time.
std::mutex& Serial() {
    static std::mutex lock;
    return lock;
}

GLint Location(GLuint program, const char* name) { return glGetUniformLocation(program, name); }

// The most groups one dispatch may hold along x.
GLuint MaximumGroups() {
    GLint count = 0;
    glGetIntegeri_v(GL_MAX_COMPUTE_WORK_GROUP_COUNT, 0, &count);
    return GLuint(std::max(count, 1));
}

// Restores the attributes and the program however the calculation ends.
class SavedState {
public:
    SavedState() {
        glPushAttrib(GL_ALL_ATTRIB_BITS);
        glPushClientAttrib(GL_CLIENT_ALL_ATTRIB_BITS);
        glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    }
    ~SavedState() {
        glUseProgram(GLuint(program));
        glPopClientAttrib();
        glPopAttrib();
    }
    SavedState(const SavedState&) = delete;
    SavedState& operator=(const SavedState&) = delete;

private:
    GLint program = 0;
};

// The points through the program into the histogram, and its counters read back.
std::array<std::uint32_t, ElementMetric::Counters> Count(GLuint program, const ComplexObject& mesh,
                                                          const glm::mat4& objectAlignment,
                                                          const glm::mat4& textureAlignment, GLuint displacement,
                                                          const BasicVolumeTexture& goal) {
    GLuint histogram = 0;
    glCreateTextures(GL_TEXTURE_1D, 1, &histogram);
    glTextureStorage1D(histogram, 1, GL_R32UI, ElementMetric::Counters);
    const GLuint zero = 0;
    glClearTexImage(histogram, 0, GL_RED_INTEGER, GL_UNSIGNED_INT, &zero);

    const GLuint block = glGetProgramResourceIndex(program, GL_SHADER_STORAGE_BLOCK, "positions");
    const std::int64_t points = mesh.GetPointCount();
    GLuint positions = 0;
    glCreateBuffers(1, &positions);
    glNamedBufferData(positions, GLsizeiptr(mesh.GetPointBytes()), mesh.GetPointData(), GL_STATIC_DRAW);
    glShaderStorageBlockBinding(program, block, block);
    glBindBufferBase(GL_SHADER_STORAGE_BUFFER, block, positions);
    glMemoryBarrier(GL_SHADER_STORAGE_BARRIER_BIT);

    glUniform1i(Location(program, "Displacement"), 1);
    glUniform1i(Location(program, "GoalField"), 2);
    glUniform1i(Location(program, "HistogramTexture"), 3);
    glUniform1i(Location(program, "Bins"), ElementMetric::Bins);
    const glm::dvec3 size = goal.GetPhysicalSize();
    glUniform3f(Location(program, "VolumeSize"), float(size.x), float(size.y), float(size.z));
    glUniform3f(Location(program, "TextureSize"), float(goal.dimensions.x), float(goal.dimensions.y),
                float(goal.dimensions.z));
    glUniformMatrix4fv(Location(program, "ObjectAlignment"), 1, GL_FALSE, glm::value_ptr(objectAlignment));
    glUniformMatrix4fv(Location(program, "TextureAlignment"), 1, GL_FALSE, glm::value_ptr(textureAlignment));
    glUniform1ui(Location(program, "PointCount"), GLuint(points));
    glBindTextureUnit(1, displacement);
    glBindImageTexture(2, goal.GetTextureId(), 0, GL_TRUE, 0, GL_READ_ONLY, GL_R32F);
    glBindImageTexture(3, histogram, 0, GL_FALSE, 0, GL_READ_WRITE, GL_R32UI);

    const GLuint groupsPerDispatch = MaximumGroups();
    const GLuint pointsPerDispatch = groupsPerDispatch * LocalSize;
    for (std::int64_t first = 0; first < points; first += pointsPerDispatch) {
        const std::int64_t part = std::min<std::int64_t>(points - first, pointsPerDispatch);
        glUniform1ui(Location(program, "FirstPoint"), GLuint(first));
        glDispatchCompute(GLuint((part + LocalSize - 1) / LocalSize), 1, 1);
    }

    glBindBufferBase(GL_SHADER_STORAGE_BUFFER, block, 0);
    glDeleteBuffers(1, &positions);
    glUseProgram(0);
    glMemoryBarrier(GL_ALL_BARRIER_BITS);

    std::array<std::uint32_t, ElementMetric::Counters> counters{};
    glGetTextureImage(histogram, 0, GL_RED_INTEGER, GL_UNSIGNED_INT, GLsizei(sizeof(counters)), counters.data());
    glBindImageTexture(2, 0, 0, GL_FALSE, 0, GL_READ_ONLY, GL_R32F);
    glBindImageTexture(3, 0, 0, GL_FALSE, 0, GL_READ_WRITE, GL_R32UI);
    glDeleteTextures(1, &histogram);
    return counters;
}

}  // namespace

namespace ElementMetric {

void CalculateSimilarity(Element* element, const std::shared_ptr<BasicVolumeTexture>& displacement,
                         const std::shared_ptr<BasicVolumeTexture>& goal, std::vector<glm::vec4>& output) {
    if (!element) return;
    if (!platform::GLWindow::IsContextCurrent()) {
        Log("ElementMetric::CalculateSimilarity: no current OpenGL context");
        return;
    }
    if (!displacement || !goal || displacement->GetTextureId() == 0 || goal->GetTextureId() == 0) return;
    if (goal->internalFormat != GL_R32F) {
        Log("ElementMetric::CalculateSimilarity: the goal volume " + goal->name + " is not single 32-bit floats");
        return;
    }
    const ComplexObject::Pointer drawn = Element::GetSecondaryObjectLocked(element);
    if (!drawn) return;
    drawn->UploadBuffers();
    if (drawn->GetVertexArray() == 0 || drawn->GetPointCount() <= 0 || drawn->GetPointBytes() == 0 ||
        !drawn->GetPointData())
        return;

    const std::shared_ptr<DataSynk> synk = TheDataSynk.Get();
    const std::shared_ptr<BodyArea> area = synk ? synk->GetBodyArea() : nullptr;
    const std::shared_ptr<VolumeTexture> volumes = synk ? synk->GetVolumeTexture() : nullptr;
    if (!area || !volumes) return;
    const MetricProgram& program = Program();
    if (program.program == 0) return;

    std::lock_guard serial(Serial());
    std::array<std::uint32_t, Counters> counters;
    {
        SavedState saved;
        glUseProgram(program.program);
        counters = Count(program.program, *drawn, glm::mat4(area->GetTemplateMatrix()),
                         glm::mat4(glm::inverse(volumes->GetModelMatrix())), displacement->GetTextureId(), *goal);
    }
    const std::uint32_t largest = *std::max_element(counters.begin(), counters.end());
    const float divisor = largest == 0 ? 1.0f : float(largest);
    output.assign(Counters, glm::vec4(0.0f));
    for (int i = 0; i < Counters; ++i) output[std::size_t(i)].x = float(counters[std::size_t(i)]) / divisor;
}

}  // namespace ElementMetric
