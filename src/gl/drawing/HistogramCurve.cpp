#include "gl/drawing/HistogramCurve.h"

#include <GL/glew.h>

#include <algorithm>
#include <cstddef>

#include "gl/drawing/GuiTextureGuard.h"
#include "gl/textures/TextureHandle.h"
#include "gl/window/GLState.h"

namespace {

void MaskForChannel(int channel, int channels) {
    const bool last = channel == channels - 1;
    glColorMask(last || channel == 0, last || channel == 1, last || channel == 2, GL_TRUE);
}

// Restores the full colour mask and unbinds the ramp, also when the bars are
// left early; the texture counter and the attributes have guards of their own,
// released after this one.
class BarsState {
public:
    BarsState() = default;
    ~BarsState() {
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, 0);
    }
    BarsState(const BarsState&) = delete;
    BarsState& operator=(const BarsState&) = delete;
};

}  // namespace

bool HistogramCurve::IsEmpty() const {
    return histogram == nullptr || histogram->empty() || channels <= 0;
}

int HistogramCurve::UsedChannels() const { return std::min(channels, 4); }

void HistogramCurve::Draw() const {
    if (IsEmpty()) return;
    const Histogram& bins = *histogram;
    const float n = float(bins.size());
    glBegin(GL_LINE_STRIP);
    for (int i = 0; i < UsedChannels(); ++i)
        for (std::size_t j = 0; j < bins.size(); ++j) glVertex2f(float(j) / n, bins[j][std::size_t(i)]);
    glEnd();
}

void HistogramCurve::DrawBars(const TextureHandle& ramp) const {
    if (IsEmpty()) return;
    const Histogram& bins = *histogram;
    const float n = float(bins.size());

    // Destroyed in reverse: the mask and binding are restored, the counter
    // released, then the attributes popped.
    GL::AttribGuard attributes(GL_TEXTURE_BIT | GL_COLOR_BUFFER_BIT);
    GuiTextureGuard texturing;
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, ramp.GetId());
    BarsState restore;

    for (int i = 0; i < UsedChannels(); ++i) {
        MaskForChannel(i, UsedChannels());
        glBegin(GL_LINES);
        for (std::size_t j = 0; j < bins.size(); ++j) {
            const float x = float(j) / n;
            glTexCoord2f(x, 0.5f);
            glVertex2f(x, 0.0f);
            glVertex2f(x, bins[j][std::size_t(i)]);
        }
        glEnd();
    }
}
