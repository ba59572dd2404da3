#pragma once
// A button that shows a picture instead of its text, and another picture
// while hovered. The hover picture's proportions size the quad in both
// states.
#include <memory>

#include "vr/panels/Button3D.h"

class TextureHandle;

class PictureButton3D : public Button3D {
public:
    // The pictures are textures already registered under these names (an
    // unknown name gives the manager's default texture); nothing is loaded.
    PictureButton3D(Control3D* parent, const glm::mat4& local, const String& pictureName,
                    const String& hoverPictureName);
    ~PictureButton3D() override;

    void DrawContent(const glm::mat4& world) override;

    float PictureScale = 1.0f;

private:
    std::unique_ptr<TextureHandle> picture_;
    std::unique_ptr<TextureHandle> hoverPicture_;
};
