#pragma once
// A CPU ray marcher that follows the ray-cast program step by step, in
// single precision, over copies of the very images the GPU reads (volume
// textures, tables, bounds and mesh layers): what each pixel of the
// ray-cast colour, normal and depth must hold.
#include <GL/glew.h>

#include <glm/mat3x3.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <array>
#include <vector>

namespace reference {

// A 3D texture read back as floats, sampled like GL_LINEAR with a zero border.
struct Texture3 {
    glm::ivec3 size{0};
    int channels = 1;
    std::vector<float> texels;
    static Texture3 Read(GLuint texture, int channels);
    glm::vec4 Sample(const glm::vec3& coordinate) const;
    glm::vec4 Texel(int x, int y, int z) const;
};

// A 2D texture read back as RGBA floats, sampled like GL_LINEAR clamped to edge.
struct Texture2 {
    glm::ivec2 size{0};
    std::vector<glm::vec4> texels;
    static Texture2 Read(GLuint texture, GLenum format = GL_RGBA);
    glm::vec4 Sample(const glm::vec2& coordinate) const;
    glm::vec4 At(int x, int y) const { return texels[std::size_t(y) * std::size_t(size.x) + std::size_t(x)]; }
};

struct Volume {
    Texture3 grey, gradient, mask;
    Texture2 table;
    glm::mat4 invTextureAlignment{1.0f};
    float low = 0.0f, high = 1.0f;  // already widened
};

struct Settings {
    glm::dmat4 projection{1.0}, modelView{1.0};
    glm::mat4 postClip{1.0f};
    glm::vec3 eye{0.0f};
    float stepSize = 1.0f;
    bool insideVolume = false;
    bool useLuminance = true, useNormals = false, usePreInt = false, useConfocal = false, useNearPlane = false;
    float normalGradientInfluence = 0.0f, globalOpacity = 1.0f, confocal = 0.0f;
    glm::vec3 nearPlaneNormal{0.0f}, nearPlanePosition{0.0f};
    int clipPlaneCount = 0;
    glm::vec3 clipPlaneNormal{0.0f}, clipPlanePosition{0.0f};
    bool clipSphereActive = false;
    glm::vec4 clipSphere{0.0f};
};

struct Images {
    Texture2 nearBounds, farBounds;
    std::array<Texture2, 4> layerDepth, layerColour, layerNormal;
};

struct Pixel {
    glm::vec4 colour{0.0f}, normal{0.0f};
    float depth = 1.0f;
};

// The picture fills the lower-left width x height of images of the
// allocated size; pixel (x, y) of the picture is texel (x, y) of the images.
class Marcher {
public:
    Marcher(const Settings& settings, const std::vector<Volume>& volumes, const Images& images, int width,
            int height);
    Pixel At(int x, int y) const;

private:
    glm::vec4 PositionFromDepth(const glm::vec2& uv, float d) const;
    float WindowDepth(const glm::vec3& x) const;
    float Sample(int t, const glm::vec3& x) const;
    bool Outside(int t, float value) const;
    glm::vec3 Coordinate(int t, const glm::vec3& x) const;

    const Settings& s;
    const std::vector<Volume>& volumes;
    const Images& images;
    glm::vec2 scaled;
    glm::mat4 projectionInverse, modelViewInverse, modelViewProjection;
    glm::mat3 normalMatrix, rotationInverse;
    std::vector<glm::mat4> toTexture;
};

}  // namespace reference
