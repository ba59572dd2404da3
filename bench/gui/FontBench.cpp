// Text drawing and font loading against the work they cannot avoid.
// Drawing: 1k, 10k and 50k glyphs a frame in lines of 100 through
// Font::DrawText (one call per line) and Font::DrawLines (one call per block
// of lines) against one glDrawArrays of the same quads, already placed,
// with the same program and atlas. At this one texel a pixel the runs draw
// the quads cut to the glyphs' ink (GlyphTrim.h), and so does the baseline. Loading: Font::Load at
// the GUI and VR sizes against FreeType rendering the same glyphs alone.
// Run under a virtual X server: the benchmarks need a window's context.
#include <benchmark/benchmark.h>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_GLYPH_H

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "gl/shaders/glShader.h"
#include "gui/fonts/Font.h"
#include "gui/fonts/TextProgram.h"
#include "platform/fonts/Fonts.h"
#include "support/BaselineRatio.h"
#include "support/BenchWindow.h"

namespace {

constexpr int kSide = 512;
constexpr int kLineLength = 100;
constexpr const char* kFace = "Liberation Sans";

void NeedWindow() {
    static bool ready = false;
    if (ready) return;
    ready = true;
    NeedBenchWindow("Velkora font benchmark", kSide, kSide);
    glViewport(0, 0, kSide, kSide);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, kSide, kSide, 0, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
}

Font& DrawingFont() {
    NeedWindow();
    static Font* const font = [] {
        auto* made = new Font();
        if (!made->Load(kFace, 14, 8, 2)) std::exit(1);
        return made;
    }();
    return *font;
}

const std::string& Line() {
    static const std::string line = [] {
        std::string text;
        for (int i = 0; i < kLineLength; ++i) text += char('!' + (i * 7) % 90);
        return text;
    }();
    return line;
}

// Lines one line height apart in blocks that fit the window, as a text box
// or a list draws them.
constexpr int kBlockLines = 25;

double LineY(const Font& font, int line) { return double(line % kBlockLines * font.GetLineHeight()); }

// The frame's quads placed as DrawText places them: the cut quads it draws
// at one texel a pixel, pen from the advances, the baseline line height -
// size / 3 below each line's top.
std::vector<float> PlacedQuads(const Font& font, int glyphs) {
    std::vector<float> vertices;
    vertices.reserve(std::size_t(glyphs) * 16);
    const double down = font.GetLineHeight() - font.GetSize() / 3;
    for (int line = 0; line * kLineLength < glyphs; ++line) {
        double pen = 0;
        for (const char byte : Line()) {
            const GlyphQuad& quad = font.GetCutQuad(std::uint8_t(byte));
            for (const auto& vertex : quad.vertices) {
                vertices.push_back(float(pen + vertex[0]));
                vertices.push_back(float(LineY(font, line) + down + vertex[1]));
                vertices.push_back(vertex[2]);
                vertices.push_back(vertex[3]);
            }
            pen += font.GetAdvance(std::uint8_t(byte));
        }
    }
    return vertices;
}

void BM_Glyphs_OneDrawArrays(benchmark::State& state) {
    Font& font = DrawingFont();
    const int glyphs = int(state.range(0));
    const std::vector<float> vertices = PlacedQuads(font, glyphs);
    GLuint array = 0, buffer = 0;
    glGenVertexArrays(1, &array);
    glGenBuffers(1, &buffer);
    glBindVertexArray(array);
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices.size() * sizeof(float)), vertices.data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, 0, nullptr);
    const GLuint program = TextProgram().GetProgram();
    ThroughputTimer timer(state);
    for (auto _ : state) {
        glClear(GL_COLOR_BUFFER_BIT);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, font.GetAtlasTexture());
        glUseProgram(program);
        glUniform4f(textprogram::kColorLocation, 1, 1, 1, 1);
        glBindVertexArray(array);
        glDrawArrays(GL_QUADS, 0, GLsizei(vertices.size() / 4));
        glBindVertexArray(0);
        glUseProgram(0);
        glFinish();
    }
    RecordBaseline("glyphs", glyphs, timer.Finish(glyphs));
    glDeleteBuffers(1, &buffer);
    glDeleteVertexArrays(1, &array);
}

void BM_Glyphs_FontDrawText(benchmark::State& state) {
    Font& font = DrawingFont();
    const int glyphs = int(state.range(0));
    const Color white(255, 255, 255);
    ThroughputTimer timer(state);
    for (auto _ : state) {
        glClear(GL_COLOR_BUFFER_BIT);
        for (int line = 0; line * kLineLength < glyphs; ++line) font.DrawText(white, 0, LineY(font, line), Line());
        glFinish();
    }
    ReportAgainstBaseline(state, "glyphs", glyphs, timer.Finish(glyphs));
}

// The same glyphs drawn a block of lines per Font::DrawLines call.
void BM_Glyphs_FontDrawLines(benchmark::State& state) {
    Font& font = DrawingFont();
    const int glyphs = int(state.range(0));
    const Color white(255, 255, 255);
    const int lineCount = (glyphs + kLineLength - 1) / kLineLength;
    std::vector<Font::Lines> blocks;
    for (int first = 0; first < lineCount; first += kBlockLines)
        blocks.emplace_back(std::size_t(std::min(kBlockLines, lineCount - first)), Line());
    ThroughputTimer timer(state);
    for (auto _ : state) {
        glClear(GL_COLOR_BUFFER_BIT);
        for (const Font::Lines& block : blocks) font.DrawLines(white, 0, 0, block);
        glFinish();
    }
    ReportAgainstBaseline(state, "glyphs", glyphs, timer.Finish(glyphs));
}

// Bytes with glyphs: printable ASCII and Latin-1.
bool HasGlyph(int c) { return (c >= 32 && c <= 126) || c >= 128; }

void BM_Load_FreeTypeAlone(benchmark::State& state) {
    NeedWindow();
    String name, file;
    if (!platform::FindInstalledFontOrStandIn(kFace, name, file)) state.SkipWithError("no face");
    const int size = int(state.range(0));
    ThroughputTimer timer(state);
    for (auto _ : state) {
        FT_Library library = nullptr;
        FT_Face face = nullptr;
        FT_Init_FreeType(&library);
        FT_New_Face(library, file.c_str(), 0, &face);
        FT_Set_Pixel_Sizes(face, 0, FT_UInt(size));
        for (int c = 0; c < 256; ++c) {
            if (!HasGlyph(c)) continue;
            FT_Load_Glyph(face, FT_Get_Char_Index(face, FT_ULong(c)), FT_LOAD_DEFAULT);
            FT_Glyph glyph = nullptr;
            FT_Get_Glyph(face->glyph, &glyph);
            FT_Glyph_To_Bitmap(&glyph, FT_RENDER_MODE_NORMAL, nullptr, 1);
            benchmark::DoNotOptimize(reinterpret_cast<FT_BitmapGlyph>(glyph)->bitmap.buffer);
            FT_Done_Glyph(glyph);
        }
        FT_Done_Face(face);
        FT_Done_FreeType(library);
    }
    RecordBaseline("load", size, timer.Finish(1));
}

void BM_Load_Font(benchmark::State& state) {
    NeedWindow();
    const int size = int(state.range(0));
    ThroughputTimer timer(state);
    for (auto _ : state) {
        Font font;
        if (!font.Load(kFace, size, 8, 2)) state.SkipWithError("load failed");
        glFinish();
    }
    ReportAgainstBaseline(state, "load", size, timer.Finish(1));
}

}  // namespace

BENCHMARK(BM_Glyphs_OneDrawArrays)->Arg(1000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Glyphs_FontDrawText)->Arg(1000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Glyphs_FontDrawLines)->Arg(1000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Load_FreeTypeAlone)->Arg(12)->Arg(14)->Arg(32)->Arg(64)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Load_Font)->Arg(12)->Arg(14)->Arg(32)->Arg(64)->Unit(benchmark::kMillisecond);
