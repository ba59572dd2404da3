// Slice planes through several volumes in one program: the checkerboard
// comparison of two volumes and the spectrally tinted sum of up to ten.
#include "volume/set/MultiVolumeSlices.h"

#include <glm/geometric.hpp>
#include <glm/gtc/type_ptr.hpp>

#include <algorithm>
#include <atomic>
#include <string>
#include <vector>

#include "gl/shaders/CurrentProgram.h"
#include "gl/shaders/Shader.h"
#include "gl/shaders/glShader.h"
#include "gl/textures/TextureHandle.h"
#include "gl/window/GLState.h"
#include "gl/window/ThreadContract.h"
#include "volume/set/SliceProgramTexts.h"
#include "volume/set/VolumeTexture.h"

namespace {

// Built and read on the main thread only.
std::shared_ptr<glShader> compareProgram;
std::array<std::shared_ptr<glShader>, MaxBlendedVolumes> blendedPrograms;

// Packed x (high half) and y (low half), so a frame never reads one
// coordinate of one offset with the other of the next.
std::atomic<std::uint64_t> checkerboardOffset{0};

constexpr double PlaneHalfSide = 65536.0;

// GLSL array sizes must be constants, so the count is written into the text before compiling: with
// n = 3, "Volume[zzz]" becomes "Volume[3]".
std::string WithArraySize(const char* text, std::size_t n) {
    std::string result(text);
    const std::string size = std::to_string(n);
    // The search resumes behind the digits just inserted, whose number may differ from the three
    // characters replaced.
    for (std::size_t at = result.find("zzz"); at != std::string::npos; at = result.find("zzz", at + size.size()))
        result.replace(at, 3, size);
    return result;
}

void MakeCurrent(const glShader& program) {
    CurrentProgramId = program.GetProgram();
    glUseProgram(program.GetProgram());
}

// One volume's sampler, table and threshold uniforms on two texture units.
void BindVolume(GLuint program, const std::string& volumeName, const std::string& transferName,
                const std::string& thresholdName, const BasicVolumeTexture& volume, GLuint unit) {
    // glUniform calls act on the current program, so MakeCurrent must have run for this one. The
    // volume goes on the given unit and its table on the next, so callers advance by two units per
    // volume.
    glUniform1i(glGetUniformLocation(program, volumeName.c_str()), GLint(unit));
    glBindTextureUnit(unit, volume.GetTextureId());
    const TextureHandle* table = volume.transferFunction.GetTableTexture();
    glUniform1i(glGetUniformLocation(program, transferName.c_str()), GLint(unit + 1));
    glBindTextureUnit(unit + 1, table ? table->GetId() : 0);
    glUniform1f(glGetUniformLocation(program, thresholdName.c_str()), volume.lowerThreshold.load());
}

// The program is left current for the slot uniforms; afterwards no
// catalogue shader is current either.
void EndSliceProgram() {
    if (GL::ShadersEnabled) Shader::Unuse();
}

}  // namespace

// Builds two directions perpendicular to the normal and spans the quad with them. The first two
// cases exist because the last formula yields a zero vector for a normal such as (1, -1, 0); the
// second case gives (-1, -1, -1) there, whose dot product with the normal is 0.
void DrawPlaneQuad(const glm::dvec3& p, const glm::dvec3& n) {
    glm::dvec3 u;
    if (n.z != 0.0 && n.x + n.y == 0.0)
        u = glm::dvec3(-n.y - n.z, n.x, n.x);
    else if (n.y != 0.0 && n.x + n.y == 0.0)
        u = glm::dvec3(n.y, -n.x - n.z, n.y);
    else
        u = glm::dvec3(n.z, n.z, -n.x - n.y);
    const glm::dvec3 w = glm::cross(n, u);
    const glm::dvec3 v = w / glm::length(w);
    // The corners run round the outline, since GL_QUADS joins them in order and a crossed order
    // would fold the quad.
    const glm::dvec3 corners[4] = {p + PlaneHalfSide * u + PlaneHalfSide * v, p + PlaneHalfSide * u - PlaneHalfSide * v,
                                   p - PlaneHalfSide * u - PlaneHalfSide * v, p - PlaneHalfSide * u + PlaneHalfSide * v};
    glBegin(GL_QUADS);
    for (const glm::dvec3& corner : corners) {
        // Must precede glVertex3d, which takes the texture coordinate current at that moment. The
        // slice vertex stages turn it into a position in each volume.
        glTexCoord3d(corner.x, corner.y, corner.z);
        glVertex3d(corner.x, corner.y, corner.z);
    }
    glEnd();
}

// Callers multiply their matrices in double precision, so rounding to float happens once, on the
// finished product.
void SetUniformMatrix4d(GLint location, const glm::dmat4& m) {
    const glm::mat4 single(m);
    glUniformMatrix4fv(location, 1, GL_FALSE, glm::value_ptr(single));
}

std::shared_ptr<glShader> CompareSliceProgram() { return compareProgram; }

std::array<std::shared_ptr<glShader>, MaxBlendedVolumes> BlendedSlicePrograms() { return blendedPrograms; }

void VolumeTexture::SetCheckerboardOffset(const glm::ivec2& offset) {
    // Both halves go through 32-bit unsigned first; otherwise the sign bits of a negative y would
    // overwrite x. The offset (-1, 5) is stored as 0xFFFFFFFF00000005, and GetCheckerboardOffset
    // turns it back into (-1, 5).
    checkerboardOffset = std::uint64_t(std::uint32_t(offset.x)) << 32 | std::uint32_t(offset.y);
}

glm::ivec2 VolumeTexture::GetCheckerboardOffset() {
    const std::uint64_t packed = checkerboardOffset.load();
    return {std::int32_t(std::uint32_t(packed >> 32)), std::int32_t(std::uint32_t(packed))};
}

glm::ivec2 VolumeTexture::CheckerboardOffsetForMouse(double x, double y) {
    // Drops the fraction, then the sign, then divides as an integer: -237.8 gives 23. A mouse
    // movement of 750 thus shifts the pattern by 75 pixels, one square of the compare shader.
    const auto step = [](double v) { return std::abs(std::int32_t(v)) / 10; };
    return {step(x), step(y)};
}

void VolumeTexture::DrawCompareSlice(const glm::dmat4& m, const glm::dvec3& point, const glm::dvec3& normal,
                                     const VolumePointer& a, const VolumePointer& b) {
    CHECK_MAIN_THREAD();
    CHECK_CURRENT_CONTEXT();
    // Missing either volume, nothing is drawn and the program is not built.
    if (!a || !b) return;
    if (!compareProgram)
        compareProgram = std::make_shared<glShader>(CompareSliceVertexText, nullptr, CompareSliceFragmentText);
    GL::AttribGuard attribGuard(GL_ALL_ATTRIB_BITS);
    GL::MatrixGuard matrixGuard;
    // Applied from right to left: a corner goes through m, then the set's model matrix, and then
    // each volume's own texture matrix.
    const glm::dmat4 scene = GetModelMatrix() * m;
    const GLuint program = compareProgram->GetProgram();
    MakeCurrent(*compareProgram);
    SetUniformMatrix4d(glGetUniformLocation(program, "TextureMatrixA"), a->GetTextureMatrix() * scene);
    SetUniformMatrix4d(glGetUniformLocation(program, "TextureMatrixB"), b->GetTextureMatrix() * scene);
    const glm::ivec2 offset = GetCheckerboardOffset();
    glUniform2iv(glGetUniformLocation(program, "CheckerboardOffset"), 1, glm::value_ptr(offset));
    BindVolume(program, "VolumeA", "TransferA", "ThresholdA", *a, 0);
    // Starts at unit 2 because the first volume and its table occupy 0 and 1.
    BindVolume(program, "VolumeB", "TransferB", "ThresholdB", *b, 2);
    DrawPlaneQuad(point, normal);
    EndSliceProgram();
}

// Adds the first ten shown volumes in list order. That order fixes each volume's rank in the
// spectrum, so moving or hiding a volume can change the tints of others.
void VolumeTexture::DrawBlendedSlice(const glm::dmat4& m, const glm::dvec3& point, const glm::dvec3& normal) {
    CHECK_MAIN_THREAD();
    CHECK_CURRENT_CONTEXT();
    // All at once: a later change of the number of shown volumes only
    // switches programs.
    for (std::size_t n = 1; n <= MaxBlendedVolumes; ++n) {
        if (blendedPrograms[n - 1]) continue;
        blendedPrograms[n - 1] =
            std::make_shared<glShader>(WithArraySize(BlendedSliceVertexText, n).c_str(), nullptr,
                                       WithArraySize(BlendedSliceFragmentText, n).c_str());
    }
    GL::AttribGuard attribGuard(GL_ALL_ATTRIB_BITS);
    GL::MatrixGuard matrixGuard;
    std::vector<VolumePointer> shown;
    for (const VolumePointer& volume : GetVolumes()) {
        if (shown.size() == MaxBlendedVolumes) break;
        if (!volume->hidden) shown.push_back(volume);
    }
    // Has to come before the program is chosen: with no shown volumes, the index size - 1 would
    // wrap round.
    if (shown.empty()) return;
    const glShader& chosen = *blendedPrograms[shown.size() - 1];
    const GLuint program = chosen.GetProgram();
    MakeCurrent(chosen);
    // Equals the array size of the chosen program and also spaces the tints: two volumes get about
    // 647 and 513 nm, and each tint is divided by two.
    glUniform1i(glGetUniformLocation(program, "TextureCount"), GLint(shown.size()));
    const glm::dmat4 scene = GetModelMatrix() * m;
    for (std::size_t k = 0; k < shown.size(); ++k) {
        const std::string slot = "[" + std::to_string(k) + "]";
        SetUniformMatrix4d(glGetUniformLocation(program, ("TextureMatrix" + slot).c_str()),
                           shown[k]->GetTextureMatrix() * scene);
        // Volume k uses units 2k and 2k + 1, so ten volumes take units 0 to 19.
        BindVolume(program, "Volume" + slot, "Transfer" + slot, "Threshold" + slot, *shown[k], GLuint(2 * k));
    }
    DrawPlaneQuad(point, normal);
    EndSliceProgram();
}
