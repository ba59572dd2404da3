#pragma once
// The floor the ray caster is held against: a minimal single-pass marcher
// of the benchmark's ball, one fragment program over a full-window quad.
// Each pixel's ray meets the ball's exact bounding sphere, then steps at the
// ray caster's step size with two texture fetches a sample (value, then the
// table), the same opacity stop, and one normal a pixel (six fetches at the
// first visible sample) for a headlight. It keeps none of the ray caster's
// features (peeling, masks, clipping, several volumes), so it shows what the
// sampling itself costs on this rasteriser.
#include <GL/glew.h>

#include <glm/glm.hpp>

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

    // One frame into the bound framebuffer's `width` x `height`: the camera
    // at `eye` with `viewProjection`; `worldToTexture` takes world points to
    // the volume's texture coordinates, where the ball has centre 0.5 and
    // radius `ballRadius`; samples lie `step` world units apart and count
    // from `lowThreshold` on.
    void Render(int width, int height, const glm::dmat4& viewProjection, const glm::dvec3& eye,
                const glm::dmat4& worldToTexture, float ballRadius, float step, float lowThreshold);

private:
    std::unique_ptr<glShader> program_;
    GLuint volume_ = 0;
    GLuint table_ = 0;
    GLuint vertexArray_ = 0;
};
