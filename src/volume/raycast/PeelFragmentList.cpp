#include "volume/raycast/PeelFragmentList.h"

#include <algorithm>
#include <array>
#include <memory>

#include "gl/shaders/CurrentProgram.h"
#include "gl/shaders/glShader.h"
#include "gl/textures/SharedGLObjects.h"
#include "gl/view/Viewport.h"
#include "gl/window/ThreadContract.h"
#include "volume/raycast/PassUniforms.h"
#include "volume/raycast/RayCastProgramTexts.h"

namespace {

// A node's link (depth and next index) and its colour and normal.
constexpr GLsizeiptr LinkBytes = 2 * sizeof(GLuint);
constexpr GLsizeiptr SurfaceBytes = 8 * sizeof(GLfloat);
constexpr std::int64_t MaxNodes = (std::int64_t(256) << 20) / (LinkBytes + SurfaceBytes);
constexpr GLuint EndOfList = 0xFFFFFFFFu;
// Room for a fragment per two pixels to begin with (the chest's sixty
// structures at 1280 x 800 draw a fifth of one per pixel); a scene that
// needs more makes the lists grow to what it drew and a quarter.
constexpr std::int64_t FirstPixelsPerNode = 2;
// A point draw of no points, once a layer pass has counted its deferred
// pixels into the first entry.
constexpr std::array<GLuint, 4> NoPoints = {0, 1, 0, 0};

// Built on first use and kept to the end; main thread only.
std::shared_ptr<glShader> captureProgram;
std::shared_ptr<glShader> sortProgram;
std::shared_ptr<glShader> resolveProgram;
std::shared_ptr<glShader> deferredProgram;
// An indirect draw needs a vertex array object bound, even one without
// arrays: the points find their pixels by their index.
GLuint pointArray = 0;

GLuint NewImage(GLenum internalFormat, std::int32_t width, std::int32_t height) {
    GLuint texture = 0;
    glCreateTextures(GL_TEXTURE_2D, 1, &texture);
    glTextureStorage2D(texture, 1, internalFormat, width, height);
    return texture;
}

GLuint NewBuffer(GLsizeiptr bytes, GLbitfield flags) {
    GLuint buffer = 0;
    glCreateBuffers(1, &buffer);
    glNamedBufferStorage(buffer, bytes, nullptr, flags);
    return buffer;
}

// Whether all four programs are built, each made on first use. A driver
// that cannot build them (no storage buffers in fragment programs) is left
// to the peel, which needs none of it. The passes use them only after this.
bool ProgramsBuilt() {
    const auto built = [](std::shared_ptr<glShader>& program, const char* vertexSource, const char* fragmentSource) {
        if (!program) program = std::make_shared<glShader>(vertexSource, nullptr, fragmentSource);
        return program->IsLinked();
    };
    // Each one is made, even after one fails: the failures are logged once.
    const bool capture = built(captureProgram, PeelVertexSource, FragmentListCaptureSource);
    const bool sort = built(sortProgram, ScreenQuadVertexSource, FragmentListSortSource);
    const bool resolve = built(resolveProgram, ScreenQuadVertexSource, FragmentListResolveSource);
    const bool deferred = built(deferredProgram, DeferredPixelVertexSource, DeferredPixelFragmentSource);
    return capture && sort && resolve && deferred;
}

// The uniforms of a layer pick: the previous layer's depth on unit 0.
void SetLayerUniforms(GLuint program, GLuint previousLayerDepth) {
    glUniform1i(glGetUniformLocation(program, "LastDepth"), 0);
    glUniform1i(glGetUniformLocation(program, "FirstLayer"), previousLayerDepth == 0 ? 1 : 0);
}

void DeleteTexture(GLuint name) { glDeleteTextures(1, &name); }
void DeleteBuffer(GLuint name) { glDeleteBuffers(1, &name); }

}  // namespace

PeelFragmentList::~PeelFragmentList() {
    for (const GLuint image : {heads, firstFour})
        ReleaseSharedGLObject(image, DeleteTexture, "PeelFragmentList::Release");
    for (const GLuint buffer : {links, surfaces, counter, deferredPixels, deferredDraw})
        ReleaseSharedGLObject(buffer, DeleteBuffer, "PeelFragmentList::Release");
}

void PeelFragmentList::Reserve(std::int64_t wanted) { wantedCapacity = std::clamp<std::int64_t>(wanted, 1, MaxNodes); }

void PeelFragmentList::Allocate(std::int32_t width, std::int32_t height) {
    if (width > headWidth || height > headHeight) {
        headWidth = std::max(width, headWidth);
        headHeight = std::max(height, headHeight);
        for (GLuint* image : {&heads, &firstFour}) {
            if (*image != 0) glDeleteTextures(1, image);
        }
        heads = NewImage(GL_R32UI, headWidth, headHeight);
        firstFour = NewImage(GL_RGBA32UI, headWidth, headHeight);
        if (deferredPixels != 0) glDeleteBuffers(1, &deferredPixels);
        deferredPixels = NewBuffer(GLsizeiptr(headWidth) * headHeight * GLsizeiptr(sizeof(GLuint)), 0);
    }
    if (counter == 0) counter = NewBuffer(sizeof(GLuint), GL_DYNAMIC_STORAGE_BIT);
    if (deferredDraw == 0) deferredDraw = NewBuffer(sizeof(NoPoints), GL_DYNAMIC_STORAGE_BIT);
    if (wantedCapacity == 0)
        wantedCapacity = std::clamp<std::int64_t>(std::int64_t(width) * height / FirstPixelsPerNode, 1, MaxNodes);
    if (wantedCapacity != capacity) {
        for (auto [buffer, bytes] : {std::pair{&links, LinkBytes}, {&surfaces, SurfaceBytes}}) {
            if (*buffer != 0) glDeleteBuffers(1, buffer);
            *buffer = NewBuffer(GLsizeiptr(wantedCapacity) * bytes, 0);
        }
        capacity = wantedCapacity;
    }
}

void PeelFragmentList::BindLists() const {
    glBindImageTexture(0, heads, 0, GL_FALSE, 0, GL_READ_WRITE, GL_R32UI);
    glBindImageTexture(1, firstFour, 0, GL_FALSE, 0, GL_READ_WRITE, GL_RGBA32UI);
    glBindBufferBase(GL_SHADER_STORAGE_BUFFER, 0, links);
    glBindBufferBase(GL_SHADER_STORAGE_BUFFER, 1, surfaces);
    glBindBufferBase(GL_SHADER_STORAGE_BUFFER, 2, deferredPixels);
}

void PeelFragmentList::UnbindLists() {
    for (GLuint unit = 0; unit < 2; ++unit) glBindImageTexture(unit, 0, 0, GL_FALSE, 0, GL_READ_ONLY, GL_R32UI);
    for (GLuint binding = 0; binding < 3; ++binding) glBindBufferBase(GL_SHADER_STORAGE_BUFFER, binding, 0);
    glBindBufferBase(GL_ATOMIC_COUNTER_BUFFER, 0, 0);
}

PeelFragmentList::Outcome PeelFragmentList::Draw(GLuint framebuffer, std::int32_t width, std::int32_t height,
                                                 const glm::dmat4& sceneMatrix,
                                                 const std::function<void(const glm::dmat4&)>& meshes) {
    const GLuint end = EndOfList;
    glClearTexImage(heads, 0, GL_RED_INTEGER, GL_UNSIGNED_INT, &end);
    const GLuint zero = 0;
    glNamedBufferSubData(counter, 0, sizeof(zero), &zero);

    const GLuint program = captureProgram->GetProgram();
    CurrentProgramId = program;
    glUseProgram(program);
    glUniform1i(glGetUniformLocation(program, "Displacement"), PeelDisplacementUnit);
    passuniforms::SetMatrix(glGetUniformLocation(program, "PostClipMatrix"), sceneMatrix);
    glUniform1ui(glGetUniformLocation(program, "Capacity"), GLuint(capacity));
    BindLists();
    glBindBufferBase(GL_ATOMIC_COUNTER_BUFFER, 0, counter);

    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    GL::SetViewport(0, 0, width, height);
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    glDepthMask(GL_FALSE);
    GLuint query = 0;
    glGenQueries(1, &query);
    glBeginQuery(GL_SAMPLES_PASSED, query);
    meshes(sceneMatrix);
    glEndQuery(GL_SAMPLES_PASSED);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_TRUE);

    UnbindLists();
    CurrentProgramId = 0;
    glUseProgram(0);

    glMemoryBarrier(GL_BUFFER_UPDATE_BARRIER_BIT | GL_SHADER_STORAGE_BARRIER_BIT | GL_SHADER_IMAGE_ACCESS_BARRIER_BIT);
    GLuint drawn = 0;
    glGetNamedBufferSubData(counter, 0, sizeof(drawn), &drawn);
    GLuint foreign = 0;
    glGetQueryObjectuiv(query, GL_QUERY_RESULT, &foreign);
    glDeleteQueries(1, &query);
    return {std::int64_t(drawn), foreign != 0};
}

bool PeelFragmentList::Capture(GLuint framebuffer, std::int32_t width, std::int32_t height,
                               const glm::dmat4& sceneMatrix, const std::function<void(const glm::dmat4&)>& meshes) {
    CHECK_MAIN_THREAD();
    CHECK_CURRENT_CONTEXT();
    if (!meshes || width <= 0 || height <= 0 || !ProgramsBuilt()) return false;
    Allocate(width, height);
    Outcome outcome = Draw(framebuffer, width, height, sceneMatrix, meshes);
    if (!outcome.foreignSamples && outcome.fragments > capacity && outcome.fragments <= MaxNodes) {
        // Too many for the lists as they were: grow them and draw again.
        Reserve(std::min(outcome.fragments + outcome.fragments / 4, MaxNodes));
        Allocate(width, height);
        outcome = Draw(framebuffer, width, height, sceneMatrix, meshes);
    }
    lastCount = outcome.fragments;
    if (outcome.foreignSamples || outcome.fragments > capacity) return false;
    Sort(framebuffer, width, height);
    return true;
}

void PeelFragmentList::Sort(GLuint framebuffer, std::int32_t width, std::int32_t height) {
    glUseProgram(sortProgram->GetProgram());
    BindLists();
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    GL::SetViewport(0, 0, width, height);
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    glDepthMask(GL_FALSE);
    glDisable(GL_DEPTH_TEST);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_TRUE);
    glEnable(GL_DEPTH_TEST);
    UnbindLists();
    glUseProgram(0);
    glMemoryBarrier(GL_SHADER_IMAGE_ACCESS_BARRIER_BIT);
}

void PeelFragmentList::Resolve(GLuint previousLayerDepth, std::int32_t width, std::int32_t height) {
    CHECK_MAIN_THREAD();
    CHECK_CURRENT_CONTEXT();
    glNamedBufferSubData(deferredDraw, 0, sizeof(NoPoints), NoPoints.data());
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, previousLayerDepth);
    BindLists();
    glBindBufferBase(GL_ATOMIC_COUNTER_BUFFER, 0, deferredDraw);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    GL::SetViewport(0, 0, width, height);

    const GLuint layerProgram = resolveProgram->GetProgram();
    glUseProgram(layerProgram);
    SetLayerUniforms(layerProgram, previousLayerDepth);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);

    // The pixels the pass deferred, as many points as it counted.
    glMemoryBarrier(GL_COMMAND_BARRIER_BIT | GL_SHADER_STORAGE_BARRIER_BIT);
    const GLuint pointProgram = deferredProgram->GetProgram();
    glUseProgram(pointProgram);
    SetLayerUniforms(pointProgram, previousLayerDepth);
    glUniform2f(glGetUniformLocation(pointProgram, "ViewportSize"), float(width), float(height));
    if (pointArray == 0) glCreateVertexArrays(1, &pointArray);
    GLint previousArray = 0;
    glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &previousArray);
    glBindVertexArray(pointArray);
    glBindBuffer(GL_DRAW_INDIRECT_BUFFER, deferredDraw);
    glDrawArraysIndirect(GL_POINTS, nullptr);
    glBindBuffer(GL_DRAW_INDIRECT_BUFFER, 0);
    glBindVertexArray(GLuint(previousArray));

    UnbindLists();
    glBindTexture(GL_TEXTURE_2D, 0);
    glUseProgram(0);
}
