// The viewer's mouse: moves are recorded for the texel readout, and moves,
// right drags and wheel turns nobody consumed go on to the scene's 3D
// handlers, mapped from the drawn picture to the whole GUI screen.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "gl/view/Viewport.h"
#include "gui/textureviewer/ViewerFixture.h"

namespace {

// Calls the viewer's mouse handlers directly and looks at what arrives at the scene's handlers and
// what comes back in the event. DrawnViewer supplies a control taller than its picture,
// RecordSceneEvents installs recorders that answer with a fixed verdict, and the Handlers table
// runs the same checks over move, right drag and wheel. The recorders hold the fixture's pointer,
// so they may be called only while the test lives.
class ViewerMouse : public viewertest::ViewerFixture {
protected:
    // Handlers that record what reaches them and consume it when asked.
    void RecordSceneEvents(bool consume) {
        const auto record = [this, consume](const char* kind) {
            return [this, consume, kind](MouseEventArgs& e) {
                // The event is copied before the verdict is written, so the record shows it as it
                // arrived.
                received.push_back({kind, e});
                e.consumed = consume;
            };
        };
        SetSceneMouseHandlers({record("move"), record("right drag"), record("wheel")});
    }
    // A 2 x 1 texture drawn once into 100 x 80 at (30, 20): a 100 x 50 picture.
    std::shared_ptr<TextureViewerControl> DrawnViewer() {
        const GLuint texture = MakeRgbaTexture(2, 1, {{255, 0, 0, 255}, {0, 0, 255, 255}});
        auto viewer = AddViewer(texture, 20, 30, 100, 80);
        // Keeps the control at 100 x 80 although the picture is 50 high, so that mapping by the
        // control's height would give a different result from mapping by the picture's.
        viewer->keepSize = true;
        Redraw();
        return viewer;
    }

    struct Received {
        const char* kind;
        MouseEventArgs event;
    };
    std::vector<Received> received;
};

using Handler = void (TextureViewerControl::*)(MouseEventArgs&);

struct HandlerCase {
    const char* kind;
    Handler handler;
};

// The kinds must match the names given to the recorders, as the first test compares them.
const HandlerCase Handlers[] = {
    {"move", &TextureViewerControl::OnMouseMove},
    {"right drag", &TextureViewerControl::OnRightDrag},
    {"wheel", &TextureViewerControl::OnMouseWheel},
};

}  // namespace

TEST_F(ViewerMouse, EventsGoToTheScenesHandlerMappedToTheWholeGuiScreen) {
    const auto viewer = DrawnViewer();
    RecordSceneEvents(true);
    for (const HandlerCase& c : Handlers) {
        received.clear();
        // 25 of the picture's 100 columns is 0.25, and 40 of its 50 rows is 0.8; measured by the
        // control's 80 rows it would be 0.5.
        MouseEventArgs e(30 + 25, 20 + 40, 0);
        e.wheel = 1;
        ((*viewer).*c.handler)(e);
        ASSERT_EQ(received.size(), 1u) << c.kind;
        EXPECT_STREQ(received[0].kind, c.kind);
        EXPECT_DOUBLE_EQ(received[0].event.x, 0.25 * GL::ScaledCellWidth) << c.kind;
        EXPECT_DOUBLE_EQ(received[0].event.y, 0.8 * GL::ScaledCellHeight) << c.kind;
        EXPECT_EQ(received[0].event.wheel, 1) << c.kind;
        EXPECT_TRUE(e.consumed) << c.kind << ": the scene's verdict comes back";
    }
}

TEST_F(ViewerMouse, TheScenesVerdictIsTakenAsItIs) {
    const auto viewer = DrawnViewer();
    RecordSceneEvents(false);
    for (const HandlerCase& c : Handlers) {
        MouseEventArgs e(40, 30, 0);
        ((*viewer).*c.handler)(e);
        EXPECT_FALSE(e.consumed) << c.kind;
    }
    // The list is not cleared between cases, so its size shows that each handler passed its event
    // on once.
    EXPECT_EQ(received.size(), std::size(Handlers));
}

TEST_F(ViewerMouse, NothingGoesOnWhenConsumedBeforeOrWithoutHandlers) {
    const auto viewer = DrawnViewer();
    RecordSceneEvents(true);
    for (const HandlerCase& c : Handlers) {
        MouseEventArgs e(40, 30, 0);
        // Consumed before the call, the event must stop at the viewer, even though recorders are
        // in place.
        e.consumed = true;
        ((*viewer).*c.handler)(e);
    }
    EXPECT_TRUE(received.empty()) << "an event consumed before";

    // An empty set takes the recorders away; the handlers must cope with that and leave the event
    // unconsumed.
    SetSceneMouseHandlers({});
    for (const HandlerCase& c : Handlers) {
        MouseEventArgs e(40, 30, 0);
        ((*viewer).*c.handler)(e);
        EXPECT_FALSE(e.consumed) << c.kind << " without handlers";
    }
}

TEST_F(ViewerMouse, AMoveIsRecordedFromTheControlsTopLeftCorner) {
    const auto viewer = DrawnViewer();
    // The event is in screen coordinates; taking off left 30 and top 20 leaves 12 and 7.
    MouseEventArgs e(30 + 12, 20 + 7, 0);
    viewer->OnMouseMove(e);
    EXPECT_EQ(viewer->mouseX, 12.0f);
    EXPECT_EQ(viewer->mouseY, 7.0f);
}
