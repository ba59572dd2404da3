#pragma once
// The three pieces of a hierarchy row. Pictures are built-in textures held
// by the atom; a picture that is not loaded is not drawn.
#include <memory>

#include "foundation/text/String.h"
#include "gl/textures/TextureHandle.h"
#include "vr/panels/Hierarchy3D.h"

class Hierarchy3D::HierarchyButton3D : public HierarchyAtom {
public:
    explicit HierarchyButton3D(HierarchyNode* rowNode);
    // Shows the node's structures on both sides, or hides them when one
    // side shows; the visibility signal once, at the top.
    bool OnClick() override;
    void Draw(Font& font) override;

private:
    std::unique_ptr<TextureHandle> ticked_;
    std::unique_ptr<TextureHandle> empty_;
};

class Hierarchy3D::HierarchyArrow3D : public HierarchyAtom {
public:
    // Down when the node is expanded now, else right.
    explicit HierarchyArrow3D(HierarchyNode* rowNode);
    // Flips the expanded flag and emits HierarchyChanged (every tree
    // rebuilds, the desktop's too).
    bool OnClick() override;
    void Draw(Font& font) override;

private:
    std::unique_ptr<TextureHandle> picture_;
};

class Hierarchy3D::HierarchyLink3D : public HierarchyAtom {
public:
    // The element's name for a node with an element uid, else the node's own.
    explicit HierarchyLink3D(HierarchyNode* rowNode);
    // Selects the node's structure from VR.
    bool OnClick() override;
    void Draw(Font& font) override;
    // The drawing colour by the structure's state (see the .cpp).
    glm::vec4 CurrentColor() const;

    const String text;
};

// Resource numbers of the row pictures.
namespace hierarchypictures {
inline constexpr int kArrowDown = 125;
inline constexpr int kArrowRight = 127;
inline constexpr int kTicked = 129;
inline constexpr int kEmpty = 131;
}  // namespace hierarchypictures
