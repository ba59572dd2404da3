// A WindowedVolumeView on float volumes made here: the slice it shows equals
// a windowing of the same voxels computed here, drawn with its first row at
// the bottom; a constant volume (a window of no width) draws one grey;
// drags and the wheel move the window and step through the slices, stopping
// at the ends, and a volume one slice deep stays at slice 0. The bytes of
// single values through a window are checked against their definition.
// Saves a PNG of a windowed slice.
#include <itkImage.h>

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <ostream>
#include <thread>
#include <vector>

#include "gui/support/WidgetDrawFixture.h"
#include "import/preview/PreviewSupport.h"
#include "import/preview/WindowedSlice.h"
#include "import/preview/WindowedVolumeView.h"

using namespace previewtest;
using testsupport::Rgba;

namespace {

using Volume = itk::Image<float, 3>;

// The buffer is written in one pass with x running fastest and z slowest, which is the order ITK
// keeps voxels in, so the one pointer has only to step forward. The regions must be set before
// Allocate, which takes the size of the buffer from them.
Volume::Pointer MakeVolume(int width, int height, int depth, const std::function<float(int, int, int)>& value) {
    const Volume::Pointer volume = Volume::New();
    Volume::SizeType size;
    size[0] = width;
    size[1] = height;
    size[2] = depth;
    volume->SetRegions(Volume::RegionType(size));
    volume->Allocate();
    float* voxels = volume->GetBufferPointer();
    for (int z = 0; z < depth; ++z)
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) *voxels++ = value(x, y, z);
    return volume;
}

// The windowing as written down: the fraction of the way through the window
// times 255, cut to a whole byte; below the window 0, at or above its top 255.
int ExpectedByte(double value, double minimum, double maximum) {
    // With minimum equal to maximum one of these two returns is taken for any ordinary number, so
    // the division below is not reached with a width of zero.
    if (value < minimum) return 0;
    if (value >= maximum) return 255;
    return int(std::floor((value - minimum) / (maximum - minimum) * 255.0));
}

// Columns, rows and slices weigh differently (3, 5 and 100), so a swapped axis, a flipped row
// order or a wrong slice changes the values. In a 40 x 24 x 5 volume it runs from -50 to 117 + 115
// + 400 - 50 = 582.
float Ramp(int x, int y, int z) { return float(x * 3 + y * 5 + z * 100) - 50.0f; }

class WindowedVolumeViewTest : public widgettest::WidgetDrawFixture {
protected:
    // The view is hung under root, which then shares ownership of it. Assigning the connections
    // drops those of an earlier view, so the counters follow the view made last.
    std::shared_ptr<WindowedVolumeView> MakeView(int width = 240, int height = 240) {
        auto view = std::make_shared<WindowedVolumeView>("WindowedVolumeView", 0, 0, width, height);
        root->AddChild(view);
        slices = view->sliceChanged.connect([this](ImageViewBase::Pointer) { ++sliceSignals; });
        windows = view->windowChanged.connect([this](ImageViewBase::Pointer) { ++windowSignals; });
        return view;
    }
    // A handler called as the mouse input thread calls it: on a thread
    // without a context, so the render is posted; then the posted render.
    template <typename Handler>
    static void OnInputThread(const std::shared_ptr<WindowedVolumeView>& view, Handler handler, MouseEventArgs e) {
        // The event is this function's own copy and the thread works on it by reference; the join
        // makes it valid to read consumed afterwards and ensures that the render is posted before
        // the tasks are run.
        std::thread([&] { (view.get()->*handler)(e); }).join();
        EXPECT_TRUE(e.consumed);
        RunRenderTasks();
    }
    static MouseEventArgs Wheel(double direction) {
        MouseEventArgs e;
        e.type = MouseEventType::Wheel;
        e.wheel = direction;
        return e;
    }
    static MouseEventArgs Drag(std::int32_t type, double dx, double dy) {
        MouseEventArgs e;
        e.type = type;
        e.dx = dx;
        e.dy = dy;
        return e;
    }

    int sliceSignals = 0;
    int windowSignals = 0;
    // Declared after the counters and so destroyed before them: the slots, which capture this, are
    // disconnected while the counters still exist.
    boost::signals2::scoped_connection slices, windows;
};

}  // namespace

TEST_F(WindowedVolumeViewTest, AWindowedSliceEqualsTheWindowingOfItsVoxelsFirstRowAtTheBottom) {
    const Volume::Pointer volume = MakeVolume(40, 24, 5, Ramp);
    const auto view = MakeView();
    view->SetImage(volume);
    // The view opens on the middle slice, 5 / 2 = 2.
    EXPECT_EQ(view->GetSliceIndex(), 2);
    // The first window spans the values of the whole volume, -50 to 582, and not those of the
    // slice shown, which run only from 150 to 382.
    EXPECT_EQ(view->GetWindow(), (std::pair<float, float>{Ramp(0, 0, 0), Ramp(39, 23, 4)}));
    EXPECT_EQ(view->GetSmallestValue(), Ramp(0, 0, 0));
    EXPECT_EQ(view->GetLargestValue(), Ramp(39, 23, 4));
    EXPECT_TRUE(view->IsUpright());
    ASSERT_EQ(view->GetTextureSize(), (std::array<std::int32_t, 4>{40, 24, 1, 1}));
    // The texture is checked before anything is drawn, so a wrong byte here is told apart from a
    // wrong placement or filtering in the picture below. Voxel (0, 0, 2) is 150, for example, and
    // gives (150 + 50) / 632 * 255 = 80.7, cut to 80.
    const std::vector<std::uint8_t> texels = TextureBytes(*view);
    const auto [minimum, maximum] = view->GetWindow();
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 40; ++x)
            ASSERT_EQ(texels[std::size_t(y) * 40 + x], ExpectedByte(Ramp(x, y, 2), minimum, maximum)) << x << ", " << y;

    // 40 x 24 fitted into 240 x 240: 6 pixels a texel, 48 rows of background
    // above and below; row 0 of the slice is the bottom row of the picture.
    Redraw();
    SaveWindowPng("windowed-volume-view.png");
    for (int y = 48; y < 192; y += 2) {
        for (int x = 2; x < 238; x += 3) {
            const Rgba p = WindowPixel(x, y);
            // Pixel centres are turned into texel coordinates, with y counted upwards from the
            // picture's lower edge at 192. Pixel row 191 gives 0.5 / 6 = 0.08, inside slice row 0;
            // pixel row 48 gives 143.5 / 6 = 23.9, inside row 23. The tolerance of one grey level
            // leaves room for rounding in the drawing.
            const double expected = Bilinear(texels, 40, 24, (x + 0.5) / 6.0, (192 - (y + 0.5)) / 6.0);
            ASSERT_NEAR(int(p.r), expected, 1.0) << x << ", " << y;
        }
    }
    EXPECT_TRUE(widgettest::IsColour(WindowPixel(120, 30), 0, 0, 0)) << "letterboxed";
}

TEST_F(WindowedVolumeViewTest, AConstantVolumeDrawsOneGrey) {
    const auto view = MakeView();
    view->SetImage(MakeVolume(16, 16, 3, [](int, int, int) { return 7.5f; }));
    EXPECT_EQ(view->GetWindow(), (std::pair<float, float>{7.5f, 7.5f})) << "a window of no width";
    EXPECT_EQ(TextureBytes(*view), std::vector<std::uint8_t>(16 * 16, 255)) << "at or above the window";
    Redraw();
    const Rgba first = WindowPixel(20, 20);
    // A 16 x 16 slice fills the square view without bands, 15 pixels a texel, so these points all
    // lie in the picture.
    for (const int at : {60, 120, 200}) EXPECT_TRUE(widgettest::Same(WindowPixel(at, at), first));
}

TEST_F(WindowedVolumeViewTest, ALeftDragMovesAndWidensTheWindowAndSignals) {
    const auto view = MakeView();
    // The values do not depend on y, so one row of the slice is enough to check the bytes further
    // down.
    view->SetImage(MakeVolume(16, 16, 3, [](int x, int, int z) { return float(x * 10 + z); }));
    const auto [minimum, maximum] = view->GetWindow();  // 0 .. 152
    const double range = maximum - minimum;
    OnInputThread(view, &WindowedVolumeView::OnLeftDrag, Drag(MouseEventType::LeftDrag, 10, -4));
    // The vertical part of the drag moves the centre and the horizontal part changes the width,
    // each by 0.005 of the range a pixel. Here the centre goes from 76 to 76 - 3.04 = 72.96 and
    // the width from 152 to 159.6, a window from -6.84 to 152.76. Neither may fall below zero.
    const double centre = std::max(0.0, (minimum + maximum) / 2.0 + range * -4 * 0.005);
    const double width = std::max(0.0, double(maximum - minimum) + range * 10 * 0.005);
    EXPECT_FLOAT_EQ(view->GetWindow().first, float(centre - width / 2));
    EXPECT_FLOAT_EQ(view->GetWindow().second, float(centre + width / 2));
    EXPECT_EQ(windowSignals, 1);

    // The width dragged down to nothing splits the values at the centre.
    OnInputThread(view, &WindowedVolumeView::OnLeftDrag, Drag(MouseEventType::LeftDrag, -1000, 0));
    EXPECT_EQ(view->GetWindow().first, view->GetWindow().second);
    // The centre is read back instead of computed, so the comparison below uses the very float the
    // view holds. It is near 72.96: on slice 1 column 7 holds 71 and turns black, column 8 holds
    // 81 and turns white.
    const float place = view->GetWindow().first;
    const std::vector<std::uint8_t> texels = TextureBytes(*view);
    ASSERT_EQ(texels.size(), 16u * 16u);
    for (int x = 0; x < 16; ++x) EXPECT_EQ(texels[x], float(x * 10 + 1) >= place ? 255 : 0) << x;
    EXPECT_EQ(windowSignals, 2);
}

namespace {

// One row of the table of stepping tests. The name becomes part of the test's name, so it must be
// unique and made of letters, digits and underscores.
struct StepCase {
    const char* name;
    int depth;
    std::vector<MouseEventArgs> events;
    std::int64_t slice;  // after the events
};

// GoogleTest finds this through the namespace of StepCase, so it has to stay beside the type;
// without it a failing case would be printed as raw bytes.
void PrintTo(const StepCase& c, std::ostream* out) { *out << c.name; }

// The fixture's own Wheel is protected and cannot be called from a table at namespace scope.
MouseEventArgs WheelStep(double direction) {
    MouseEventArgs e;
    e.type = MouseEventType::Wheel;
    e.wheel = direction;
    return e;
}

// Only the sign of dy counts: a negative one goes a slice up, zero or a positive one a slice down.
MouseEventArgs RightDragStep(double dy) {
    MouseEventArgs e;
    e.type = MouseEventType::RightDrag;
    e.dy = dy;
    return e;
}

// Volumes five deep start at slice 2, so four wheel steps forward go 3, 4, 4, 4 and run against
// the end twice. The drags by -3 and -1 go 3, 4: a longer drag is still one step.
const StepCase StepCases[] = {
    {"WheelForwardStopsAtTheLast", 5, std::vector<MouseEventArgs>(4, WheelStep(1)), 4},
    {"WheelBackStopsAtTheFirst", 5, std::vector<MouseEventArgs>(4, WheelStep(-1)), 0},
    {"DragUpRaises", 5, {RightDragStep(-3), RightDragStep(-1)}, 4},
    {"DragDownOrStillLowers", 5, {RightDragStep(2), RightDragStep(0)}, 0},
    {"OneSliceDeepStaysForWheelForward", 1, {WheelStep(1), WheelStep(1)}, 0},
    {"OneSliceDeepStaysForWheelBack", 1, {WheelStep(-1)}, 0},
    {"OneSliceDeepStaysForDrags", 1, {RightDragStep(-5), RightDragStep(5), RightDragStep(0)}, 0},
};

// The fixture is already a GoogleTest test class, so only the parameter interface is added;
// deriving from TestWithParam as well would bring in the test base a second time.
class WindowedVolumeViewSteps : public WindowedVolumeViewTest, public ::testing::WithParamInterface<StepCase> {};

}  // namespace

TEST_P(WindowedVolumeViewSteps, StepOneSliceAtATimeStopAtTheEndsAndAlwaysSignal) {
    const auto view = MakeView();
    view->SetImage(MakeVolume(8, 8, GetParam().depth, Ramp));
    for (MouseEventArgs e : GetParam().events) {
        if (e.type == MouseEventType::Wheel) OnInputThread(view, &WindowedVolumeView::OnMouseWheel, e);
        else OnInputThread(view, &WindowedVolumeView::OnRightDrag, e);
    }
    EXPECT_EQ(view->GetSliceIndex(), GetParam().slice);
    // Steps that run against an end are counted too: four wheel events from slice 2 give four
    // signals though the slice changes only twice.
    EXPECT_EQ(sliceSignals, int(GetParam().events.size()));
    EXPECT_EQ(view->GetDisplayedIndex(), GetParam().slice) << "rendered by the posted task";
}

INSTANTIATE_TEST_SUITE_P(Steps, WindowedVolumeViewSteps, ::testing::ValuesIn(StepCases),
                         [](const ::testing::TestParamInfo<StepCase>& info) { return info.param.name; });

TEST_F(WindowedVolumeViewTest, SettingTheShownImageAgainChangesNothingAndAnEmptyOneShowsNoPicture) {
    const Volume::Pointer volume = MakeVolume(8, 8, 5, Ramp);
    const auto view = MakeView();
    view->SetImage(volume);
    // The slice is moved off the middle first; otherwise a view that went back to its opening
    // slice on the second SetImage would pass unnoticed.
    OnInputThread(view, &WindowedVolumeView::OnMouseWheel, Wheel(1));
    ASSERT_EQ(view->GetSliceIndex(), 3);
    view->SetImage(volume);
    EXPECT_EQ(view->GetSliceIndex(), 3) << "the same image keeps its slice";
    EXPECT_EQ(view->GetImage(), volume);
    view->SetImage(nullptr);
    EXPECT_FALSE(view->HasTexture());
    EXPECT_FALSE(view->GetImage());
    OnInputThread(view, &WindowedVolumeView::OnMouseWheel, Wheel(1));
    // The one signal is that of the first wheel step. The step without an image is still consumed,
    // which OnInputThread checks.
    EXPECT_EQ(sliceSignals, 1) << "without an image a step only re-renders";
}

TEST_F(WindowedVolumeViewTest, ARenderPostedForAViewGoneMeanwhileDoesNothing) {
    std::weak_ptr<WindowedVolumeView> gone;
    {
        // Made without MakeView, since root would keep the view alive past the end of the block.
        const auto view = std::make_shared<WindowedVolumeView>("WindowedVolumeView", 0, 0, 64, 64);
        view->SetImage(MakeVolume(8, 8, 5, Ramp));
        gone = view;
        MouseEventArgs e = Wheel(1);
        std::thread([&] { view->OnMouseWheel(e); }).join();
        // Shows that the render really is waiting when the view goes; with an empty queue the rest
        // of the test would prove nothing.
        const std::vector<String> waiting = RenderTaskQueue::WaitingNames();
        EXPECT_NE(std::find(waiting.begin(), waiting.end(), String("WindowedVolumeView::UpdateRenderImage")),
                  waiting.end());
    }
    // Expired while the task still waits, so the task does not keep the view alive.
    EXPECT_TRUE(gone.expired());
    RunRenderTasks();
    EXPECT_EQ(RenderTaskQueue::WaitingCount(), 0u);
}

namespace {

struct ByteCase {
    const char* name;
    float value, minimum, maximum;
    int byte;
};

void PrintTo(const ByteCase& c, std::ostream* out) { *out << c.name; }

constexpr float NaN = std::numeric_limits<float>::quiet_NaN();
constexpr float Infinity = std::numeric_limits<float>::infinity();

// Inside is 0.5 * 255 = 127.5, cut to 127. A NaN fails every ordered comparison, and the infinite
// window turns the fraction into infinity over infinity, also NaN; both must come out as 0,
// because converting a NaN to an integer is undefined in C++. TinyWidth is two float steps wide
// with the value on the middle one, so again 127.
const ByteCase ByteCases[] = {
    {"BelowTheWindow", -5.0f, 0.0f, 100.0f, 0},
    {"AtTheBottom", 0.0f, 0.0f, 100.0f, 0},
    {"Inside", 50.0f, 0.0f, 100.0f, 127},
    {"JustBelowTheTop", 99.9f, 0.0f, 100.0f, 254},
    {"AtTheTop", 100.0f, 0.0f, 100.0f, 255},
    {"AboveTheWindow", 1e9f, 0.0f, 100.0f, 255},
    {"NoWidthBelow", 6.9f, 7.0f, 7.0f, 0},
    {"NoWidthAt", 7.0f, 7.0f, 7.0f, 255},
    {"NoWidthAbove", 7.1f, 7.0f, 7.0f, 255},
    {"NotANumber", NaN, 0.0f, 100.0f, 0},
    {"NotANumberAtNoWidth", NaN, 7.0f, 7.0f, 0},
    {"InfiniteWindow", 3.0f, -Infinity, Infinity, 0},
    {"InfiniteValue", Infinity, 0.0f, 100.0f, 255},
    {"TinyWidth", 1.0f + 1e-7f, 1.0f, std::nextafter(1.0f + 1e-7f, 2.0f), 127},
};

class WindowedBytes : public ::testing::TestWithParam<ByteCase> {};

}  // namespace

TEST_P(WindowedBytes, MapEveryValueAndWindowToADefinedByte) {
    EXPECT_EQ(int(WindowedByte(GetParam().value, GetParam().minimum, GetParam().maximum)), GetParam().byte);
}

INSTANTIATE_TEST_SUITE_P(Values, WindowedBytes, ::testing::ValuesIn(ByteCases),
                         [](const ::testing::TestParamInfo<ByteCase>& info) { return info.param.name; });
