// Drawing the card's picture, or the test card while there is no signal.
#include <GL/glew.h>

#include <cstdlib>
#include <mutex>

#include "capture/input/CaptureCardState.h"
#include "capture/input/CaptureRGB.h"
#include "foundation/time/Clock.h"
#include "gl/textures/TextureManager.h"
#include "gl/window/GLState.h"
#include "gl/window/WindowState.h"

namespace {

// Each frame size gets a texture of its own: a texture's storage keeps the
// size of its first upload.
String FrameTextureName() {
    static std::atomic<int> made{0};
    return "CaptureFrame " + String(++made);
}

// A place from 0 up to (not including) the difference of the two sizes, 0
// when they are equal.
std::int32_t RandomPlace(std::uint32_t random, std::int32_t window, std::int32_t picture) {
    const std::int64_t span = std::llabs(std::int64_t(window) - std::int64_t(picture));
    return span == 0 ? 0 : std::int32_t(std::int64_t(random) % span);
}

}  // namespace

void CaptureRGB::DrawPicture() {
    glLoadIdentity();
    if (UpdateSignal())
        DrawFrameTexture();
    else
        DrawNoSignalPicture();
}

void CaptureRGB::DrawFrameTexture() {
    if (!UploadNewestFrame()) return;
    const std::int32_t width = outputWidth, height = outputHeight;
    UseFilterFor(width, height);
    // Drawn in opaque white, the texel modulated by the colour is the texel
    // itself: replacing spares the software rasteriser a multiply a pixel.
    GL::AttribGuard texturing(GL_TEXTURE_BIT);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    // A negative height puts the frame's first row along the top edge.
    frameTexture_->Draw(left, top + height, width, -height, 255, false);
}

// The frame lock is held while the frame's bytes are read, not while the
// texture is drawn: the card's thread waits on it to hand over the next
// frame, and drawing a large picture takes as long as a frame's period.
bool CaptureRGB::UploadNewestFrame() {
    capturecard::CardState& card = capturecard::Card();
    std::lock_guard frame(card.frameLock);
    ++drawn;
    if (card.frameBytes.empty()) return false;
    TextureManager& textures = TextureManager::Instance();
    const bool sizeChanged =
        frameTexture_ && (frameTexture_->GetWidth() != card.frameWidth || frameTexture_->GetHeight() != card.frameHeight);
    if (sizeChanged) static_cast<void>(textures.Release(frameTexture_));
    if (!frameTexture_) {
        const String name = FrameTextureName();
        if (textures.Allocate(name, 2) != TextureResult::Done) return false;
        frameTexture_ = textures.Get(name);
        uploadedSerial_ = 0;
        frameFilter_ = GL_LINEAR;
    }
    if (uploadedSerial_ != card.frameSerial) {
        // Four-byte pixels carry a fourth byte the picture does not use; the
        // texture keeps three channels either way.
        const GLenum source = card.bytesPerPixel == 4 ? GL_RGBA : GL_RGB;
        if (frameTexture_->Upload2D(card.frameBytes.data(), card.bytesPerPixel, card.frameWidth, card.frameHeight,
                                    GL_UNSIGNED_BYTE, source, GL_RGB8, GL_LINEAR,
                                    GL_CLAMP_TO_BORDER) != TextureResult::Done)
            return false;
        // The card delivers blue first.
        frameTexture_->SetSwizzle(GL_BLUE, GL_GREEN, GL_RED, GL_ALPHA);
        uploadedSerial_ = card.frameSerial;
    }
    return true;
}

// Drawn texel for pixel, every pixel's centre falls on a texel's centre,
// where linear sampling gives that texel alone: nearest sampling gives the
// same picture for about two thirds of the cost of a 1080p quad on a software
// rasteriser. Scaled pictures keep linear sampling.
void CaptureRGB::UseFilterFor(std::int32_t width, std::int32_t height) {
    const bool texelForPixel = width == frameTexture_->GetWidth() && std::abs(height) == frameTexture_->GetHeight();
    const std::int32_t filter = texelForPixel ? GL_NEAREST : GL_LINEAR;
    if (filter == frameFilter_) return;
    glTextureParameteri(frameTexture_->GetId(), GL_TEXTURE_MIN_FILTER, filter);
    glTextureParameteri(frameTexture_->GetId(), GL_TEXTURE_MAG_FILTER, filter);
    frameFilter_ = filter;
}

void CaptureRGB::DrawNoSignalPicture() {
    if (!noSignalPicture_) return;
    const double now = MonotonicMilliseconds();
    if (!noSignalPlaced_ || now - lastMove_ >= NoSignalMoveMilliseconds) {
        noSignalPlaced_ = true;
        lastMove_ = now;
        noSignalX_ = RandomPlace(NextRandom(), GL::WindowWidth, noSignalPicture_->GetWidth());
        noSignalY_ = RandomPlace(NextRandom(), GL::WindowHeight, noSignalPicture_->GetHeight());
    }
    noSignalPicture_->Draw(noSignalX_, noSignalY_, noSignalPicture_->GetWidth(), noSignalPicture_->GetHeight(), 255,
                           false);
}
