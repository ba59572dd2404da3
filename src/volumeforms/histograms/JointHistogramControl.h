#pragma once
// A joint histogram drawn as a grey-level picture: a square matrix of values
// in 0 to 1, stored row by row, becomes a single-channel float texture read
// as grey with full alpha, drawn over the whole control with the first row
// at the bottom and the columns from left to right.
//
// Threads: SetData builds the texture and so runs on the main thread with
// the render context current, as drawing does; the matrix is guarded by the
// control's lock for readers on other threads.
#include <GL/glew.h>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

#include "gui/controls/Control.h"

class JointHistogramControl : public Control {
public:
    JointHistogramControl(String name, int topValue, int leftValue, int widthValue, int heightValue);
    // The texture goes with the control; off the main thread its deletion is
    // handed to the main thread.
    ~JointHistogramControl() override;

    void OnDraw() override;

    // Copies the matrix and rebuilds the texture at once: the old one is
    // deleted, and a new one of side x side made when the values fill such a
    // matrix and the side is one the card can hold (else none, and the
    // control draws its black background only).
    void SetData(const std::vector<float>& values, std::int32_t side);

    std::vector<float> GetValues() const;
    std::int32_t GetSide() const;
    // The texture's GL name, 0 while there is none.
    GLuint GetTexture() const { return texture_; }

private:
    void RebuildTexture();

    mutable std::mutex dataLock_;
    std::vector<float> values_;
    std::int32_t side_ = 0;
    std::atomic<GLuint> texture_{0};
};
