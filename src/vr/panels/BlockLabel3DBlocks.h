#pragma once
// The kinds of blocks a block label lays out. Sizes are font units; each
// draws with its top left corner at the position it is given.
#include <cstdint>
#include <memory>

#include "foundation/text/String.h"
#include "vr/panels/BlockLabel3D.h"

// Bytes (127, 127, 255, 255): links that are not hovered, structure links
// whose structure is unknown, hidden or not highlighted.
glm::vec4 BlockLinkIdleColor();

class BlockLabel3D::StringBlock : public MessageBlock {
public:
    StringBlock(const Font& font, String text);
    void Draw(Font& font, const glm::vec4& position, const glm::vec4& textColor, const glm::vec4& linkColor) override;

    const String text;
};

class BlockLabel3D::UIDBlock : public MessageBlock {
public:
    UIDBlock(const Font& font, String display, std::int32_t uid);
    // Selects the structure from VR.
    bool OnClick() override;
    void Draw(Font& font, const glm::vec4& position, const glm::vec4& textColor, const glm::vec4& linkColor) override;
    // Hovered: the link colour; else by the structure's state (see the .cpp).
    glm::vec4 CurrentColor(const glm::vec4& linkColor) const;

    const String display;
    const std::int32_t uid;
};

class BlockLabel3D::URLBlock : public MessageBlock {
public:
    URLBlock(const Font& font, String display, String address);
    // Opens http and https addresses with the desktop's opener; any other
    // address does nothing. True either way: the block is a link.
    bool OnClick() override;
    void Draw(Font& font, const glm::vec4& position, const glm::vec4& textColor, const glm::vec4& linkColor) override;

    const String display;
    const String address;
};

class BlockLabel3D::PICBlock : public MessageBlock {
public:
    // Takes the handle; the block is `availableWidth` wide and keeps the
    // picture's aspect. The handle's picture has a size.
    PICBlock(std::unique_ptr<TextureHandle> picture, String path, float availableWidth);
    ~PICBlock() override;
    void Draw(Font& font, const glm::vec4& position, const glm::vec4& textColor, const glm::vec4& linkColor) override;

    const String path;

private:
    std::unique_ptr<TextureHandle> picture_;
};

class BlockLabel3D::ExternalPICBlock : public PICBlock {
public:
    using PICBlock::PICBlock;
};

class BlockLabel3D::HRBlock : public MessageBlock {
public:
    HRBlock(const Font& font, float availableWidth);
    // A rule along the block's bottom edge and "- - -" on it.
    void Draw(Font& font, const glm::vec4& position, const glm::vec4& textColor, const glm::vec4& linkColor) override;
};
