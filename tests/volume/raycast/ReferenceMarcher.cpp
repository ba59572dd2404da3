/*
 * Reads GL textures back into float arrays and marches one ray per pixel through them on the CPU.
 * The constructor derives the matrices once; At then turns the bounds' depths into a start and a
 * stop, clips them, finds and refines the first surface, and blends volume samples and mesh layers
 * front to back. Ray positions carry their distance from the eye in w, and it decides the order
 * along the ray. Marcher keeps references to its settings, volumes and images, so these must
 * outlive it.
 */
#include "volume/raycast/ReferenceMarcher.h"

#include <glm/geometric.hpp>
#include <glm/matrix.hpp>

#include <algorithm>
#include <cmath>

namespace reference {

// Reads level 0 only. Channels must be 1 or 4: anything other than 1 is fetched as RGBA, which
// needs four floats per texel in the buffer.
Texture3 Texture3::Read(GLuint texture, int channels) {
    Texture3 t;
    t.channels = channels;
    glGetTextureLevelParameteriv(texture, 0, GL_TEXTURE_WIDTH, &t.size.x);
    glGetTextureLevelParameteriv(texture, 0, GL_TEXTURE_HEIGHT, &t.size.y);
    glGetTextureLevelParameteriv(texture, 0, GL_TEXTURE_DEPTH, &t.size.z);
    t.texels.resize(std::size_t(t.size.x) * std::size_t(t.size.y) * std::size_t(t.size.z) * std::size_t(channels));
    glGetTextureImage(texture, 0, channels == 1 ? GL_RED : GL_RGBA, GL_FLOAT, GLsizei(t.texels.size() * 4),
                      t.texels.data());
    return t;
}

// Texels outside the volume are zero, which gives Sample its zero border. In storage x runs
// fastest, then y, then z; channels that are not stored stay 0.
glm::vec4 Texture3::Texel(int x, int y, int z) const {
    if (x < 0 || y < 0 || z < 0 || x >= size.x || y >= size.y || z >= size.z) return glm::vec4(0.0f);
    const std::size_t at =
        (std::size_t(x) + std::size_t(size.x) * (std::size_t(y) + std::size_t(size.y) * std::size_t(z))) *
        std::size_t(channels);
    glm::vec4 v(0.0f);
    for (int c = 0; c < channels; ++c) v[c] = texels[at + std::size_t(c)];
    return v;
}

glm::vec4 Texture3::Sample(const glm::vec3& coordinate) const {
    // Texel centres lie at half-integers, hence the shift: with 32 texels, 0.5 gives u = 15.5, an
    // equal mix of texels 15 and 16. Floor, unlike truncation, also holds below zero: coordinate 0
    // gives base -1 and f = 0.5, so half the weight falls on the border.
    const glm::vec3 u = coordinate * glm::vec3(size) - 0.5f;
    const glm::vec3 base = glm::floor(u);
    const glm::vec3 f = u - base;
    const glm::ivec3 i(base);
    glm::vec4 sum(0.0f);
    // The bits of corner pick the neighbour on each axis: corner 5 is offset (1, 0, 1), weighted
    // f.x * (1 - f.y) * f.z.
    for (int corner = 0; corner < 8; ++corner) {
        const glm::ivec3 o(corner & 1, (corner >> 1) & 1, (corner >> 2) & 1);
        const glm::vec3 w = glm::mix(1.0f - f, f, glm::vec3(o));
        sum += w.x * w.y * w.z * Texel(i.x + o.x, i.y + o.y, i.z + o.z);
    }
    return sum;
}

Texture2 Texture2::Read(GLuint texture, GLenum format) {
    Texture2 t;
    glGetTextureLevelParameteriv(texture, 0, GL_TEXTURE_WIDTH, &t.size.x);
    glGetTextureLevelParameteriv(texture, 0, GL_TEXTURE_HEIGHT, &t.size.y);
    const std::size_t count = std::size_t(t.size.x) * std::size_t(t.size.y);
    t.texels.resize(count);
    if (format == GL_DEPTH_COMPONENT) {
        std::vector<float> depth(count);
        glGetTextureImage(texture, 0, GL_DEPTH_COMPONENT, GL_FLOAT, GLsizei(count * 4), depth.data());
        // Depth is repeated in all four components, so At(x, y).r works for depth images too.
        for (std::size_t i = 0; i < count; ++i) t.texels[i] = glm::vec4(depth[i]);
    } else {
        glGetTextureImage(texture, 0, GL_RGBA, GL_FLOAT, GLsizei(count * 16), t.texels.data());
    }
    return t;
}

glm::vec4 Texture2::Sample(const glm::vec2& coordinate) const {
    const glm::vec2 u = coordinate * glm::vec2(size) - 0.5f;
    const glm::vec2 base = glm::floor(u);
    const glm::vec2 f = u - base;
    const auto texel = [this](int x, int y) {
        return At(std::clamp(x, 0, size.x - 1), std::clamp(y, 0, size.y - 1));
    };
    const int x = int(base.x), y = int(base.y);
    return glm::mix(glm::mix(texel(x, y), texel(x + 1, y), f.x), glm::mix(texel(x, y + 1), texel(x + 1, y + 1), f.x),
                    f.y);
}

Marcher::Marcher(const Settings& settings, const std::vector<Volume>& volumes_, const Images& images_, int width,
                 int height)
    : s(settings), volumes(volumes_), images(images_) {
    // Allocated size over picture size: an 80 x 96 image holding a 64 x 64 picture gives (1.25,
    // 1.5).
    scaled = glm::vec2(images.nearBounds.size) / glm::vec2(width, height);
    const glm::mat4 projection(s.projection), modelView(s.modelView);
    projectionInverse = glm::inverse(projection);
    modelViewInverse = glm::inverse(modelView);
    modelViewProjection = projection * modelView;
    normalMatrix = glm::transpose(glm::inverse(glm::mat3(modelView)));
    // The transpose stands in for the inverse, which holds only while the model-view's upper 3x3
    // is a pure rotation.
    rotationInverse = glm::transpose(glm::mat3(modelView));
    for (const Volume& v : volumes) toTexture.push_back(glm::inverse(s.postClip * v.invTextureAlignment));
}

// Here uv runs over the whole allocation, and scaled stretches it to the picture. Pixel 63 of 64
// in an 80 wide image has uv.x = 63.5 / 80, which becomes 63.5 / 64 and then 0.984 in clip space.
// The result's w is the distance from the eye.
glm::vec4 Marcher::PositionFromDepth(const glm::vec2& uv, float d) const {
    glm::vec4 p = projectionInverse * glm::vec4(uv * scaled * 2.0f - 1.0f, 2.0f * d - 1.0f, 1.0f);
    p /= p.w;
    const glm::vec3 x(modelViewInverse * p);
    return glm::vec4(x, glm::distance(x, s.eye));
}

float Marcher::WindowDepth(const glm::vec3& x) const {
    const glm::vec4 c = modelViewProjection * glm::vec4(x, 1.0f);
    return 0.5f * c.z / c.w + 0.5f;
}

glm::vec3 Marcher::Coordinate(int t, const glm::vec3& x) const {
    return glm::vec3(toTexture[std::size_t(t)] * glm::vec4(x, 1.0f));
}

float Marcher::Sample(int t, const glm::vec3& x) const {
    const Volume& v = volumes[std::size_t(t)];
    const glm::vec3 c = Coordinate(t, x);
    // A masked-out point reads as 0 rather than being skipped, so Outside rejects it only while
    // the band's lower limit is above 0.
    return v.mask.Sample(c).r > 0.5f ? v.grey.Sample(c).r : 0.0f;
}

bool Marcher::Outside(int t, float value) const {
    const Volume& v = volumes[std::size_t(t)];
    return value < v.low || value > v.high;
}

namespace {

// Blends c behind what is already there. The sum is premultiplied by alpha but c is not: two
// samples of alpha 0.5 add 0.5 and then 0.25.
void Composite(glm::vec4& colour, const glm::vec4& c) {
    colour += glm::vec4((1.0f - colour.a) * glm::vec3(c) * c.a, (1.0f - colour.a) * c.a);
}

// Removes the part of the ray on the side n points to. With signed distances a = 3 and b = -1 the
// cut lies 3/4 of the way along and replaces start; a ray wholly on that side collapses to start,
// which At treats as empty.
void Clip(const glm::vec3& n, const glm::vec3& p, glm::vec4& start, glm::vec4& stop) {
    const float a = glm::dot(n, glm::vec3(start) - p);
    const float b = glm::dot(n, glm::vec3(stop) - p);
    if (a * b < 0.0f) {
        const glm::vec4 cut = start + (stop - start) * a / (a - b);
        (a > 0.0f ? start : stop) = cut;
    } else if (a > 0.0f) {
        stop = start;
    }
}

}  // namespace

Pixel Marcher::At(int x, int y) const {
    const glm::vec2 uv = (glm::vec2(x, y) + 0.5f) / glm::vec2(images.nearBounds.size);
    const int count = int(volumes.size());
    Pixel out;
    int nextLayer = 0;
    const auto mergeLayer = [&] {
        if (nextLayer >= 4) return false;
        const float d = images.layerDepth[std::size_t(nextLayer)].At(x, y).r;
        // A depth of 1 means no mesh here; jumping to 4 ends the search, as later layers are taken
        // to be empty too.
        if (d >= 1.0f) {
            nextLayer = 4;
            return false;
        }
        if (d < out.depth) {
            out.depth = d;
            out.normal = images.layerNormal[std::size_t(nextLayer)].At(x, y);
        }
        Composite(out.colour, images.layerColour[std::size_t(nextLayer)].At(x, y));
        ++nextLayer;
        return true;
    };
    const auto inSphere = [&](const glm::vec4& p) {
        return s.clipSphereActive && glm::distance(glm::vec3(p), glm::vec3(s.clipSphere)) < s.clipSphere.w;
    };

    glm::vec4 start = s.insideVolume ? glm::vec4(s.eye, 0.0f) : PositionFromDepth(uv, images.nearBounds.At(x, y).r);
    glm::vec4 stop = PositionFromDepth(uv, images.farBounds.At(x, y).r);
    if (s.clipPlaneCount > 0) Clip(s.clipPlaneNormal, s.clipPlanePosition, start, stop);
    if (s.useNearPlane) Clip(s.nearPlaneNormal, s.nearPlanePosition, start, stop);
    start.w = glm::distance(glm::vec3(start), s.eye);
    stop.w = glm::distance(glm::vec3(stop), s.eye);
    // Outside the volume, an uncovered pixel with near depth 1 and far depth 0 has its start
    // beyond its stop and skips the march.
    if (start.w < stop.w) {
        // The w of step equals its length, so each addition advances position and distance
        // together.
        const glm::vec4 step = glm::vec4(glm::normalize(glm::vec3(stop) - glm::vec3(start)), 1.0f) * s.stepSize;
        glm::vec4 cur = start;
        for (; cur.w < stop.w; cur += step) {
            if (inSphere(cur)) continue;
            bool hit = false;
            for (int t = 0; t < count; ++t) hit = hit || !Outside(t, Sample(t, glm::vec3(cur)));
            if (hit) break;
        }
        glm::vec4 b = cur - step;
        // Five halvings narrow the surface to 1/32 of a step. Only volume 0 is tested, so cur
        // stays at the hit sample if volume 0 is outside at every midpoint. A hit on the very
        // first sample can move cur in front of start, which below marks a face cut by a plane.
        for (int i = 0; i < 5; ++i) {
            const glm::vec4 m = (b + cur) * 0.5f;
            if (Outside(0, Sample(0, glm::vec3(m))))
                b = m;
            else
                cur = m;
        }
        if (s.useConfocal) cur += step * s.confocal / s.stepSize;
        if (cur.w < stop.w) {
            out.depth = WindowDepth(glm::vec3(cur));
            const float strength = std::clamp(1.0f / s.stepSize, 0.0f, 1.0f);
            if (cur.w >= start.w) {
                const glm::vec4 g = volumes[0].gradient.Sample(Coordinate(0, glm::vec3(cur)));
                // A zero alpha leaves the normal at zero and avoids the division by it.
                if (g.a > 0.0f)
                    out.normal = glm::vec4(-glm::normalize(rotationInverse * normalMatrix * (glm::vec3(g) / g.a)),
                                           g.a * strength);
            } else if (s.clipPlaneCount > 0) {
                out.normal = glm::vec4(s.clipPlaneNormal, strength);
            } else if (s.useNearPlane) {
                out.normal = glm::vec4(s.nearPlaneNormal, strength);
            }
        }
        cur += step;
        // The last value blended per volume, for the pre-integrated lookup; four entries allow at
        // most four volumes in that mode.
        std::array<float, 4> previous{};
        for (; cur.w < stop.w && out.colour.a < 0.99f; cur += step) {
            if (inSphere(cur)) continue;
            // Mesh layers nearer than this sample must be blended before it. The index is tested
            // first because mergeLayer can move it to 4.
            while (nextLayer < 4 &&
                   PositionFromDepth(uv, images.layerDepth[std::size_t(nextLayer)].At(x, y).r).w < cur.w &&
                   mergeLayer()) {
            }
            for (int t = count - 1; t >= 0; --t) {
                const float value = Sample(t, glm::vec3(cur));
                if (Outside(t, value)) continue;
                const Volume& v = volumes[std::size_t(t)];
                glm::vec4 c;
                if (s.usePreInt) {
                    c = v.table.Sample({previous[std::size_t(t)], value});
                    if (c.a == 0.0f) continue;
                    previous[std::size_t(t)] = value;
                } else {
                    c = v.table.Sample({value, 0.5f});
                    if (c.a == 0.0f) continue;
                }
                c.a *= s.globalOpacity;
                // Luminance scales opacity between a half for black and one for white.
                if (s.useLuminance) c.a *= glm::dot(glm::vec3(c), glm::vec3(0.299f, 0.587f, 0.114f)) * 0.5f + 0.5f;
                if (s.useNormals)
                    c.a *= std::clamp(std::sin(v.gradient.Sample(Coordinate(t, glm::vec3(cur))).a * 1.5707963f) +
                                          s.normalGradientInfluence,
                                      0.0f, 1.0f);
                Composite(out.colour, c);
            }
        }
    }
    // Layers behind the volume, or on pixels whose ray is empty, are blended here.
    if (out.colour.a < 0.99f)
        while (mergeLayer()) {
        }
    return out;
}

}  // namespace reference
