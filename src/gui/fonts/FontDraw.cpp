// Drawing: a run's glyph quads, moved along the pen by the advances, are
// drawn with one draw; the caret is its glyph's quad from the font's static
// vertex buffer. Nothing is allocated. At the GUI's scales the runs' quads
// are cut to where they can light a pixel (GlyphTrim.h): shading the
// discarded margins cost more than the glyphs.
//
// The atlas and the text program are bound once for a whole drawing call
// (all lines of DrawLines, all parts of a selection), not per piece: a
// software rasteriser stores its whole fragment state (tens of KiB) at every
// texture or program change, which at a few hundred texts a frame cost more
// than the glyphs.
#include <algorithm>
#include <array>
#include <cmath>

#include "gl/shaders/CurrentProgram.h"
#include "gl/shaders/glShader.h"
#include "gl/textures/TextureHandle.h"
#include "gl/window/GLState.h"
#include "gui/fonts/CaretBlink.h"
#include "gui/fonts/Font.h"
#include "gui/fonts/GlyphTrim.h"
#include "gui/fonts/TabStops.h"
#include "gui/fonts/TextProgram.h"

namespace {

constexpr std::uint8_t kCaretGlyph = '|';

void SetTextColor(float r, float g, float b, float a) { glUniform4f(textprogram::kColorLocation, r, g, b, a); }

void DrawGlyph(std::uint8_t byte) { glDrawArrays(GL_QUADS, GLint(byte) * 4, 4); }

// The most glyph quad units (atlas texels) one step of a window pixel
// crosses, along x and y together, under the current matrices and viewport;
// infinite under a perspective projection, where it changes over the text.
double TexelsPerPixelStep() {
    std::array<GLdouble, 16> model{}, projection{};
    std::array<GLint, 4> viewport{};
    glGetDoublev(GL_MODELVIEW_MATRIX, model.data());
    glGetDoublev(GL_PROJECTION_MATRIX, projection.data());
    glGetIntegerv(GL_VIEWPORT, viewport.data());
    // Row `row`, column `column` of projection x model (column-major).
    const auto product = [&](int row, int column) {
        double sum = 0;
        for (int k = 0; k < 4; ++k) sum += projection[std::size_t(k * 4 + row)] * model[std::size_t(column * 4 + k)];
        return sum;
    };
    constexpr double kInfinite = 1e300;
    const double w = product(3, 3);
    if (product(3, 0) != 0 || product(3, 1) != 0 || w == 0) return kInfinite;
    // Window pixels per unit: (px, py) = J (x, y).
    const double halfWidth = viewport[2] / 2.0, halfHeight = viewport[3] / 2.0;
    const double jxx = product(0, 0) / w * halfWidth, jxy = product(0, 1) / w * halfWidth;
    const double jyx = product(1, 0) / w * halfHeight, jyy = product(1, 1) / w * halfHeight;
    const double det = jxx * jyy - jxy * jyx;
    if (det == 0) return kInfinite;
    // Units per pixel step: the columns of J's inverse.
    const double ux = jyy / det, vx = -jyx / det, uy = -jxy / det, vy = jxx / det;
    return std::max(std::abs(ux) + std::abs(uy), std::abs(vx) + std::abs(vy));
}

Font::Text Part(Font::Text text, std::int32_t from, std::int32_t to) {
    return text.substr(std::size_t(from), std::size_t(to - from));
}

}  // namespace

std::int32_t Font::DrawRun(Color color, double x, double y, Text run, std::int32_t caret) {
    if (vertexArray_ == 0) return GetRawWidth(run);
    // The pen starts on the baseline of the line that begins at y.
    const double baseline = y + lineHeight_ - size_ / 3;
    if (CaretVisible && caret >= 0) {
        const std::int32_t at = std::min(caret, std::int32_t(run.size()));
        GL::MatrixGuard matrix;
        glTranslated(x + GetPrefixWidth(run, at) - 1, baseline, 0);
        glLineWidth(1.25f);
        SetTextColor(1, 1, 1, 1);
        glBindVertexArray(vertexArray_);
        DrawGlyph(kCaretGlyph);
    }
    if (!run.empty()) {
        const auto rgba = color.ToFloat4();
        SetTextColor(rgba[0], rgba[1], rgba[2], rgba[3]);
        glBindVertexArray(runArray_);
        glBindBuffer(GL_ARRAY_BUFFER, runBuffer_);
        std::int32_t pen = 0;
        const std::array<GlyphQuad, 256>& runQuads = runsCut_ ? cutQuads_ : quads_;
        std::array<GlyphQuad, kRunChunk> placed;
        for (std::size_t first = 0; first < run.size(); first += kRunChunk) {
            const std::size_t count = std::min(kRunChunk, run.size() - first);
            // The quads are placed where they go, so the matrix (and with it
            // the program's state) stays the same from run to run.
            for (std::size_t i = 0; i < count; ++i) {
                const std::uint8_t byte = std::uint8_t(run[first + i]);
                GlyphQuad quad = runQuads[byte];
                for (auto& vertex : quad.vertices) {
                    vertex[0] = float(x + pen + vertex[0]);
                    vertex[1] = float(baseline + vertex[1]);
                }
                placed[i] = quad;
                pen += advances_[byte];
            }
            // Runs go one after the other through a buffer made once; a
            // full buffer starts again at its front. Writing with
            // glBufferSubData leaves a region still being drawn to the
            // driver, and keeps the storage: renewing it per pass cost a
            // fresh allocation, page faults included, every few thousand
            // glyphs.
            if (runFill_ + count > kRunBufferQuads) runFill_ = 0;
            glBufferSubData(GL_ARRAY_BUFFER, GLintptr(runFill_ * sizeof(GlyphQuad)),
                            GLsizeiptr(count * sizeof(GlyphQuad)), placed.data());
            glDrawArrays(GL_QUADS, GLint(runFill_ * 4), GLsizei(count * 4));
            runFill_ += count;
        }
        glBindBuffer(GL_ARRAY_BUFFER, 0);
    }
    return GetRawWidth(run);
}

// The atlas on texture unit 0, the text program and the run vertex array,
// bound by the outermost drawing call of a font and unbound (vertex array,
// program 0, texture unit 0) when it ends; nested calls find them bound.
class Font::TextState {
public:
    explicit TextState(Font& font) : font_(font), active_(font.vertexArray_ != 0 && font.measured_) {
        if (!active_ || font_.textStateDepth_++ > 0) return;
        // Moves between lines and runs keep the scale.
        font_.runsCut_ = TexelsPerPixelStep() <= kTrimmedTexelsPerPixel;
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, font_.GetAtlasTexture());
        CurrentProgramId = TextProgram().GetProgram();
        glUseProgram(CurrentProgramId);
        glBindVertexArray(font_.runArray_);
    }
    ~TextState() {
        if (!active_ || --font_.textStateDepth_ > 0) return;
        font_.runsCut_ = false;
        glBindVertexArray(0);
        glUseProgram(0);
        glBindTexture(GL_TEXTURE_2D, 0);
    }
    TextState(const TextState&) = delete;
    TextState& operator=(const TextState&) = delete;

private:
    Font& font_;
    const bool active_;
};

std::int32_t Font::DrawTextPart(Color color, double x, double y, Text text, std::int32_t caret) {
    if (vertexArray_ == 0 || !measured_) return GetTextWidth(text);
    const TextState state(*this);
    return LayOutTabStops(
        text, tabWidth_, minTabGap_, [this](Text run) { return GetRawWidth(run); },
        [&](Text run, std::int32_t start, std::int32_t pen, bool last) {
            // A run ending at a tab holds the caret up to the tab's index;
            // the last run also past its end, where it is drawn at the end.
            std::int32_t runCaret = caret - start;
            if (!last && (caret < start || caret > start + std::int32_t(run.size()))) runCaret = -1;
            DrawRun(color, x + pen, y, run, runCaret);
        });
}

std::int32_t Font::DrawText(Color color, double x, double y, Text text) {
    return DrawTextPart(color, x, y, text, -1);
}

std::int32_t Font::DrawTextWithCaret(Color color, double x, double y, Text text, std::int32_t caret,
                                     bool showCaret) {
    if (text.empty()) return 0;
    return DrawTextPart(color, x, y, text, showCaret ? caret : -1);
}

void Font::DrawCaret(double x, double y) {
    if (vertexArray_ == 0 || !measured_) return;
    const TextState state(*this);
    DrawRun(Color(), x, y, Text(), 0);
}

std::int32_t Font::DrawTextCentered(Color color, double x, double y, Text text) {
    return DrawText(color, x - GetTextWidth(text) / 2, y, text);
}

std::int32_t Font::DrawTextBoxed(Color color, double x, double y, Text text, Color boxColor) {
    if (text.empty()) return 0;
    {
        GL::AttribGuard currentColor(GL_CURRENT_BIT);
        const double right = x + GetTextWidth(text) + 2;
        glColor3ub(boxColor.r, boxColor.g, boxColor.b);
        glBegin(GL_TRIANGLE_FAN);
        glVertex2d(x - 2, y);
        glVertex2d(x - 2, y + lineHeight_);
        glVertex2d(right, y + lineHeight_);
        glVertex2d(right, y);
        glEnd();
    }
    return DrawText(color, x, y, text);
}

std::int32_t Font::DrawLinesBoxed(Color color, double x, double y, const Lines& lines) {
    if (lines.empty()) return 0;
    GL::MatrixGuard matrix;
    std::int32_t widest = 0;
    for (const Text line : lines) {
        widest = std::max(widest, DrawTextBoxed(color, x, y, line, Color(0, 0, 0)));
        glTranslated(0, lineHeight_, 0);
    }
    return widest;
}

std::int32_t Font::DrawTextHighlighted(Color color, double x, double y, Text text, Text search,
                                       Color highlightColor) {
    const std::size_t found = search.empty() ? Text::npos : text.find(search);
    if (found == Text::npos) return DrawText(color, x, y, text);
    const TextState state(*this);
    const std::int32_t before = DrawText(color, x, y, text.substr(0, found));
    const std::int32_t match = DrawText(highlightColor, x + before, y, text.substr(found, search.size()));
    const std::int32_t after = DrawText(color, x + before + match, y, text.substr(found + search.size()));
    return before + match + after;
}

std::int32_t Font::DrawLines(Color color, double x, double y, const Lines& lines) {
    return DrawLinesWithCaret(color, x, y, lines, -1, false, 0, 0);
}

std::int32_t Font::DrawLinesWithCaret(Color color, double x, double y, const Lines& lines, std::int32_t caret,
                                      bool showCaret, std::int32_t firstLine, std::int32_t lastLine) {
    if (lines.empty()) return 0;
    const std::int32_t count = std::int32_t(lines.size());
    std::int32_t lineCaret = showCaret ? caret : -1;
    const std::int32_t first = firstLine == 0 ? 0 : std::clamp(firstLine, 0, count - 1);
    const std::int32_t last = lastLine == 0 ? count : std::clamp(lastLine, 0, count);
    const TextState state(*this);
    GL::MatrixGuard matrix;
    std::int32_t widest = 0;
    for (std::int32_t i = 0; i < count; ++i) {
        const Text line = lines[std::size_t(i)];
        const std::int32_t length = std::int32_t(line.size());
        // Lines outside the range still take their place and their
        // characters: the caret counts the lines as if joined.
        if (i >= first && i <= last) {
            const bool here = lineCaret >= 0 && (lineCaret < length || i == count - 1);
            widest = std::max(widest, DrawTextWithCaret(color, x, y, line, here ? lineCaret : -1, true));
        }
        lineCaret -= length;
        glTranslated(0, lineHeight_, 0);
    }
    return widest;
}

std::int32_t Font::DrawTextWithSelection(Color color, double x, double y, Text text, std::int32_t anchor,
                                         std::int32_t caret, Color selectionColor, bool showCaret) {
    const std::int32_t lo = std::min(anchor, caret), hi = std::max(anchor, caret);
    const std::int32_t length = std::int32_t(text.size());
    if (hi - lo <= 0 || lo < 0 || hi > length) return DrawTextWithCaret(color, x, y, text, lo, showCaret);
    const TextState state(*this);
    const std::int32_t before = DrawTextWithCaret(color, x, y, Part(text, 0, lo), -1, false);
    const std::int32_t selected = DrawTextWithCaret(selectionColor, x + before, y, Part(text, lo, hi),
                                                    caret < anchor ? 0 : -1, showCaret);
    const std::int32_t after = DrawTextWithCaret(color, x + before + selected, y, Part(text, hi, length),
                                                 caret >= anchor ? 0 : -1, showCaret);
    return before + selected + after;
}

std::int32_t Font::DrawLinesWithSelection(Color color, double x, double y, const Lines& lines, std::int32_t anchor,
                                          std::int32_t caret, Color selectionColor, bool showCaret,
                                          std::int32_t lastLine) {
    if (lines.empty()) return 0;
    const std::int32_t count = std::int32_t(lines.size());
    const std::int32_t last = lastLine == 0 ? count : std::clamp(lastLine, 0, count);
    const std::int32_t lo = std::min(anchor, caret), hi = std::max(anchor, caret);
    const TextState state(*this);
    GL::MatrixGuard matrix;
    std::int32_t widest = 0, lineStart = 0;
    for (std::int32_t i = 0; i < count && i <= last; ++i) {
        const Text line = lines[std::size_t(i)];
        const std::int32_t length = std::int32_t(line.size());
        const std::int32_t from = std::clamp(lo - lineStart, 0, length);
        const std::int32_t to = std::clamp(hi - lineStart, 0, length);
        std::int32_t width = 0;
        if (to - from <= 0) {
            width = DrawTextWithCaret(color, x, y, line, -1, false);
        } else {
            const bool beginsHere = lo - lineStart >= 0;
            const bool endsHere = hi - lineStart <= length;
            const std::int32_t before = DrawTextWithCaret(color, x, y, Part(line, 0, from), -1, false);
            const std::int32_t selected =
                DrawTextWithCaret(selectionColor, x + before, y, Part(line, from, to),
                                  caret < anchor && beginsHere ? 0 : -1, showCaret);
            const std::int32_t after = DrawTextWithCaret(color, x + before + selected, y, Part(line, to, length),
                                                         caret >= anchor && endsHere ? 0 : -1, showCaret);
            width = before + selected + after;
        }
        widest = std::max(widest, width);
        lineStart += length;
        glTranslated(0, lineHeight_, 0);
    }
    return widest;
}
