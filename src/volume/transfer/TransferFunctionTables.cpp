// The tables of a transfer function and their textures.
#include <GL/glew.h>

#include <algorithm>
#include <atomic>
#include <cassert>
#include <cmath>
#include <new>

#include "foundation/logging/Log.h"
#include "gl/textures/GLFormats.h"
#include "gl/textures/TextureManager.h"
#include "platform/window/GLWindow.h"
#include "volume/transfer/TransferFunction.h"

namespace {

// Both textures of every transfer function are named "TF" + this counter.
std::atomic<int> tableTextureCounter{314};

const ColorF kClear(0.0f, 0.0f, 0.0f, 0.0f);

// A table position clamped to [0, width - 1] while still a float, before
// anything converts it to an integer: NaN and anything not positive give 0.
float ClampPosition(float position, std::size_t width) {
    const float last = float(width - 1);
    if (!(position > 0.0f))
        return 0.0f;
    return position > last ? last : position;
}

std::size_t TableIndex(float location, std::size_t width) {
    return std::size_t(ClampPosition(std::floor(float(width) * location), width));
}

// NaN gives 0, like anything not above 0.
float Clamp01(float value) {
    return value > 0.0f ? (value < 1.0f ? value : 1.0f) : 0.0f;
}

}  // namespace

void TransferFunction::CheckBuildThread() {
#ifndef NDEBUG
    if (builderThread_ == std::thread::id()) builderThread_ = std::this_thread::get_id();
    assert(builderThread_ == std::this_thread::get_id() && "transfer-function tables belong to one thread");
    assert(platform::GLWindow::IsContextCurrent() && "transfer-function textures are made in the current context");
#endif
}

bool TransferFunction::MakeTexture(std::unique_ptr<TextureHandle>& handle) {
    if (handle)
        return true;
    const String name = "TF" + String(tableTextureCounter++);
    // A failed allocation leaves the name unregistered: Get answers with the
    // null texture, which the check below turns away.
    static_cast<void>(TextureManager::Instance().Allocate(name, 2));
    handle = TextureManager::Instance().Get(name);
    if (!handle || handle->GetId() == 0) {
        handle.reset();
        --tableTextureCounter;
        return false;
    }
    return true;
}

// Texture storage cannot change its size, while the table width follows the
// histogram and halves with pre-integration: a texture of another size is
// given back and a new one made, or the table would stay as it was.
void TransferFunction::UploadTexture(std::unique_ptr<TextureHandle>& handle, const std::vector<ColorF>& texels,
                                     int width, int height, unsigned internalFormat) {
    if (handle->GetWidth() != 0 && (handle->GetWidth() != width || handle->GetHeight() != height)) {
        TextureManager::Instance().Release(handle);
        if (!MakeTexture(handle))
            return;
    }
    // The sizes match now, so only arguments no table has could fail; the
    // drawing then keeps the previous table.
    static_cast<void>(handle->Upload2D(texels.data(), 4, width, height, GL_FLOAT, GL_RGBA, internalFormat,
                                       GL_LINEAR, GL_CLAMP_TO_EDGE));
}

bool TransferFunction::ResizeTable() {
    const int maxSize = GL::GetMaxTextureSize();
    tableWidth_ = std::min(tableWidth_, std::size_t(std::max(maxSize, 0)));
    try {
        table_.assign(tableWidth_, kClear);
    } catch (const std::bad_alloc&) {
        table_.clear();
    }
    return !table_.empty() && table_.size() == tableWidth_;
}

void TransferFunction::FillPresetTable(const std::vector<TransferFunctionPreset>& presets,
                                       std::vector<ColorF>& table) {
    const std::size_t width = table.size();
    if (width == 0)
        return;
    // Later pairs overwrite the shared end entry of earlier ones.
    for (std::size_t k = 0; k + 1 < presets.size(); ++k) {
        const TransferFunctionPreset& from = presets[k];
        const TransferFunctionPreset& to = presets[k + 1];
        const std::size_t a = TableIndex(from.location, width);
        const std::size_t b = TableIndex(to.location, width);
        ColorF start(from.color);
        start.a = from.alpha;
        ColorF end(to.color);
        end.a = to.alpha;
        const ColorF step = b > a ? (end - start) / float(b - a) : kClear;
        ColorF c = start;
        for (std::size_t i = a; i <= b; ++i) {
            table[i] = c;
            c += step;
        }
    }
}

void TransferFunction::FillWindowRamp(ColorF color, float minimum, float maximum, std::vector<ColorF>& table) {
    const std::size_t width = table.size();
    if (width == 0)
        return;
    const float f = ClampPosition(float(width) * minimum, width);
    const float e = ClampPosition(float(width) * maximum, width);
    std::size_t i = 0;
    for (; i < width && float(i) < f; ++i)
        table[i] = kClear;
    const std::size_t first = std::size_t(f), last = std::size_t(e);
    for (i = first; i <= last; ++i) {
        const float t = e > f ? Clamp01((float(i) - f) / (e - f)) : 1.0f;
        table[i] = ColorF(color.r * t, color.g * t, color.b * t, color.a);
    }
    for (i = last; i < width; ++i)
        table[i] = color;
}

void TransferFunction::Rebuild() {
    if (tableWidth_ == 0)
        return;
    CheckBuildThread();
    if (!MakeTexture(tableTexture_))
        return;
    const std::vector<TransferFunctionPreset> presets = GetPresets();
    if (presets.size() < 2) {
        BuildWindowRamp();
        return;
    }
    if (!ResizeTable())
        return;
    FillPresetTable(presets, table_);
    UploadTexture(tableTexture_, table_, int(table_.size()), 1, GL_RGBA8);
}

void TransferFunction::BuildWindowRamp() {
    if (tableWidth_ == 0)
        return;
    CheckBuildThread();
    if (!MakeTexture(tableTexture_))
        return;
    const ColorF color(GetTextureColor());
    if (!ResizeTable())
        return;
    std::lock_guard lock(windowLock_);
    if (windowMinimum_ > windowMaximum_)
        std::swap(windowMinimum_, windowMaximum_);
    FillWindowRamp(color, windowMinimum_, windowMaximum_, table_);
    UploadTexture(tableTexture_, table_, int(table_.size()), 1, GL_RGBA8);
}

void TransferFunction::PreIntegrate() {
    if (tableWidth_ == 0)
        return;
    CheckBuildThread();
    if (!MakeTexture(preIntegrationTexture_))
        return;
    if (table_ == lastIntegrated_) {
        Log("Skipping pre-integration, unnecessary.");
        return;
    }
    Log("Integrating ...");
    try {
        IntegrateTable(table_, preIntegrated_);
    } catch (const std::bad_alloc&) {
        // Left unbuilt; the next call tries again.
        preIntegrated_.clear();
        lastIntegrated_.clear();
        return;
    }
    lastIntegrated_ = table_;
    Log("... Integrated ... Uploading Texture ...");
    const int width = int(table_.size());
    UploadTexture(preIntegrationTexture_, preIntegrated_, width, width, GL_RGBA16);
    Log("... Finished");
}

void TransferFunction::IntegrateTable(const std::vector<ColorF>& table, std::vector<ColorF>& integrated) {
    const std::size_t n = table.size();
    if (n == 0)
        return;
    // Running integrals by the trapezoid rule: opacity, and colour weighted by opacity.
    std::vector<ColorF> sums(n, kClear);
    for (std::size_t i = 1; i < n; ++i) {
        const ColorF& t0 = table[i - 1];
        const ColorF& t1 = table[i];
        const float a = (t1.a + t0.a) / 2.0f;
        sums[i].r = sums[i - 1].r + (t1.r + t0.r) / 2.0f * a;
        sums[i].g = sums[i - 1].g + (t1.g + t0.g) / 2.0f * a;
        sums[i].b = sums[i - 1].b + (t1.b + t0.b) / 2.0f * a;
        sums[i].a = sums[i - 1].a + a;
    }
    // Every entry is written below, so entries kept from an earlier size need no clearing.
    integrated.resize(n * n, kClear);
    // A segment from i to j is the segment from j to i: the upper triangle
    // is computed, the lower one copied from it.
    for (std::size_t i = 0; i < n; ++i) {
        ColorF* row = integrated.data() + i * n;
        const ColorF& own = table[i];
        row[i] = ColorF(Clamp01(own.r * own.a), Clamp01(own.g * own.a), Clamp01(own.b * own.a),
                        Clamp01(1.0f - std::exp(-own.a)));
        const ColorF start = sums[i];
        for (std::size_t j = i + 1; j < n; ++j) {
            const ColorF mean = (sums[j] - start) / float(j - i);
            row[j] = ColorF(Clamp01(mean.r), Clamp01(mean.g), Clamp01(mean.b), Clamp01(1.0f - std::exp(-mean.a)));
        }
    }
    // Tile by tile, so that the column reads stay in the cache.
    constexpr std::size_t tile = 32;
    for (std::size_t ti = 0; ti < n; ti += tile) {
        for (std::size_t tj = 0; tj <= ti; tj += tile) {
            for (std::size_t i = ti; i < std::min(ti + tile, n); ++i)
                for (std::size_t j = tj; j < std::min(tj + tile, i); ++j)
                    integrated[i * n + j] = integrated[j * n + i];
        }
    }
}

void TransferFunction::BuildTables(std::size_t bins, bool preIntegrated) {
    tableWidth_ = preIntegrated ? bins / 2 : bins;
    Rebuild();
    if (preIntegrated)
        PreIntegrate();
}
