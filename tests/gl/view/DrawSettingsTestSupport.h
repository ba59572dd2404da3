/*
 * Builds draw settings records from a seed and compares two records field by field. A test makes a
 * record with Distinct, sends it through a copy, a reset or a save and load, and passes the result
 * to the Expect functions. Each of these covers one group of fields, so a full comparison calls
 * all three and checks the fields they leave out by itself. Mismatches do not stop a test; each is
 * reported with its field's name. The comparison macros rely on the parameter names actual,
 * expected and tolerance and are undefined at the end, so they do not reach the including files.
 */
#pragma once
// Records with every field off its default, and field-by-field comparisons
// grouped as the transitions treat the fields. The field lists here are
// written out by hand on purpose: they check the settings' own field table.
#include <gtest/gtest.h>

#include <cmath>

#include "gl/view/CurrentDrawSettings.h"

namespace drawsettingstest {

// Every field differs from the constructor's value, and numbers differ
// between seeds. Numbers stay small and carry more than six decimals, so
// six-decimal rounding is visible but within the comparison tolerance.
inline CurrentDrawSettings Distinct(int seed) {
    // A new field needs a line in this function and one in the matching Expect function; otherwise
    // a copy or save that forgets it goes unnoticed.
    const double s = seed;
    CurrentDrawSettings r;
    // Half the seed plus k small steps: for seed 1, number(13) is 0.5 + 0.1604938257 =
    // 0.6604938257. No k is used twice below, so two fields that get swapped show up as well.
    auto number = [&](int k) { return s * 0.5 + k * 0.0123456789; };
    // Takes sixteen values of k in a row, so the next free one is k + 16: matrix(14) uses 14 to
    // 29, and Translate3D goes on at 30. Subtracting 1 brings in negative numbers, such as 0.5 +
    // 0.1728395046 - 1 = -0.3271604954 for seed 1.
    auto matrix = [&](int k) {
        glm::dmat4 m;
        // glm indexes the column first: i = 6 fills column 1, row 2.
        for (int i = 0; i < 16; ++i) m[i / 4][i % 4] = number(k + i) - 1.0;
        return m;
    };
    // Flags take the opposite of the constructor's value, which is why some are false here.
    r.ClipPlaneLock = false;
    // Seeds from 0 up give 2 or more, so this cannot meet the default of -1.
    r.ClipPlaneActive = 2 + seed;
    r.ClipPlaneNormal = {number(1), number(2), number(3), number(4)};
    r.ClipPlanePosition = {number(5), number(6), number(7), number(8)};
    r.ClipSphereActive = true;
    // The centre holds floats, so the numbers are rounded to single precision here, before any
    // comparison.
    r.ClipSphereCenter = glm::vec4(number(9), number(10), number(11), number(12));
    r.ClipSphereRadius = float(number(13));
    r.ViewScale = matrix(14);
    r.Translate3D = {number(30), number(31), number(32)};
    r.Rotate3D = {number(33), number(34), number(35)};
    r.Rotate3DPrecession = {number(36), number(37), number(38)};
    r.Origin = matrix(40);
    r.LocalView = matrix(60);
    r.UseConfocal = false;
    r.Confocal = float(number(80));
    r.UseNearPlane = true;
    r.NearPlane = float(number(81));
    r.Opacity3DBezier = float(number(82));
    r.Opacity3DScan = float(number(83));
    r.EnabledPrecess = true;
    r.EnabledSpin = true;
    r.ClampRotationToggle = false;
    r.ClampScrollToggle = false;
    r.SliceCoords = {number(84), number(85), number(86), number(87)};
    r.HoverCoords = {number(88), number(89), number(90), number(91)};
    r.Translate2D = {number(92), number(93)};
    r.Rotate2DDegrees = number(94);
    r.Zoom2D = glm::vec3(number(95), number(96), number(97));
    r.Zoom2DLinked = true;
    r.Flip2D = {true, true};
    r.Opacity2DBezierLeft = float(number(98));
    r.Opacity2DBezierRight = float(number(99));
    r.Opacity2DScanLeft = float(number(100));
    r.Opacity2DScanRight = float(number(101));
    r.Enabled2D = false;
    r.Enabled3D = true;
    r.EnableMouseScroll = true;
    r.EnabledAOI = true;
    // Alpha 40 is neither the default nor the 255 that reading gives, so a test can tell whether
    // it was kept. The cast is needed because the sum is an int.
    r.AreaOfInterestColor = Color(std::uint8_t(10 + seed), 20, 30, 40);
    r.QUVSphereActive = true;
    r.QUVSphereCenter = glm::vec4(number(102), number(103), number(104), number(105));
    r.QUVSphereRadius = float(number(106));
    r.DisplacementAmplitude = float(number(107));
    r.DisplacementSlopeEdge = float(number(108));
    r.DisplacementLocation = {number(109), number(110), number(111), number(112)};
    r.EnabledDrawMode = true;
    r.EnabledDrawModeErase = true;
    r.DrawModeLineWidth = float(number(113));
    r.RecenterMode = true;
    r.PanMode = true;
    r.RotateMode = true;
    r.AlignMode = true;
    r.AlignTextureMode = true;
    // Saving skips this flag and SetDefaults leaves it alone, so it has to be on here for the
    // tests to see either.
    r.SpareMode = true;
    r.EnabledFreeLook = true;
    r.VolumeUseLuminance = false;
    r.VolumeUseNormals = true;
    r.VolumeNormalGradientInfluence = float(number(114));
    r.VolumeUsePreInt = true;
    r.VolumeUseStipple = true;
    r.ShowTooltips = false;
    r.ShowCoordinates = true;
    return r;
}

// Absolute tolerance for numbers up to about ten: six decimals plus single
// precision.
constexpr double SixDecimals = 2e-6;

// Tolerances scale with the magnitude: single-precision fields near 256 carry
// fewer decimals.
#define DS_NEAR(field)                                                                            \
    EXPECT_NEAR(double(actual.field), double(expected.field),                                     \
                tolerance * (1.0 + std::fabs(double(expected.field))))                            \
        << #field
// The allowed error is tolerance * (1 + |expected|): with 2e-6, a value of 256 may be off by about
// 5.1e-4. With 0, only equal numbers pass. The loop variable is i, so a field argument must not
// use a variable of that name; the matrix loop passes c.
#define DS_VEC_NEAR(field, n)                                                                     \
    for (int i = 0; i < n; ++i)                                                                   \
    EXPECT_NEAR(double(actual.field[i]), double(expected.field[i]),                               \
                tolerance * (1.0 + std::fabs(double(expected.field[i]))))                         \
        << #field "[" << i << "]"
// Exact comparison, whatever tolerance the calling function was given.
#define DS_EQ(field) EXPECT_EQ(actual.field, expected.field) << #field

// The fields a transition blends.
inline void ExpectBlendedFieldsNear(const CurrentDrawSettings& actual, const CurrentDrawSettings& expected,
                                    double tolerance) {
    // The tolerance has no default here, so the caller has to choose between 0 for a plain copy
    // and SixDecimals for values that went through text.
    DS_VEC_NEAR(ClipPlaneNormal, 4);
    DS_VEC_NEAR(ClipPlanePosition, 4);
    DS_VEC_NEAR(ClipSphereCenter, 4);
    DS_NEAR(ClipSphereRadius);
    DS_VEC_NEAR(Translate3D, 3);
    DS_VEC_NEAR(Rotate3D, 3);
    DS_VEC_NEAR(Rotate3DPrecession, 3);
    DS_NEAR(Confocal);
    DS_NEAR(NearPlane);
    DS_NEAR(Opacity3DBezier);
    DS_NEAR(Opacity3DScan);
    DS_VEC_NEAR(SliceCoords, 4);
    DS_VEC_NEAR(HoverCoords, 4);
    DS_VEC_NEAR(Translate2D, 2);
    DS_NEAR(Rotate2DDegrees);
    DS_VEC_NEAR(Zoom2D, 3);
    DS_NEAR(Opacity2DBezierLeft);
    DS_NEAR(Opacity2DBezierRight);
    DS_NEAR(Opacity2DScanLeft);
    DS_NEAR(Opacity2DScanRight);
    DS_NEAR(DisplacementAmplitude);
    DS_NEAR(DisplacementSlopeEdge);
    DS_VEC_NEAR(DisplacementLocation, 4);
    DS_NEAR(VolumeNormalGradientInfluence);
}

// The fields a transition switches at once, except the two animation flags
// (always switched off) and the area-of-interest colour's alpha.
inline void ExpectSwitchedFieldsEqual(const CurrentDrawSettings& actual, const CurrentDrawSettings& expected,
                                      double tolerance = 0) {
    // SpareMode is not compared here either, so a test that cares about it must check it directly,
    // like the animation flags and alpha. The tolerance affects only the matrices and the line
    // width.
    DS_EQ(ClipPlaneLock);
    DS_EQ(ClipPlaneActive);
    DS_EQ(ClipSphereActive);
    // ViewScale[c] is a whole column, which the macro then compares as a vector of four.
    for (int c = 0; c < 4; ++c) {
        DS_VEC_NEAR(ViewScale[c], 4);
        DS_VEC_NEAR(Origin[c], 4);
        DS_VEC_NEAR(LocalView[c], 4);
    }
    DS_EQ(UseConfocal);
    DS_EQ(UseNearPlane);
    DS_EQ(ClampRotationToggle);
    DS_EQ(ClampScrollToggle);
    DS_EQ(Zoom2DLinked);
    DS_EQ(Flip2D.x);
    DS_EQ(Flip2D.y);
    DS_EQ(Enabled2D);
    DS_EQ(Enabled3D);
    DS_EQ(EnableMouseScroll);
    DS_EQ(EnabledAOI);
    // The channels are compared one by one because alpha may differ: 40 is written and 255 comes
    // back.
    DS_EQ(AreaOfInterestColor.r);
    DS_EQ(AreaOfInterestColor.g);
    DS_EQ(AreaOfInterestColor.b);
    DS_EQ(EnabledDrawMode);
    DS_EQ(EnabledDrawModeErase);
    // A float that is saved with six decimals, so it needs the tolerance although it belongs to
    // the switched fields.
    DS_NEAR(DrawModeLineWidth);
    DS_EQ(RecenterMode);
    DS_EQ(PanMode);
    DS_EQ(RotateMode);
    DS_EQ(AlignMode);
    DS_EQ(AlignTextureMode);
    DS_EQ(EnabledFreeLook);
    DS_EQ(VolumeUseLuminance);
    DS_EQ(VolumeUseNormals);
    DS_EQ(VolumeUsePreInt);
    DS_EQ(VolumeUseStipple);
    DS_EQ(ShowTooltips);
    DS_EQ(ShowCoordinates);
}

// The QUV sphere: saved, but never touched by a transition.
inline void ExpectQuvSphereEqual(const CurrentDrawSettings& actual, const CurrentDrawSettings& expected,
                                 double tolerance = 0) {
    DS_EQ(QUVSphereActive);
    // The default tolerance of 0 suits copies and resets; after reading from text, the centre and
    // radius need SixDecimals.
    DS_VEC_NEAR(QUVSphereCenter, 4);
    DS_NEAR(QUVSphereRadius);
}

#undef DS_NEAR
#undef DS_VEC_NEAR
#undef DS_EQ

}  // namespace drawsettingstest
