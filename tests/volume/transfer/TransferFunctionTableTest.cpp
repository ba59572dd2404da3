// The table computations behind Rebuild, BuildWindowRamp and the
// pre-integration, on the CPU.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "volume/transfer/TransferFunction.h"

namespace {

// Feeds small inputs to the static functions FillPresetTable, FillWindowRamp and IntegrateTable
// and compares the results with colours worked out by hand. PresetTable and Ramp allocate a clear
// table first, because the fill functions work in the table they are handed, while IntegrateTable
// sizes its own output. ExpectColor then checks entries channel by channel, and AllFinite covers
// inputs for which only the absence of NaN and infinity matters. No GL context is needed.
const ColorF kClear(0, 0, 0, 0);

// Uses EXPECT rather than ASSERT, so a wrong entry reports all four channels; where names the
// entry, which a failure inside a loop would not show otherwise.
void ExpectColor(const ColorF& actual, const ColorF& expected, float tolerance, const std::string& where) {
    EXPECT_NEAR(actual.r, expected.r, tolerance) << where;
    EXPECT_NEAR(actual.g, expected.g, tolerance) << where;
    EXPECT_NEAR(actual.b, expected.b, tolerance) << where;
    EXPECT_NEAR(actual.a, expected.a, tolerance) << where;
}

bool AllFinite(const std::vector<ColorF>& table) {
    for (const ColorF& c : table)
        if (!std::isfinite(c.r) || !std::isfinite(c.g) || !std::isfinite(c.b) || !std::isfinite(c.a))
            return false;
    return true;
}

std::vector<ColorF> PresetTable(std::size_t width, const std::vector<TransferFunctionPreset>& presets) {
    std::vector<ColorF> table(width, kClear);
    TransferFunction::FillPresetTable(presets, table);
    return table;
}

std::vector<ColorF> Ramp(std::size_t width, ColorF color, float minimum, float maximum) {
    std::vector<ColorF> table(width, kClear);
    TransferFunction::FillWindowRamp(color, minimum, maximum, table);
    return table;
}

}  // namespace

TEST(TransferFunctionTable, PresetPairRampsBetweenItsEntries) {
    const auto table = PresetTable(100, {{0.25f, 0.0f, Color(0, 0, 0)}, {0.75f, 1.0f, Color(255, 255, 255)}});
    for (int i = 0; i < 100; ++i) {
        // Locations 0.25 and 0.75 of 100 entries are entries 25 and 75, 50 steps apart, so each
        // step adds 1/50 = 0.02. Entry 50 is 0.5 and entry 75 is exactly 1; entry 76 is beyond the
        // last preset and stays clear.
        const float v = (i < 25 || i > 75) ? 0.0f : 0.02f * float(i - 25);
        ExpectColor(table[i], ColorF(v, v, v, v), 1e-5f, "entry " + std::to_string(i));
    }
}

TEST(TransferFunctionTable, PresetColoursTakeThePresetAlpha) {
    // Colour alpha bytes are ignored; each preset's alpha is the table's opacity.
    const auto table = PresetTable(
        5, {{0.0f, 0.5f, Color(255, 0, 0, 10)}, {0.5f, 0.25f, Color(0, 255, 0, 20)}, {1.0f, 1.0f, Color(0, 0, 255, 30)}});
    ExpectColor(table[0], ColorF(1, 0, 0, 0.5f), 1e-6f, "0");
    // Entry 1 is halfway between entries 0 and 2, so the alpha is (0.5 + 0.25) / 2 = 0.375.
    ExpectColor(table[1], ColorF(0.5f, 0.5f, 0, 0.375f), 1e-6f, "1");
    // 0.5 of 5 is entry 2, where the second pair starts over the first's end.
    ExpectColor(table[2], ColorF(0, 1, 0, 0.25f), 1e-6f, "2");
    ExpectColor(table[3], ColorF(0, 0.5f, 0.5f, 0.625f), 1e-6f, "3");
    // 1.0 lands past the end and is clamped to the last entry.
    ExpectColor(table[4], ColorF(0, 0, 1, 1), 1e-6f, "4");
}

// Converting NaN or an out-of-range float to an integer is undefined in C++, so a location has to
// be brought into range before it becomes an index. The 3e38 case is finite but overflows to
// infinity once multiplied by 16. The "same entry" case puts both presets on entry 8, where
// interpolating over a span of zero would divide by zero.
TEST(TransferFunctionTable, UnusableLocationsAreClampedBeforeIndexing) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* name;
        std::vector<TransferFunctionPreset> presets;
    };
    const Case cases[] = {
        {"NaN first", {{nan, 1.0f, Color(255, 0, 0)}, {0.5f, 1.0f, Color(0, 255, 0)}}},
        {"NaN last", {{0.5f, 1.0f, Color(255, 0, 0)}, {nan, 1.0f, Color(0, 255, 0)}}},
        {"infinite", {{-inf, 1.0f, Color(255, 0, 0)}, {inf, 1.0f, Color(0, 255, 0)}}},
        {"huge", {{-3e38f, 1.0f, Color(255, 0, 0)}, {3e38f, 1.0f, Color(0, 255, 0)}}},
        {"same entry", {{0.5f, 1.0f, Color(255, 0, 0)}, {0.5f, 0.0f, Color(0, 255, 0)}}},
    };
    for (const Case& c : cases) {
        const auto table = PresetTable(16, c.presets);
        EXPECT_TRUE(AllFinite(table)) << c.name;
    }
    // Index 2 is the "infinite" case, so the order of the array matters. Its ends must land on
    // entries 0 and 15, giving pure red first and pure green last.
    const auto spread = PresetTable(16, cases[2].presets);
    ExpectColor(spread.front(), ColorF(1, 0, 0, 1), 1e-6f, "infinite low end");
    ExpectColor(spread.back(), ColorF(0, 1, 0, 1), 1e-6f, "infinite high end");
}

// The window edges fall on 0.25 * 8 = 2 and 0.75 * 8 = 6, so entry 3 is a quarter of the way up.
// Entry 2 is black yet opaque, unlike the clear entries below the window, and entries from 6 on
// keep the full colour.
TEST(TransferFunctionTable, WindowRampOfEightEntries) {
    const auto table = Ramp(8, ColorF(1, 1, 1, 1), 0.25f, 0.75f);
    const ColorF expected[8] = {kClear,
                                kClear,
                                ColorF(0, 0, 0, 1),
                                ColorF(0.25f, 0.25f, 0.25f, 1),
                                ColorF(0.5f, 0.5f, 0.5f, 1),
                                ColorF(0.75f, 0.75f, 0.75f, 1),
                                ColorF(1, 1, 1, 1),
                                ColorF(1, 1, 1, 1)};
    for (int i = 0; i < 8; ++i)
        ExpectColor(table[i], expected[i], 1e-6f, "entry " + std::to_string(i));
}

TEST(TransferFunctionTable, WindowRampKeepsTheColourAlphaAndScalesItsRgb) {
    const auto table = Ramp(4, ColorF(0.5f, 1.0f, 0.0f, 0.25f), 0.0f, 1.0f);
    // f = 0, e is clamped to entry 3.
    ExpectColor(table[0], ColorF(0, 0, 0, 0.25f), 1e-6f, "0");
    // Three steps lead from entry 0 to entry 3, so entry 1 has a third of the RGB; alpha is not
    // scaled.
    ExpectColor(table[1], ColorF(0.5f / 3, 1.0f / 3, 0, 0.25f), 1e-6f, "1");
    ExpectColor(table[3], ColorF(0.5f, 1.0f, 0.0f, 0.25f), 1e-6f, "3");
}

TEST(TransferFunctionTable, DegenerateWindowsGiveFiniteSteps) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* name;
        float minimum, maximum;
        int firstLit;  // entries before it are clear, the rest the full colour
    };
    // With no width the ramp becomes a step at the window's entry: 0.5 * 8 = 4, and 0.55 * 8 = 4.4
    // also gives 4. A window at -5 is held at entry 0 and one at 2 at entry 7, so at least the
    // last entry stays lit.
    const Case cases[] = {
        {"zero width on an entry", 0.5f, 0.5f, 4},
        {"zero width between entries", 0.55f, 0.55f, 4},
        {"below the range", -5.0f, -5.0f, 0},
        {"above the range", 2.0f, 2.0f, 7},
        {"NaN", nan, nan, 0},
    };
    for (const Case& c : cases) {
        const auto table = Ramp(8, ColorF(1, 0, 0, 1), c.minimum, c.maximum);
        ASSERT_TRUE(AllFinite(table)) << c.name;
        // The tolerance is 0: a step has no interpolated values, so the colours must match
        // exactly.
        for (int i = 0; i < 8; ++i)
            ExpectColor(table[i], i >= c.firstLit ? ColorF(1, 0, 0, 1) : kClear, 0,
                        std::string(c.name) + " " + std::to_string(i));
    }
}

// T = (1,0,0 | 0), (1,0,0 | 0.5), (0,1,0 | 1), (0,0,1 | 0.5). Running sums by
// the trapezoid rule: S1 = (0.25, 0, 0 | 0.25), S2 = (0.625, 0.375, 0 | 1),
// S3 = (0.625, 0.75, 0.375 | 1.75). Off the diagonal an entry is
// (S[h] - S[l]) / (h - l) with opacity 1 - exp(-mean alpha); on it the entry's
// colour times its alpha.
TEST(TransferFunctionPreIntegration, FourEntryTableByHand) {
    const std::vector<ColorF> table = {ColorF(1, 0, 0, 0), ColorF(1, 0, 0, 0.5f), ColorF(0, 1, 0, 1),
                                       ColorF(0, 0, 1, 0.5f)};
    std::vector<ColorF> integrated;
    TransferFunction::IntegrateTable(table, integrated);
    ASSERT_EQ(integrated.size(), 16u);
    auto opacity = [](double alpha) { return float(1.0 - std::exp(-alpha)); };
    // Rows are l and columns h. A segment adds its mean colour times its mean alpha, not the mean
    // of the products: from entry 1 to 2 red gains 0.5 * 0.75 = 0.375. Row 1, column 3 is (S3 -
    // S1) / 2 = (0.1875, 0.375, 0.1875 | 0.75).
    const ColorF expected[4][4] = {
        {ColorF(0, 0, 0, 0), ColorF(0.25f, 0, 0, opacity(0.25)), ColorF(0.3125f, 0.1875f, 0, opacity(0.5)),
         ColorF(0.625f / 3, 0.25f, 0.125f, opacity(1.75 / 3))},
        {{}, ColorF(0.5f, 0, 0, opacity(0.5)), ColorF(0.375f, 0.375f, 0, opacity(0.75)),
         ColorF(0.1875f, 0.375f, 0.1875f, opacity(0.75))},
        {{}, {}, ColorF(0, 1, 0, opacity(1)), ColorF(0, 0.375f, 0.375f, opacity(0.75))},
        {{}, {}, {}, ColorF(0, 0, 0.5f, opacity(0.5))},
    };
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            // The table is symmetric, so below the diagonal the mirrored entry is expected and the
            // empty placeholders are never read.
            const ColorF& want = j >= i ? expected[i][j] : expected[j][i];
            ExpectColor(integrated[i * 4 + j], want, 1e-6f, "row " + std::to_string(i) + " column " + std::to_string(j));
        }
    }
}

TEST(TransferFunctionPreIntegration, ResultsAreClampedToOne) {
    const std::vector<ColorF> table = {ColorF(1, 1, 0, 3), ColorF(1, 0.5f, 0, 3)};
    std::vector<ColorF> integrated(7, ColorF(9, 9, 9, 9));  // another size: resized
    TransferFunction::IntegrateTable(table, integrated);
    ASSERT_EQ(integrated.size(), 4u);
    ExpectColor(integrated[0], ColorF(1, 1, 0, 1 - std::exp(-3.0f)), 1e-6f, "diagonal, colour x alpha = 3");
    // Green is 0.75 * 3 = 2.25 before the clamp. Opacity needs no clamp here, as 1 - exp(-3) is
    // already below 1.
    ExpectColor(integrated[1], ColorF(1, 1, 0, 1 - std::exp(-3.0f)), 1e-6f, "segment, means 3, 2.25, 0");
    EXPECT_EQ(integrated[1], integrated[2]);
}

TEST(TransferFunctionPreIntegration, EmptyTableLeavesTheOutputAlone) {
    std::vector<ColorF> integrated(3, ColorF(1, 2, 3, 4));
    TransferFunction::IntegrateTable({}, integrated);
    EXPECT_EQ(integrated.size(), 3u);
}
