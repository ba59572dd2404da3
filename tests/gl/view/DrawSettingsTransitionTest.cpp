// Applying a preset: switched fields at once, numeric fields blended over
// TransitionSeconds on the program clock, animations off.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

#include "foundation/time/Clock.h"
#include "gl/view/LiveDrawSettings.h"
#include "gl/view/DrawSettingsTestSupport.h"

using drawsettingstest::Distinct;

namespace {

// The live settings and the transition length are process-wide: every test
// starts from fresh settings with no transition running.
class DrawSettingsTransition : public testing::Test {
protected:
    // Runs on both sides of a test, so a test that stops halfway through a transition leaves
    // nothing behind for the next one.
    void SetUp() override { Restore(); }
    void TearDown() override { Restore(); }

    // The order matters. An Interpolate call far past the length makes a running transition land,
    // and landing writes its target into the live settings. Setting fresh settings first would let
    // that target overwrite them.
    static void Restore() {
        TransitionSeconds = 5.0f;
        CurrentDrawSettings::Interpolate(1e9f);  // ends a transition left running
        CurrentSettings.Set(CurrentDrawSettings());
    }

    // What the scene controller does each frame: seconds since the preset was applied.
    void Frame() { CurrentDrawSettings::Interpolate(float((MonotonicMilliseconds() - appliedAt_) / 1000.0)); }

    // Notes the program clock before applying, so that Frame counts its seconds from this moment.
    // Tests that call Apply directly have to pass their own seconds to Interpolate.
    void ApplyNow(const CurrentDrawSettings& record) {
        appliedAt_ = MonotonicMilliseconds();
        CurrentDrawSettings::Apply(record);
    }

    // The program clock in these tests moves only through Advance, so elapsed times are exact. It
    // starts at a value other than zero, which shows up any code that takes clock time for elapsed
    // time.
    ManualClock clock_{10000.0};
    // In milliseconds of the program clock. Until ApplyNow sets it, Frame would count from zero
    // and see 10 seconds gone at once.
    double appliedAt_ = 0;
};

// Gives the expected numeric fields at fraction f: 0 yields a, 1 yields b. Switched fields stay
// those of a, so the result is only fit for the blended comparison. A numeric field missing from
// this list would keep the value of a and fail once the record starts blending it.
CurrentDrawSettings Blend(const CurrentDrawSettings& a, const CurrentDrawSettings& b, double f) {
    // Written out independently of the record's own arithmetic.
    CurrentDrawSettings r = a;
    // The fraction is converted to the type of the field, so float fields are computed in float
    // and a vector gets f in every component, w included. With x = 2, y = 6 and f = 0.5 the result
    // is 4.
    auto mix = [f](auto x, auto y) { return x + (y - x) * decltype(x)(f); };
    r.ClipPlaneNormal = mix(a.ClipPlaneNormal, b.ClipPlaneNormal);
    r.ClipPlanePosition = mix(a.ClipPlanePosition, b.ClipPlanePosition);
    r.ClipSphereCenter = mix(a.ClipSphereCenter, b.ClipSphereCenter);
    r.ClipSphereRadius = mix(a.ClipSphereRadius, b.ClipSphereRadius);
    r.Translate3D = mix(a.Translate3D, b.Translate3D);
    r.Rotate3D = mix(a.Rotate3D, b.Rotate3D);
    r.Rotate3DPrecession = mix(a.Rotate3DPrecession, b.Rotate3DPrecession);
    r.Confocal = mix(a.Confocal, b.Confocal);
    r.NearPlane = mix(a.NearPlane, b.NearPlane);
    r.Opacity3DBezier = mix(a.Opacity3DBezier, b.Opacity3DBezier);
    r.Opacity3DScan = mix(a.Opacity3DScan, b.Opacity3DScan);
    r.SliceCoords = mix(a.SliceCoords, b.SliceCoords);
    r.HoverCoords = mix(a.HoverCoords, b.HoverCoords);
    r.Translate2D = mix(a.Translate2D, b.Translate2D);
    r.Rotate2DDegrees = mix(a.Rotate2DDegrees, b.Rotate2DDegrees);
    r.Zoom2D = mix(a.Zoom2D, b.Zoom2D);
    r.Opacity2DBezierLeft = mix(a.Opacity2DBezierLeft, b.Opacity2DBezierLeft);
    r.Opacity2DBezierRight = mix(a.Opacity2DBezierRight, b.Opacity2DBezierRight);
    r.Opacity2DScanLeft = mix(a.Opacity2DScanLeft, b.Opacity2DScanLeft);
    r.Opacity2DScanRight = mix(a.Opacity2DScanRight, b.Opacity2DScanRight);
    r.DisplacementAmplitude = mix(a.DisplacementAmplitude, b.DisplacementAmplitude);
    r.DisplacementSlopeEdge = mix(a.DisplacementSlopeEdge, b.DisplacementSlopeEdge);
    r.DisplacementLocation = mix(a.DisplacementLocation, b.DisplacementLocation);
    r.VolumeNormalGradientInfluence = mix(a.VolumeNormalGradientInfluence, b.VolumeNormalGradientInfluence);
    return r;
}

}  // namespace

TEST_F(DrawSettingsTransition, AtTheStartNumbersStayAndSwitchesFlipAtOnce) {
    const CurrentDrawSettings start = CurrentSettings.Copy();
    const CurrentDrawSettings target = Distinct(1);
    ApplyNow(target);
    drawsettingstest::ExpectSwitchedFieldsEqual(CurrentSettings.Copy(), target);
    // Tolerance zero: applying may not move a number even by rounding before the first frame.
    drawsettingstest::ExpectBlendedFieldsNear(CurrentSettings.Copy(), start, 0.0);
    Frame();  // zero seconds
    drawsettingstest::ExpectSwitchedFieldsEqual(CurrentSettings.Copy(), target);
    drawsettingstest::ExpectBlendedFieldsNear(CurrentSettings.Copy(), start, 0.0);
}

TEST_F(DrawSettingsTransition, HalfwayEveryNumberIsHalfwayIncludingWComponents) {
    CurrentSettings.Set(Distinct(3));
    // With w at 1 on both ends, each blend has to give 1 + (1 - 1) * 0.5 = 1. A blend that skipped
    // w or used weights not adding up to one would show here.
    CurrentSettings.Update([&](CurrentDrawSettings& s) { s.ClipPlaneNormal.w = 1.0; });
    const CurrentDrawSettings start = CurrentSettings.Copy();
    CurrentDrawSettings target = Distinct(1);
    target.ClipPlaneNormal.w = 1.0;
    ApplyNow(target);
    // 2500 ms of the 5 second length is a fraction of 0.5.
    clock_.Advance(2500.0);
    Frame();
    drawsettingstest::ExpectBlendedFieldsNear(CurrentSettings.Copy(), Blend(start, target, 0.5), 1e-6);
    drawsettingstest::ExpectSwitchedFieldsEqual(CurrentSettings.Copy(), target);
    EXPECT_EQ(CurrentSettings.Copy().ClipPlaneNormal.w, 1.0);
    EXPECT_NEAR(CurrentSettings.Copy().SliceCoords.w, (start.SliceCoords.w + target.SliceCoords.w) / 2, 1e-12);

    // 3750 of 5000 ms since the preset. The blend runs from the settings at the time of applying,
    // not from the previous frame: going on from the halfway values by 0.75 would end at 0.875 of
    // the way.
    clock_.Advance(1250.0);  // three quarters
    Frame();
    drawsettingstest::ExpectBlendedFieldsNear(CurrentSettings.Copy(), Blend(start, target, 0.75), 1e-6);
}

TEST_F(DrawSettingsTransition, AShortTransitionBlendsOverItsOwnLength) {
    // 125 ms is half of this length but only 0.025 of the usual 5 seconds, so a fixed length would
    // fail the comparison.
    TransitionSeconds = 0.25f;
    const CurrentDrawSettings start = CurrentSettings.Copy();
    const CurrentDrawSettings target = Distinct(1);
    ApplyNow(target);
    clock_.Advance(125.0);
    Frame();
    drawsettingstest::ExpectBlendedFieldsNear(CurrentSettings.Copy(), Blend(start, target, 0.5), 1e-6);
}

TEST_F(DrawSettingsTransition, PastItsLengthItLandsOnTheTargetAndEnds) {
    const CurrentDrawSettings target = Distinct(1);
    ApplyNow(target);
    // One millisecond past the length. The comparison below allows no tolerance, because landing
    // has to give the target's own values and not a rounded blend.
    clock_.Advance(5001.0);
    Frame();
    drawsettingstest::ExpectBlendedFieldsNear(CurrentSettings.Copy(), target, 0.0);
    drawsettingstest::ExpectSwitchedFieldsEqual(CurrentSettings.Copy(), target);

    // Over: later frames leave whatever the user does alone.
    CurrentSettings.Update([&](CurrentDrawSettings& s) {
        s.Opacity3DScan = 0.9f;
        s.Enabled2D = true;
    });
    clock_.Advance(100.0);
    Frame();
    // One second would be a fifth of the way through a transition that was still running, and
    // would overwrite the opacity set above.
    CurrentDrawSettings::Interpolate(1.0f);
    EXPECT_EQ(CurrentSettings.Copy().Opacity3DScan, 0.9f);
    EXPECT_TRUE(CurrentSettings.Copy().Enabled2D);
}

TEST_F(DrawSettingsTransition, ExactlyAtItsLengthItIsOnTheTargetButStillRunning) {
    const CurrentDrawSettings target = Distinct(1);
    ApplyNow(target);
    // Elapsed time equal to the length still counts as inside the transition: the frame blends
    // with a fraction of 1, hence the small tolerance, and only a later frame ends it.
    clock_.Advance(5000.0);
    Frame();
    drawsettingstest::ExpectBlendedFieldsNear(CurrentSettings.Copy(), target, 1e-6);
    // This edit is meant to be lost. The transition is still running, so the frame at 5001 ms
    // writes the target over it.
    CurrentSettings.Update([&](CurrentDrawSettings& s) { s.Opacity3DScan = 0.9f; });
    clock_.Advance(1.0);
    Frame();
    EXPECT_EQ(CurrentSettings.Copy().Opacity3DScan, target.Opacity3DScan) << "the first frame past the length lands";
}

TEST_F(DrawSettingsTransition, PresetsAlwaysTurnPrecessionAndSpinOff) {
    CurrentSettings.Update([&](CurrentDrawSettings& s) {
        s.EnabledSpin = true;
        s.EnabledPrecess = true;
    });
    CurrentDrawSettings target = Distinct(1);
    // Both flags must be on in the preset, otherwise finding them off afterwards would prove
    // nothing.
    ASSERT_TRUE(target.EnabledSpin && target.EnabledPrecess);
    ApplyNow(target);
    EXPECT_FALSE(CurrentSettings.Copy().EnabledSpin);
    EXPECT_FALSE(CurrentSettings.Copy().EnabledPrecess);
    CurrentSettings.Update([&](CurrentDrawSettings& s) {
        s.EnabledSpin = true;  // the user starts the spin mid-transition
    });
    clock_.Advance(1000.0);
    Frame();
    EXPECT_FALSE(CurrentSettings.Copy().EnabledSpin);
    // Now 11 seconds after applying, so this frame lands. Landing must not bring in the flags that
    // are on in the target.
    clock_.Advance(10000.0);
    Frame();
    EXPECT_FALSE(CurrentSettings.Copy().EnabledSpin);
    EXPECT_FALSE(CurrentSettings.Copy().EnabledPrecess);
}

TEST_F(DrawSettingsTransition, TheQuvSphereAndTheSpareModeAreNeverTouched) {
    CurrentSettings.Update([&](CurrentDrawSettings& s) {
        // Values set on the live side before the snapshot, to be found unchanged after applying,
        // halfway through, and after landing at 7.5 seconds.
        s.QUVSphereActive = false;
        s.QUVSphereRadius = 7.0f;
        s.SpareMode = false;
    });
    const CurrentDrawSettings before = CurrentSettings.Copy();
    ApplyNow(Distinct(1));
    drawsettingstest::ExpectQuvSphereEqual(CurrentSettings.Copy(), before);
    clock_.Advance(2500.0);
    Frame();
    drawsettingstest::ExpectQuvSphereEqual(CurrentSettings.Copy(), before);
    clock_.Advance(5000.0);
    Frame();
    drawsettingstest::ExpectQuvSphereEqual(CurrentSettings.Copy(), before);
    EXPECT_FALSE(CurrentSettings.Copy().SpareMode);
}

TEST_F(DrawSettingsTransition, ANewPresetDuringATransitionStartsFromTheCurrentValues) {
    const CurrentDrawSettings first = Distinct(1);
    ApplyNow(first);
    clock_.Advance(2500.0);
    Frame();
    // The second preset has to start here. For a number going from 0 to 8 and then to 10, midway
    // is 4 and the next halfway point 7; starting from the first target would give 9, from the
    // original value 5.
    const CurrentDrawSettings midway = CurrentSettings.Copy();
    const CurrentDrawSettings second = Distinct(5);
    ApplyNow(second);
    clock_.Advance(2500.0);
    Frame();
    drawsettingstest::ExpectBlendedFieldsNear(CurrentSettings.Copy(), Blend(midway, second, 0.5), 1e-6);
}

TEST_F(DrawSettingsTransition, ApplyingTheLiveSettingsToThemselvesHoldsStill) {
    CurrentSettings.Set(Distinct(2));
    CurrentSettings.Update([&](CurrentDrawSettings& s) {
        // Applying turns both flags off, so they are cleared before the snapshot to keep the
        // applied record equal to what the live settings become.
        s.EnabledSpin = false;
        s.EnabledPrecess = false;
    });
    const CurrentDrawSettings before = CurrentSettings.Copy();
    ApplyNow(CurrentSettings.Copy());
    clock_.Advance(2500.0);
    Frame();
    // Blending two equal values may still round in the last digits, so a tiny difference is
    // allowed.
    drawsettingstest::ExpectBlendedFieldsNear(CurrentSettings.Copy(), before, 1e-9);
    drawsettingstest::ExpectSwitchedFieldsEqual(CurrentSettings.Copy(), before);
}

TEST_F(DrawSettingsTransition, AZeroLengthOrBadTimeNeverSpreadsNotANumber) {
    // Zero elapsed seconds over a zero length would be 0 / 0. The expected result is the target at
    // once.
    TransitionSeconds = 0.0f;
    const CurrentDrawSettings target = Distinct(1);
    ApplyNow(target);
    CurrentDrawSettings::Interpolate(0.0f);
    EXPECT_FALSE(std::isnan(CurrentSettings.Copy().Opacity3DScan));
    EXPECT_EQ(CurrentSettings.Copy().Opacity3DScan, target.Opacity3DScan);

    TransitionSeconds = 5.0f;
    const CurrentDrawSettings start = CurrentSettings.Copy();
    ApplyNow(Distinct(2));
    // Neither time may move the numbers: a NaN would spread into each blended field, and -3 of 5
    // seconds would extrapolate to 0.6 of the way behind the start.
    CurrentDrawSettings::Interpolate(std::nanf(""));
    CurrentDrawSettings::Interpolate(-3.0f);
    EXPECT_FALSE(std::isnan(CurrentSettings.Copy().Translate3D.x));
    drawsettingstest::ExpectBlendedFieldsNear(CurrentSettings.Copy(), start, 0.0);
}

TEST(DrawSettingsArithmetic, SumsAndScalesOnlyTheNumericFields) {
    const CurrentDrawSettings a = Distinct(1);
    const CurrentDrawSettings b = Distinct(2);
    const CurrentDrawSettings sum = a + b;
    // Last components such as z and w are compared because they are the easiest to miss in
    // arithmetic written field by field.
    EXPECT_DOUBLE_EQ(sum.Translate3D.z, a.Translate3D.z + b.Translate3D.z);
    EXPECT_DOUBLE_EQ(sum.ClipPlaneNormal.w, a.ClipPlaneNormal.w + b.ClipPlaneNormal.w);
    EXPECT_FLOAT_EQ(sum.Zoom2D.y, a.Zoom2D.y + b.Zoom2D.y);
    EXPECT_EQ(sum.ClipPlaneActive, a.ClipPlaneActive) << "switched fields keep the left operand";
    EXPECT_EQ(sum.ViewScale, a.ViewScale);
    EXPECT_EQ(sum.QUVSphereRadius, a.QUVSphereRadius);
    EXPECT_EQ(sum.DrawModeLineWidth, a.DrawModeLineWidth);

    // 0.25 is exact in binary, so scaling adds no rounding of its own in float or double.
    const CurrentDrawSettings scaled = a * 0.25f;
    EXPECT_DOUBLE_EQ(scaled.SliceCoords.w, a.SliceCoords.w * 0.25);
    EXPECT_FLOAT_EQ(scaled.Opacity2DScanRight, a.Opacity2DScanRight * 0.25f);
    EXPECT_EQ(scaled.QUVSphereCenter, a.QUVSphereCenter);
    EXPECT_EQ(scaled.Origin, a.Origin);
    EXPECT_EQ(scaled.AreaOfInterestColor, a.AreaOfInterestColor);
}

TEST_F(DrawSettingsTransition, PresetsAppliedFromAnotherThreadWhileFramesRun) {
    // A form applies presets on its own thread while the main loop
    // interpolates; both go through the transition lock.
    std::atomic<bool> done{false};
    std::thread form([&] {
        for (int i = 0; i < 2000; ++i) CurrentDrawSettings::Apply(Distinct(1 + i % 3));
        done = true;
    });
    float seconds = 0;
    while (!done) {
        CurrentDrawSettings::Interpolate(seconds);
        // Sweeps from 0 to 6.5 in half-second steps and starts again, so the loop meets new
        // presets both while blending and after landing on the 5 second length.
        seconds = seconds > 6.0f ? 0.0f : seconds + 0.5f;
    }
    // Joining first guarantees that the last Apply has happened before the final Interpolate.
    form.join();
    CurrentDrawSettings::Interpolate(6.0f);
    // The last preset applied is the one that lands.
    drawsettingstest::ExpectBlendedFieldsNear(CurrentSettings.Copy(), Distinct(1 + 1999 % 3), 0.0);
}
