/*
 * Shows a square matrix of values as a grey picture stretched over the control. SetData stores the
 * values and turns them into a texture at once, so it needs a current GL context; OnDraw then
 * reads only the texture name and never the values. A name of 0 means there is no picture, and
 * only the border and background appear.
 */
#include "volumeforms/histograms/JointHistogramControl.h"

#include <array>

#include "gl/drawing/GuiTextureGuard.h"
#include "gl/textures/GLFormats.h"
#include "gl/textures/TextureHandle.h"
#include "gl/window/GLState.h"
#include "gl/window/ThreadContract.h"
#include "gui/controls/DrawOrigin.h"
#include "gui/controls/TreeState.h"

namespace {
constexpr Color kBorder{0, 0, 250, 255};
constexpr Color kBackground{0, 0, 0, 255};
}  // namespace

JointHistogramControl::JointHistogramControl(String controlName, int topValue, int leftValue, int widthValue,
                                             int heightValue)
    : Control(std::move(controlName), topValue, leftValue, widthValue, heightValue) {}

JointHistogramControl::~JointHistogramControl() {
    if (const GLuint id = texture_.exchange(0); id != 0) TextureRecord::DeleteTextureName(id);
}

// The lock is held through the rebuild, so the values and side that GetValues and GetSide return
// belong to one matrix.
void JointHistogramControl::SetData(const std::vector<float>& values, std::int32_t side) {
    CHECK_CURRENT_CONTEXT();
    std::lock_guard hold(dataLock_);
    values_ = values;
    side_ = side;
    RebuildTexture();
}

std::vector<float> JointHistogramControl::GetValues() const {
    std::lock_guard hold(dataLock_);
    return values_;
}

std::int32_t JointHistogramControl::GetSide() const {
    std::lock_guard hold(dataLock_);
    return side_;
}

// The old texture goes first, so input refused below leaves an empty control and not the previous
// picture.
void JointHistogramControl::RebuildTexture() {
    if (const GLuint old = texture_.exchange(0); old != 0) glDeleteTextures(1, &old);
    // A side that the values do not fill would make the upload read past
    // them; one beyond the card's limit would leave a texture without storage.
    const std::int64_t side = side_;
    // The product is taken in 64 bits, as a 32-bit one could overflow. A side of 3 needs 9 values:
    // 8 are refused, and of 10 the last is ignored.
    if (side <= 0 || side > GL::GetMaxTextureSize() || std::int64_t(values_.size()) < side * side) return;
    GLuint id = 0;
    glCreateTextures(GL_TEXTURE_2D, 1, &id);
    if (id == 0) return;
    glTextureStorage2D(id, 1, GL_R32F, side_, side_);
    // Unpack state is shared by the whole context, so it is set here to match rows of side_ floats
    // without gaps.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glTextureSubImage2D(id, 0, 0, 0, side_, side_, GL_RED, GL_FLOAT, values_.data());
    // The texture has a red channel only; repeating it in green and blue gives grey, with alpha
    // fixed at 1.
    const std::array<GLint, 4> grey{GL_RED, GL_RED, GL_RED, GL_ONE};
    glTextureParameteriv(id, GL_TEXTURE_SWIZZLE_RGBA, grey.data());
    glTextureParameteri(id, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTextureParameteri(id, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTextureParameteri(id, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_BORDER);
    glTextureParameteri(id, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_BORDER);
    // The name is stored last, once the texture is filled and its parameters are set.
    texture_ = id;
}

void JointHistogramControl::OnDraw() {
    const OwnDrawingFrame ownFrame;
    DrawBorder(kBorder);
    DrawBackground(kBackground);
    if (const GLuint id = texture_; id != 0) {
        const GL::MatrixGuard matrix;
        const GL::AttribGuard attributes(GL_TEXTURE_BIT | GL_CURRENT_BIT);
        glColor4ub(255, 255, 255, GuiOpacity);
        const GuiTextureGuard texturing;
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, id);
        const float w = float(GetWidth()), h = float(GetHeight());
        // t = 0 at the bottom: the matrix's first row shows at the bottom.
        glBegin(GL_TRIANGLE_FAN);
        glTexCoord2f(0.0f, 1.0f);
        glVertex2f(0.0f, 0.0f);
        glTexCoord2f(0.0f, 0.0f);
        glVertex2f(0.0f, h);
        glTexCoord2f(1.0f, 0.0f);
        glVertex2f(w, h);
        glTexCoord2f(1.0f, 1.0f);
        glVertex2f(w, 0.0f);
        glEnd();
        glBindTexture(GL_TEXTURE_2D, 0);
    }
    DrawBorder(kBorder);
}
