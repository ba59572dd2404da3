#include "anatomy/drawing/DrawMode.h"

#include <glm/geometric.hpp>

#include <atomic>
#include <bit>
#include <cmath>
#include <cstdint>
#include <mutex>

namespace {

// Held packed: a four-byte struct of bytes is not lock-free as an atomic
// everywhere. Constant-initialised, so drawings made during static
// initialisation see the default too.
constinit std::atomic<std::uint32_t> drawingColor{std::bit_cast<std::uint32_t>(DefaultDrawingColor)};

using Lock = std::lock_guard<HandOffRecursiveMutex>;

// Points are put in about 3 units apart. A gap wider than this is drawn as
// one straight piece without them: no stroke in body-area coordinates comes
// near it, and a hostile file (or a non-finite coordinate) must not turn one
// point into millions.
constexpr float WidestInterpolatedGap = 3.0f * 1024.0f;

DrawMode::Point MakePoint(const glm::vec3& position, Color color, float size) {
    return {glm::dvec4(color.r / 255.0, color.g / 255.0, color.b / 255.0, color.a / 255.0), position, size};
}

}  // namespace

Color GetDrawingColor() {
    return std::bit_cast<Color>(drawingColor.load());
}

void SetDrawingColor(Color color) { drawingColor.store(std::bit_cast<std::uint32_t>(color)); }

DrawMode::DrawMode() : color_(GetDrawingColor()) {}

DrawMode::DrawMode(const DrawMode& other) {
    Lock lock(other.lock_);
    strokes_ = other.strokes_;
    color_ = other.color_;
    pointSize_ = other.pointSize_;
    eraserRadius_ = other.eraserRadius_;
}

DrawMode& DrawMode::operator=(const DrawMode& other) {
    if (this == &other) return *this;
    // Copied out first, so the two locks are never held together.
    DrawMode copy(other);
    Lock lock(lock_);
    strokes_ = std::move(copy.strokes_);
    color_ = copy.color_;
    pointSize_ = copy.pointSize_;
    eraserRadius_ = copy.eraserRadius_;
    return *this;
}

DrawMode::~DrawMode() = default;

void DrawMode::AddPoint(const glm::vec3& p, Color color, float size) {
    Lock lock(lock_);
    if (strokes_.empty()) strokes_.emplace_back();
    Stroke& stroke = strokes_.back();
    if (!stroke.empty()) {
        const glm::vec3 q = stroke.back().position;
        const float d = glm::distance(p, q);
        if (std::isfinite(d) && d <= WidestInterpolatedGap) {
            const int n = int(std::trunc(d)) / 3;
            if (n > 2) {
                const glm::vec3 step = p - q;
                for (int i = 1; i <= n - 1; ++i)
                    stroke.push_back(MakePoint(q + float(i) * step / float(n - 1), color, size));
            }
        }
    }
    stroke.push_back(MakePoint(p, color, size));
}

void DrawMode::EndStroke() {
    Lock lock(lock_);
    if (strokes_.empty() || !strokes_.back().empty()) strokes_.emplace_back();
}

void DrawMode::Erase(const glm::vec3& p) {
    Lock lock(lock_);
    const double radius = eraserRadius_;
    // Indices, not references: splitting appends to strokes_.
    for (std::size_t s = 0; s < strokes_.size();) {
        std::size_t k = 0;
        while (k < strokes_[s].size()) {
            Stroke& stroke = strokes_[s];
            if (glm::distance(glm::dvec3(stroke[k].position), glm::dvec3(p)) >= radius) {
                ++k;
                continue;
            }
            if (k > 0 && k + 1 < stroke.size()) {
                Stroke rest(stroke.begin() + std::ptrdiff_t(k) + 1, stroke.end());
                stroke.resize(k);
                strokes_.push_back(std::move(rest));
            } else {
                stroke.erase(stroke.begin() + std::ptrdiff_t(k));
            }
        }
        if (strokes_[s].size() < 2)
            strokes_.erase(strokes_.begin() + std::ptrdiff_t(s));
        else
            ++s;
    }
    EndStroke();
}

void DrawMode::Clear() {
    Lock lock(lock_);
    strokes_.clear();
}

std::vector<glm::dvec3> DrawMode::GetLastStroke() const {
    Lock lock(lock_);
    std::vector<glm::dvec3> positions;
    if (strokes_.empty()) return positions;
    const Stroke& stroke = strokes_.back();
    for (std::size_t i = 0; i < stroke.size(); ++i) {
        if (i > 0 && stroke[i].position == stroke[i - 1].position) continue;
        positions.emplace_back(stroke[i].position);
    }
    return positions;
}

std::vector<DrawMode::Stroke> DrawMode::GetStrokes() const {
    Lock lock(lock_);
    return strokes_;
}

Color DrawMode::GetColor() const {
    Lock lock(lock_);
    return color_;
}

void DrawMode::SetColor(Color color) {
    Lock lock(lock_);
    color_ = color;
}

float DrawMode::GetPointSize() const {
    Lock lock(lock_);
    return pointSize_;
}

void DrawMode::SetPointSize(float size) {
    Lock lock(lock_);
    pointSize_ = size;
}

float DrawMode::GetEraserRadius() const {
    Lock lock(lock_);
    return eraserRadius_;
}

void DrawMode::SetEraserRadius(float radius) {
    Lock lock(lock_);
    eraserRadius_ = radius;
}
