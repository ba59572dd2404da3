// The lighting form's threads: colour picks on a mouse thread (the swatch's
// picker opened, a colour chosen and saved) while the main thread types in
// a position box and runs frames that copy the live lighting. Run under
// ThreadSanitizer, this shows the writes reach the block only through its
// lock; here it also checks that the last pick and the last number typed
// are what the block holds.
#include <gtest/gtest.h>

#include <thread>

#include "gui/widgets/Button.h"
#include "gui/widgets/TextBox.h"
#include "volumeforms/lighting/LightColorPicker.h"
#include "volumeforms/support/LightingFixture.h"

using lightingtest::LightingFixture;

namespace {

class LightingThreads : public LightingFixture {};

constexpr int Picks = 200;

Color PickOf(int i) { return Color(std::uint8_t(i), std::uint8_t(255 - i), std::uint8_t(i / 2), 255); }

}  // namespace

TEST_F(LightingThreads, PicksOnTheMouseThreadAndTypingOnTheMainThreadWhileFramesCopyTheLighting) {
    Frame();
    FocusAndSelectAll(Panel(2).textPosition[0]);

    std::thread mouse([this] {
        for (int i = 0; i < Picks; ++i) {
            OpenLightColorPicker(i % 2 ? LightColor::Diffuse : LightColor::Specular, i % LightingSettings::LightCount);
            colorForm->SetExample(PickOf(i));
            colorForm->saveButton->click(colorForm->saveButton);
        }
    });
    float sum = 0.0f;
    for (int i = 0; i < Picks; ++i) {
        Type("\x01" + std::to_string(i));  // Ctrl+A, then the number
        Frame();
        CurrentLighting.BeginFrame();
        sum += CurrentLighting.Frame().Lights[2].Position.x;
    }
    mouse.join();

    EXPECT_EQ(ToColor(Light(7).Diffuse), PickOf(Picks - 1)) << "the last pick, light 8's diffuse";
    EXPECT_EQ(ToColor(Light(6).Specular), PickOf(Picks - 2));
    EXPECT_GT(sum, 0.0f);
    EXPECT_FLOAT_EQ(Light(2).Position.x, float(Picks - 1)) << "the last number typed";
    EXPECT_EQ(Panel(2).textPosition[0]->GetText(), std::to_string(Picks - 1));
}
