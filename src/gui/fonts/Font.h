#pragma once
// A signed-distance-field font: one installed face at one pixel size, turned
// into an atlas texture of distance values for the 256 byte values, a table
// of pen advances and one static vertex buffer of glyph quads. Text is 8-bit:
// bytes 32-126 are ASCII, 128-255 Latin-1 code points; every other byte has
// no glyph and no advance except the tab, which is laid out with tab stops.
//
// Loading and drawing issue GL calls and run on the main thread (vertex
// arrays belong to its context). Measuring, splitting, wrapping and hit
// testing read only the advances and the line height, which do not change
// after loading, and may run on the mouse input thread too.
//
// A font whose load failed has 256 zero advances and no texture or vertex
// array: it measures 0 and draws nothing.
#include <GL/glew.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "foundation/text/Color.h"
#include "foundation/text/String.h"

class TextureHandle;

// Four vertices (x, y, s, t) relative to the pen on the baseline, y down.
struct GlyphQuad {
    float vertices[4][4] = {};
};

class Font {
public:
    using Text = std::string_view;
    // Views into the caller's text, which must outlive them.
    using Lines = std::vector<std::string_view>;

    Font();
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    // `name` may list candidate faces separated by "^", tried in order. The
    // tab's advance and the tab width become tabSpaces spaces, the minimum
    // gap before a tab stop minGapSpaces spaces. A failed load names the
    // font "ERROR".
    bool Load(const String& name, std::int32_t size, std::int32_t tabSpaces, std::int32_t minGapSpaces);
    bool BuildAtlas(const String& name, std::int32_t size);
    void ReleaseBuffers();

    // Measuring (no GL calls).
    std::int32_t GetLineHeight() const { return lineHeight_; }
    std::int32_t GetRawWidth(Text text) const;
    std::int32_t GetPrefixWidth(Text text, std::int32_t count) const;
    std::int32_t GetTextWidth(Text text) const;
    std::int32_t GetMaxLineWidth(const Lines& lines) const;
    std::int32_t GetLinesHeight(const Lines& lines) const;
    std::int32_t GetIndexAtX(double x, Text text) const;
    std::int32_t GetIndexAtPoint(double x, double y, const Lines& lines) const;
    String TruncateText(Text text, std::int32_t maxWidth) const;
    Lines SplitLines(Text text) const;
    Lines WrapText(Text text, std::int32_t width) const;

    // Drawing in the current modelview space (GUI units, y down); each
    // returns the drawn width. A caret index < 0 draws no caret.
    std::int32_t DrawText(Color color, double x, double y, Text text);
    std::int32_t DrawTextCentered(Color color, double x, double y, Text text);
    std::int32_t DrawTextBoxed(Color color, double x, double y, Text text, Color boxColor);
    std::int32_t DrawTextHighlighted(Color color, double x, double y, Text text, Text search, Color highlightColor);
    std::int32_t DrawTextWithCaret(Color color, double x, double y, Text text, std::int32_t caret, bool showCaret);
    std::int32_t DrawTextWithSelection(Color color, double x, double y, Text text, std::int32_t anchor,
                                       std::int32_t caret, Color selectionColor, bool showCaret);
    std::int32_t DrawLines(Color color, double x, double y, const Lines& lines);
    std::int32_t DrawLinesBoxed(Color color, double x, double y, const Lines& lines);
    std::int32_t DrawLinesWithCaret(Color color, double x, double y, const Lines& lines, std::int32_t caret,
                                    bool showCaret, std::int32_t firstLine, std::int32_t lastLine);
    std::int32_t DrawLinesWithSelection(Color color, double x, double y, const Lines& lines, std::int32_t anchor,
                                        std::int32_t caret, Color selectionColor, bool showCaret,
                                        std::int32_t lastLine);
    // The caret alone at x on the line that begins at y, as the drawings
    // above draw it (white, only while CaretVisible): for a text box's caret
    // on an empty line, where DrawTextWithCaret draws nothing.
    void DrawCaret(double x, double y);
    // One tab-free run with the text program, atlas and vertex array bound.
    std::int32_t DrawRun(Color color, double x, double y, Text run, std::int32_t caret);

    const String& GetName() const { return name_; }
    std::int32_t GetSize() const { return size_; }
    std::int32_t GetTabWidth() const { return tabWidth_; }
    std::int32_t GetMinTabGap() const { return minTabGap_; }
    std::int32_t GetAdvance(std::uint8_t byte) const { return advances_[byte]; }
    const GlyphQuad& GetQuad(std::uint8_t byte) const { return quads_[byte]; }
    // The quad a run draws for the byte while a pixel spans few enough
    // texels for the cut quads (GlyphTrim.h): the GUI at 100% and larger.
    const GlyphQuad& GetCutQuad(std::uint8_t byte) const { return cutQuads_[byte]; }
    GLuint GetVertexArray() const { return vertexArray_; }
    // The atlas texture's GL name, 0 without one.
    GLuint GetAtlasTexture() const;
    // The atlas's side in texels, 0 without one.
    std::int32_t GetAtlasSide() const { return atlasSide_; }

private:
    class TextState;

    // DrawText and DrawTextWithCaret: the runs between tabs at their stops,
    // with the atlas, the text program and the vertex array bound.
    std::int32_t DrawTextPart(Color color, double x, double y, Text text, std::int32_t caret);

    std::array<std::int32_t, 256> advances_{};
    bool measured_ = false;           // some load got as far as measuring glyphs
    bool measuredThisBuild_ = false;  // the last build did
    std::int32_t tabWidth_ = 50;
    std::int32_t minTabGap_ = 25;
    GLuint vertexArray_ = 0;
    GLuint vertexBuffer_ = 0;
    // A run's glyphs go to the card placed along the pen and are drawn at
    // once: a draw and a translation per byte cost far more than the
    // rasterising. Runs are written one after the other into a buffer made
    // once, which starts again at its front when full.
    static constexpr std::size_t kRunBufferQuads = 4096;
    static constexpr std::size_t kRunChunk = 256;  // glyphs per draw
    GLuint runArray_ = 0;
    GLuint runBuffer_ = 0;
    std::size_t runFill_ = 0;  // quads written since the buffer's front
    int textStateDepth_ = 0;   // drawing calls in progress that bound the text state
    std::array<GlyphQuad, 256> quads_{};
    // The quads cut to where they can light a pixel (GlyphTrim.h), drawn in
    // runs while the outermost drawing call found a pixel to span few
    // enough texels; the whole quads otherwise.
    std::array<GlyphQuad, 256> cutQuads_{};
    bool runsCut_ = false;
    std::int32_t size_ = 0;
    std::int32_t lineHeight_ = 0;
    std::int32_t atlasSide_ = 0;
    std::unique_ptr<TextureHandle> atlas_;
    String name_;
};
