#pragma once
// The floor the ray caster is held against: a minimal single-pass marcher
// of the benchmark's scenes, one fragment program over a full-window quad.
// Each pixel's ray meets the scene's exact bounds (the ball's sphere, or the
// cube of the volume that fills it), then steps at the
// ray caster's step size with two texture fetches a sample (value, then the
// table), the same opacity stop, and one normal a pixel (six fetches at the
// first visible sample) for a headlight. It keeps none of the ray caster's
// features (peeling, masks, clipping, several volumes), so it shows what the
// sampling itself costs on this rasteriser.
#include <GL/glew.h>

#include <glm/glm.hpp>

#include <cstdint>
#include <memory>
#include <vector>

class glShader;

class RayMarchFloor {
public:
    // `voxels` holds side^3 values, x fastest; `table` 256 RGBA texels
    // over values 0 to 1, alpha per sample.
    RayMarchFloor(const float* voxels, int side, const std::vector<glm::vec4>& table);
    ~RayMarchFloor();
    RayMarchFloor(const RayMarchFloor&) = delete;
    RayMarchFloor& operator=(const RayMarchFloor&) = delete;

    bool Ready() const;

    enum class Shape { Ball, Cube };

    // One frame into the bound framebuffer's `width` x `height`: the camera
    // at `eye` with `viewProjection`; `worldToTexture` takes world points to
    // the volume's texture coordinates, where the shape has centre 0.5 and
    // radius (half its side for the cube) `radius`; samples lie `step`
    // world units apart and count from `lowThreshold` on.
    struct Frame {
        int width = 0, height = 0;
        glm::dmat4 viewProjection{1.0};
        glm::dvec3 eye{0.0};
        glm::dmat4 worldToTexture{1.0};
        Shape shape = Shape::Ball;
        float radius = 0.5f;
        float step = 1.0f;
        float lowThreshold = 0.0f;
    };
    void Render(const Frame& frame);

    // The same frame drawn by a variant that counts the samples it takes
    // (slower: not for timing).
    std::uint64_t CountSamples(const Frame& frame);

private:
    void Draw(const glShader& program, const Frame& frame);

    std::unique_ptr<glShader> program_;
    std::unique_ptr<glShader> countingProgram_;
    GLuint counter_ = 0;
    GLuint volume_ = 0;
    GLuint table_ = 0;
    GLuint vertexArray_ = 0;
};
