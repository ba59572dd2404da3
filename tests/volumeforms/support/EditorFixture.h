#pragma once
// The transfer-function editor over a scene: the scene controller with one
// volume in its scan set, selected, whose values span 0 to 100, with a
// histogram of 100 one-channel bins; the editor "HistogramView" at top 100,
// left 100, 400 x 200 GUI units in the input-thread fixture's document (one
// GUI unit is one window pixel). Render tasks that setting up posted are
// run; the draw settings are the defaults.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "anatomy/scene/DataSynk.h"
#include "foundation/threads/RenderTaskQueue.h"
#include "gl/view/LiveDrawSettings.h"
#include "gui/support/InputThreadFixture.h"
#include "volume/data/BasicVolumeTexture.h"
#include "volume/set/VolumeTexture.h"
#include "volumeforms/transfer/WindowHistogram.h"

namespace editortest {

class EditorFixture : public widgettest::InputThreadFixture {
public:
    static constexpr int Left = 100, Top = 100, Width = 400, Height = 200;

    // Window pixel of an editor position (u to the right, v upwards).
    static int X(float u) { return Left + int(std::lround(u * Width)); }
    static int Y(float v) { return Top + int(std::lround((1.0f - v) * Height)); }

protected:
    void SetUp() override {
        InputThreadFixture::SetUp();
        CurrentSettings.Set(CurrentDrawSettings());
        synk = std::make_shared<DataSynk>();
        TheDataSynk.Set(synk);
        volume = std::make_shared<BasicVolumeTexture>("Phantom");
        volume->dataMinimum = 0.0;
        volume->dataMaximum = 100.0;
        volume->internalFormat = GL_R32F;
        volume->pixelFormat = GL_RED;
        volume->histogram.assign(100 * 4, 0.0f);
        for (int i = 0; i < 100; ++i) volume->histogram[std::size_t(i) * 4] = 0.8f;
        volume->lowerThreshold = 0.01f;
        volume->upperThreshold = 1.0f;
        synk->GetVolumeTexture()->AddVolume(volume);
        RenderTaskQueue::RunAll();
        editor = std::make_shared<WindowHistogram>("HistogramView", Top, Left, Width, Height);
        doc->AddChild(editor);
        CurrentSettings.Update([](CurrentDrawSettings& s) { s.VolumeUsePreInt = true; });
    }
    void TearDown() override {
        InputThreadFixture::TearDown();
        RenderTaskQueue::RunAll();
        TheDataSynk.Set(nullptr);
        synk.reset();
        editor.reset();
        CurrentSettings.Set(CurrentDrawSettings());
    }

    void MoveTo(float u, float v) { Send({{MouseMessage::Move, 0, X(u), Y(v)}}); }
    // A press at the first point, moves to the second in steps, release there.
    void Drag(float u0, float v0, float u1, float v1) {
        std::vector<Message> messages{{MouseMessage::Move, 0, X(u0), Y(v0)},
                                      {MouseMessage::LeftDown, MouseMessage::LeftButton, X(u0), Y(v0)}};
        for (int step = 1; step <= 4; ++step) {
            const float t = float(step) / 4.0f;
            messages.push_back({MouseMessage::Move, MouseMessage::LeftButton, X(u0 + (u1 - u0) * t),
                                Y(v0 + (v1 - v0) * t)});
        }
        messages.push_back({MouseMessage::LeftUp, 0, X(u1), Y(v1)});
        Send(messages);
    }

    static bool PreIntegrationOn() {
        return CurrentSettings.Read([](const CurrentDrawSettings& s) { return s.VolumeUsePreInt; });
    }
    static std::size_t WaitingUpdates() {
        const std::vector<String> names = RenderTaskQueue::WaitingNames();
        return std::size_t(std::count(names.begin(), names.end(), String("Update Transfer Function")));
    }
    TransferFunction& Tf() { return volume->transferFunction; }

    std::shared_ptr<DataSynk> synk;
    std::shared_ptr<BasicVolumeTexture> volume;
    std::shared_ptr<WindowHistogram> editor;
};

}  // namespace editortest
