/*
 * Owns a texture and a framebuffer that drawing code renders into, and copies the result to memory
 * for checks. Call Begin, draw, then Read; At and Drawn look only at that copy, not at the GPU. A
 * GL context must be current from construction to destruction.
 */
#include "capture/input/PictureTarget.h"

#include <cstdlib>

namespace cardtest {

PictureTarget::PictureTarget(int width, int height) : width_(width), height_(height) {
    glCreateTextures(GL_TEXTURE_2D, 1, &texture_);
    glTextureStorage2D(texture_, 1, GL_RGBA8, width, height);
    glCreateFramebuffers(1, &framebuffer_);
    glNamedFramebufferTexture(framebuffer_, GL_COLOR_ATTACHMENT0, texture_, 0);
}

PictureTarget::~PictureTarget() {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &framebuffer_);
    glDeleteTextures(1, &texture_);
}

void PictureTarget::Begin() {
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    glViewport(0, 0, width_, height_);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // Bottom is height and top is 0, which turns y downwards.
    glOrtho(0, width_, height_, 0, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
}

void PictureTarget::Read() {
    glFinish();
    pixels_.assign(std::size_t(width_) * std::size_t(height_) * 4, 0);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer_);
    // Rows must be packed tightly: with an alignment of 8, a 3-pixel row would take 16 bytes
    // instead of 12 and overrun the buffer.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, pixels_.data());
}

Rgba PictureTarget::At(int x, int y) const {
    // GL returns the bottom row first. In a 4x3 target, (1, 0) is in row 2, at byte (2 * 4 + 1) *
    // 4 = 36.
    const std::size_t at = (std::size_t(height_ - 1 - y) * std::size_t(width_) + std::size_t(x)) * 4;
    return {pixels_[at], pixels_[at + 1], pixels_[at + 2], pixels_[at + 3]};
}

std::array<int, 4> PictureTarget::Drawn() const {
    std::array<int, 4> box{-1, -1, -1, -1};
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x) {
            const Rgba c = At(x, y);
            if (c[0] + c[1] + c[2] == 0) continue;
            if (box[0] < 0) box = {x, y, x + 1, y + 1};
            box[0] = std::min(box[0], x);
            box[1] = std::min(box[1], y);
            box[2] = std::max(box[2], x + 1);
            box[3] = std::max(box[3], y + 1);
        }
    return box;
}

bool Near(const Rgba& colour, int r, int g, int b, int tolerance) {
    return std::abs(colour[0] - r) <= tolerance && std::abs(colour[1] - g) <= tolerance &&
           std::abs(colour[2] - b) <= tolerance;
}

}  // namespace cardtest
