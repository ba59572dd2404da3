// The Controls panel's picture buttons against the built-in resources: every
// picture the panel shows is a drawn symbol, none a stand-in lettered with a
// short text in the 5 x 7 capitals of resources/pictures/MakePictures.py.
// A text picture is found by fitting a line of those capitals to the
// picture's ink; the fit itself is checked on the VR ring's lettered icons.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "gl/textures/PictureDecoding.h"
#include "gl/textures/TextureHandle.h"
#include "gui/widgets/PictureButtons.h"
#include "gui/widgets/ToggleButtons.h"
#include "resources/EmbeddedResources.h"
#include "volumeforms/support/ControlsFixture.h"

namespace {

using Glyph = std::array<const char*, 7>;

// The capitals, digits and the "i" the built-in pictures are lettered with.
const std::map<char, Glyph>& Glyphs() {
    static const std::map<char, Glyph> glyphs = {
        {'A', {" ### ", "#   #", "#   #", "#####", "#   #", "#   #", "#   #"}},
        {'B', {"#### ", "#   #", "#   #", "#### ", "#   #", "#   #", "#### "}},
        {'C', {" ####", "#    ", "#    ", "#    ", "#    ", "#    ", " ####"}},
        {'D', {"#### ", "#   #", "#   #", "#   #", "#   #", "#   #", "#### "}},
        {'E', {"#####", "#    ", "#    ", "#### ", "#    ", "#    ", "#####"}},
        {'F', {"#####", "#    ", "#    ", "#### ", "#    ", "#    ", "#    "}},
        {'G', {" ####", "#    ", "#    ", "#  ##", "#   #", "#   #", " ####"}},
        {'H', {"#   #", "#   #", "#   #", "#####", "#   #", "#   #", "#   #"}},
        {'I', {" ### ", "  #  ", "  #  ", "  #  ", "  #  ", "  #  ", " ### "}},
        {'K', {"#   #", "#  # ", "# #  ", "##   ", "# #  ", "#  # ", "#   #"}},
        {'L', {"#    ", "#    ", "#    ", "#    ", "#    ", "#    ", "#####"}},
        {'M', {"#   #", "## ##", "# # #", "#   #", "#   #", "#   #", "#   #"}},
        {'N', {"#   #", "##  #", "# # #", "#  ##", "#   #", "#   #", "#   #"}},
        {'O', {" ### ", "#   #", "#   #", "#   #", "#   #", "#   #", " ### "}},
        {'P', {"#### ", "#   #", "#   #", "#### ", "#    ", "#    ", "#    "}},
        {'Q', {" ### ", "#   #", "#   #", "#   #", "# # #", "#  # ", " ## #"}},
        {'R', {"#### ", "#   #", "#   #", "#### ", "# #  ", "#  # ", "#   #"}},
        {'S', {" ####", "#    ", "#    ", " ### ", "    #", "    #", "#### "}},
        {'T', {"#####", "  #  ", "  #  ", "  #  ", "  #  ", "  #  ", "  #  "}},
        {'U', {"#   #", "#   #", "#   #", "#   #", "#   #", "#   #", " ### "}},
        {'V', {"#   #", "#   #", "#   #", "#   #", "#   #", " # # ", "  #  "}},
        {'W', {"#   #", "#   #", "#   #", "#   #", "# # #", "## ##", "#   #"}},
        {'X', {"#   #", "#   #", " # # ", "  #  ", " # # ", "#   #", "#   #"}},
        {'Z', {"#####", "    #", "   # ", "  #  ", " #   ", "#    ", "#####"}},
        {'2', {" ### ", "#   #", "    #", "   # ", "  #  ", " #   ", "#####"}},
        {'3', {"#### ", "    #", "    #", " ### ", "    #", "    #", "#### "}},
        {'i', {"  #  ", "     ", " ##  ", "  #  ", "  #  ", "  #  ", " ### "}},
    };
    return glyphs;
}

// How far each pixel is pushed from the picture's ground towards white, 0
// to 1: the ground is its most frequent opaque colour, a transparent pixel
// is no ink.
struct Ink {
    int width = 0, height = 0;
    std::vector<float> amount;
    float At(int x, int y) const { return amount[std::size_t(y * width + x)]; }
};

Ink InkOf(const DecodedPicture& picture) {
    Ink ink{picture.width, picture.height, std::vector<float>(std::size_t(picture.width * picture.height), 0.0f)};
    const unsigned char* p = picture.pixels.get();
    std::map<std::array<int, 3>, int> counts;
    for (int i = 0; i < picture.width * picture.height; ++i)
        if (p[4 * i + 3] > 200) ++counts[{p[4 * i], p[4 * i + 1], p[4 * i + 2]}];
    if (counts.empty()) return ink;
    const auto ground = std::max_element(counts.begin(), counts.end(), [](const auto& a, const auto& b) {
                            return a.second < b.second;
                        })->first;
    float reach = 0;
    for (int c = 0; c < 3; ++c) reach += float((255 - ground[c]) * (255 - ground[c]));
    if (reach <= 0) return ink;
    for (int i = 0; i < picture.width * picture.height; ++i) {
        if (p[4 * i + 3] < 128) continue;
        float along = 0;
        for (int c = 0; c < 3; ++c) along += float((p[4 * i + c] - ground[c]) * (255 - ground[c]));
        ink.amount[std::size_t(i)] = std::clamp(along / reach, 0.0f, 1.0f);
    }
    return ink;
}

// A glyph's coverage of each pixel when its top-left corner is at (x0, y0)
// and each of its cells is scale pixels wide, added into canvas.
void Letter(const Glyph& glyph, double x0, double y0, int scale, Ink& canvas) {
    for (int row = 0; row < 7; ++row)
        for (int column = 0; column < 5; ++column) {
            if (glyph[std::size_t(row)][column] != '#') continue;
            const double cx = x0 + column * scale, cy = y0 + row * scale;
            for (int py = int(std::floor(cy)); py < int(std::ceil(cy + scale)); ++py)
                for (int px = int(std::floor(cx)); px < int(std::ceil(cx + scale)); ++px) {
                    if (px < 0 || py < 0 || px >= canvas.width || py >= canvas.height) continue;
                    const double w = std::min(px + 1.0, cx + scale) - std::max(double(px), cx);
                    const double h = std::min(py + 1.0, cy + scale) - std::max(double(py), cy);
                    if (w > 0 && h > 0) canvas.amount[std::size_t(py * canvas.width + px)] += float(w * h);
                }
        }
}

double Difference(const Ink& a, const Ink& b) {
    double sum = 0;
    for (std::size_t i = 0; i < a.amount.size(); ++i) sum += std::abs(a.amount[i] - std::min(b.amount[i], 1.0f));
    return sum;
}

// The text the picture's ink reads as a line of the capitals, or empty when
// no line of them accounts for the ink: the best-fitting line, letter by
// letter, must leave less than a fifth of the ink unexplained.
std::string TextOf(const DecodedPicture& picture) {
    const Ink ink = InkOf(picture);
    double total = 0;
    int left = ink.width, top = ink.height;
    for (int y = 0; y < ink.height; ++y)
        for (int x = 0; x < ink.width; ++x)
            if (ink.At(x, y) > 0.2f) {
                total += ink.At(x, y);
                left = std::min(left, x);
                top = std::min(top, y);
            }
    if (total < 8) return {};
    std::string best;
    double bestError = 0.2 * total;
    for (int scale = 1; scale <= 3; ++scale)
        for (int count = 1; count <= 6; ++count)
            // The first inked pixel may be partly covered (a glyph on a
            // half pixel) or the first glyph's first column empty.
            for (int shiftX = -1; shiftX <= 2 * scale + 1; ++shiftX)
                for (int shiftY = -1; shiftY <= 2 * scale + 1; ++shiftY) {
                    const double x0 = left - shiftX * 0.5, y0 = top - shiftY * 0.5;
                    if (x0 + (6 * count - 1) * scale > ink.width + 0.5 || y0 + 7 * scale > ink.height + 0.5) continue;
                    Ink line{ink.width, ink.height, std::vector<float>(ink.amount.size(), 0.0f)};
                    std::string text;
                    for (int slot = 0; slot < count; ++slot) {
                        // Letters never share a pixel: each is chosen alone.
                        char chosen = 0;
                        double chosenError = 0;
                        for (const auto& [letter, glyph] : Glyphs()) {
                            Ink trial = line;
                            Letter(glyph, x0 + 6 * slot * scale, y0, scale, trial);
                            const double error = Difference(ink, trial);
                            if (!chosen || error < chosenError) chosen = letter, chosenError = error;
                        }
                        Letter(Glyphs().at(chosen), x0 + 6 * slot * scale, y0, scale, line);
                        text += chosen;
                    }
                    const double error = Difference(ink, line);
                    if (error < bestError) bestError = error, best = text;
                }
    return best;
}

DecodedPicture BuiltInPicture(int number) {
    const resources::EmbeddedResource* resource =
        resources::FindResource(resources::BuiltInResources(), number, "PNG");
    if (!resource) return {};
    return DecodePictureBytes(resource->bytes, PictureSizeLimit());
}

// Every picture button below the control, with the numbers of the pictures
// it shows in either state.
void CollectPictures(const Control::ControlPtr& control, std::vector<std::pair<std::string, String>>& found) {
    if (const auto toggle = std::dynamic_pointer_cast<PictureToggleButton>(control)) {
        found.emplace_back(toggle->name.c_str(), toggle->off->GetName());
        found.emplace_back(toggle->name.c_str(), toggle->on->GetName());
    } else if (const auto button = std::dynamic_pointer_cast<PictureButton>(control)) {
        found.emplace_back(button->name.c_str(), button->normal->GetName());
        found.emplace_back(button->name.c_str(), button->pressed->GetName());
    }
    for (const Control::ControlPtr& child : control->CopyChildren()) CollectPictures(child, found);
}

// A 32 x 32 tile lettered as the panel's stand-ins were: white capitals,
// one pixel a cell, on a half pixel, centred.
DecodedPicture LetteredTile(const std::string& text) {
    Ink white{32, 32, std::vector<float>(32 * 32, 0.0f)};
    const double x0 = (32 - (6.0 * double(text.size()) - 1)) / 2, y0 = (32 - 7) / 2.0;
    for (std::size_t i = 0; i < text.size(); ++i) Letter(Glyphs().at(text[i]), x0 + 6.0 * double(i), y0, 1, white);
    DecodedPicture picture;
    picture.width = picture.height = 32;
    picture.pixels.reset(static_cast<unsigned char*>(std::malloc(32 * 32 * 4)));
    const int ground[3] = {60, 85, 130};
    for (int i = 0; i < 32 * 32; ++i)
        for (int c = 0; c < 4; ++c) {
            const float a = std::min(white.amount[std::size_t(i)], 1.0f);
            picture.pixels.get()[4 * i + c] =
                c == 3 ? 255 : static_cast<unsigned char>(std::lround(ground[c] + (255 - ground[c]) * a));
        }
    return picture;
}

class ControlsPanelPictures : public controlstest::ControlsFixture {};

TEST_F(ControlsPanelPictures, TheFitReadsSmallCapitalsOnAHalfPixel) {
    for (const char* text : {"SCR", "QUV", "DRW", "DRL", "PRX", "DEF", "SMG", "PRN"})
        EXPECT_EQ(TextOf(LetteredTile(text)), text);
}

TEST_F(ControlsPanelPictures, TheFitReadsTheLetteredVRIconsAndNotTheToolBarsSymbols) {
    const std::vector<std::pair<int, std::string>> lettered = {
        {352, "WORK"}, {356, "FLOW"}, {360, "TREE"}, {361, "VIS"}, {362, "CLIP"}, {370, "QUV"}, {369, "2D"}};
    for (const auto& [number, text] : lettered) {
        const DecodedPicture picture = BuiltInPicture(number);
        ASSERT_TRUE(picture) << number;
        EXPECT_EQ(TextOf(picture), text) << number;
    }
    for (int number : {225, 230, 245, 255, 260, 265, 276, 277, 284, 291, 141, 162, 169, 194, 353, 357}) {
        const DecodedPicture picture = BuiltInPicture(number);
        ASSERT_TRUE(picture) << number;
        EXPECT_EQ(TextOf(picture), "") << number << " is a drawn symbol";
    }
}

TEST_F(ControlsPanelPictures, EveryPictureThePanelShowsIsASymbolNotAText) {
    std::vector<std::pair<std::string, String>> pictures;
    CollectPictures(form, pictures);
    // The eleven toggles, each with its picture for both states.
    ASSERT_GE(pictures.size(), 22u);
    for (const auto& [button, name] : pictures) {
        ASSERT_NE(name, String("Null")) << button << " shows a loaded built-in picture";
        const DecodedPicture picture = BuiltInPicture(std::stoi(name.c_str()));
        ASSERT_TRUE(picture) << button << " " << name;
        EXPECT_EQ(TextOf(picture), "") << button << " shows a lettered stand-in, picture " << name;
    }
}

}  // namespace
