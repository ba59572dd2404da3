// What an ImagesView renders and draws, read back from the graphics card and
// checked against references made without this code: dcm2pnm's picture of
// the same file through the same window (plain, JPEG-lossless, JPEG-LS, RLE
// and MONOCHROME1), the colours the RGB capture was made of, and the place
// a fitted picture must take in the view. Pictures that cannot be shown
// leave the view without texture on every frame, without decoding again.
// Saves PNGs of a preview form and a properties form.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

#include "gl/textures/TextureManager.h"
#include "gui/properties/PropertiesForm.h"
#include "gui/properties/PropertiesGrid.h"
#include "gui/support/OffscreenScreen.h"
#include "gui/support/WidgetDrawFixture.h"
#include "import/preview/DicomSeriesPreviewForm.h"
#include "import/preview/ImagesView.h"
#include "import/preview/PreviewSupport.h"

using namespace previewtest;
using testsupport::Rgba;

namespace {

// Puts views under the fixture's root and lets a test look at them in two ways: TextureBytes reads
// what was uploaded, while Redraw followed by WindowPixel reads what was drawn on the window.
class ImagesViewPicture : public widgettest::WidgetDrawFixture {
protected:
    // A view of the series in the GUI root, rendered.
    std::shared_ptr<ImagesView> ShowSeries(const ImportDicomSeries::Pointer& series, int top = 0, int left = 0,
                                           int width = 256, int height = 256) {
        // The last argument leaves out the preview option. The tests read the texture straight
        // after this helper returns, without an update, so they rely on SetSeries rendering at
        // once on this thread.
        auto view = std::make_shared<ImagesView>("ImagePreview", top, left, width, height, false);
        root->AddChild(view);
        view->SetSeries(series);
        return view;
    }
    // The series' window as dcm2pnm's option.
    static std::string WindowOption(const ImportDicomSeries& series) {
        char option[64];
        // Seventeen significant digits bring a double back unchanged, so the tool windows with
        // exactly the numbers the view used. Each number takes at most 24 characters, so the
        // longest option is 53 and fits the buffer.
        std::snprintf(option, sizeof option, "+Ww %.17g %.17g", series.GetWindow().centre, series.GetWindow().width);
        return option;
    }
};

// One folder of fixture files, shared by both parameterised suites below. Only the suite that
// compares with a reference picture reads the tool.
struct FolderCase {
    // Becomes the last part of the test's name, so it must be unique within its suite and hold
    // only letters, digits and underscores.
    const char* name;
    const char* folder;
    const char* tool = "dcm2pnm";  // DCMTK's converter that decodes the folder's files
};

// GoogleTest finds this by argument lookup and prints the case's name in failures; without it the
// struct would appear as raw bytes.
void PrintTo(const FolderCase& c, std::ostream* out) { *out << c.name; }

class ImagesViewMiddleImage : public ImagesViewPicture, public ::testing::WithParamInterface<FolderCase> {};

// The same expectations run over every folder, so each series must have the window 40/400 and 32 x
// 32 images.
constexpr FolderCase MiddleImageCases[] = {
    {"Plain", "ct"},
    {"JpegLossless", "ct-jpeg-lossless", "dcmj2pnm"},
    {"JpegLs", "ct-jpegls", "dcml2pnm"},
    {"Rle", "ct-rle", "dcmj2pnm"},
    {"Monochrome1", "ct-mono1"},
};

}  // namespace

// No index is set beforehand, so SetSeries picks the middle image. For the 12 files of "ct" that
// is 12 / 2 = 6, which is why the reference is made from slice0006.dcm.
TEST_P(ImagesViewMiddleImage, IsAnR8TextureEqualToDcm2pnmAtTheImagesWindow) {
    const FiledSeries filed = FileSeries(GetParam().folder);
    const auto view = ShowSeries(filed.series);
    EXPECT_EQ(filed.series->GetWindow().centre, 40.0);
    EXPECT_EQ(filed.series->GetWindow().width, 400.0);
    // The four numbers are width, height, depth and components; one component is what makes
    // TextureBytes read a single red byte a pixel.
    EXPECT_EQ(view->GetTextureSize(), (std::array<std::int32_t, 4>{32, 32, 1, 1}));
    const Pnm expected =
        Dcm2pnm(Fixture(std::string(GetParam().folder) + "/slice0006.dcm"), "+Ww 40 400", GetParam().tool);
    // A failed conversion yields an empty Pnm, and TextureBytes yields an empty vector for a
    // texture it cannot read. Stopping here keeps two empty results from passing as equal
    // pictures.
    ASSERT_EQ(expected.channels, 1);
    EXPECT_EQ(TextureBytes(*view), expected.bytes);
    EXPECT_EQ(view->GetSmallestValue() < 0.0f, true) << "the CT's values reach below 0";
}

INSTANTIATE_TEST_SUITE_P(Files, ImagesViewMiddleImage, ::testing::ValuesIn(MiddleImageCases),
                         [](const ::testing::TestParamInfo<FolderCase>& info) { return info.param.name; });

// Draws both series side by side and compares pixels at the same place in each view. A plain pixel
// of 200 must have a twin of 55, give or take 1 for rounding in the filter.
TEST_F(ImagesViewPicture, Monochrome1DrawsInvertedAgainstItsTwin) {
    const FiledSeries plain = FileSeries("ct");
    const FiledSeries twin = FileSeries("ct-mono1");
    const auto plainView = ShowSeries(plain.series, 0, 0, 128, 128);
    // The left edge of 128 puts this view directly beside the first, hence the x + 128 when its
    // pixels are read.
    const auto twinView = ShowSeries(twin.series, 0, 128, 128, 128);
    Redraw();
    SaveWindowPng("images-view-monochrome1.png");
    int compared = 0;
    // Starts and ends 8 pixels inside the view, which keeps the border out of the samples.
    for (int y = 8; y < 120; y += 4) {
        for (int x = 8; x < 120; x += 4) {
            const Rgba a = WindowPixel(x, y), b = WindowPixel(x + 128, y);
            EXPECT_NEAR(int(a.r) + int(b.r), 255, 1) << x << ", " << y;
            // The alpha is copied from the pixel itself, so only red, green and blue have to
            // agree.
            EXPECT_TRUE(widgettest::Same(b, Rgba{b.r, b.r, b.r, b.a})) << "grey";
            ++compared;
        }
    }
    // The positions 8, 12, ... 116 are 28 on each axis; the count shows that the loops really
    // compared something.
    EXPECT_EQ(compared, 28 * 28);
}

// Recomputes GL's linear filtering from the texels read back and compares it with the window, so a
// flipped, shifted or wrongly scaled picture fails even when its texture is right.
TEST_F(ImagesViewPicture, TheFirstRowIsDrawnAtTheTopEachTexelWhereTheFitPutsIt) {
    const FiledSeries filed = FileSeries("ct");
    const auto view = ShowSeries(filed.series);  // 32 x 32 into 256 x 256: 8 pixels a texel
    const std::vector<std::uint8_t> texels = TextureBytes(*view);
    ASSERT_EQ(texels.size(), 32u * 32u);
    EXPECT_FALSE(view->IsUpright());
    Redraw();
    SaveWindowPng("images-view-ct.png");
    // Inside the border, which is drawn over the picture's edges.
    for (int y = 2; y < 254; y += 3) {
        // A step of 3 shares no factor with the 8 pixels of a texel, so the samples fall on every
        // position within a texel, not only on its centre.
        for (int x = 2; x < 254; x += 3) {
            const Rgba p = WindowPixel(x, y);
            // The half pixel gives the pixel's centre. Pixel 5 lies at 5.5 / 8 = 0.6875 texels,
            // 0.1875 past the first texel's centre, so it mixes 0.8125 of texel 0 with 0.1875 of
            // texel 1. Pixel 2 lies before that centre and is clamped to texel 0.
            const double expected = Bilinear(texels, 32, 32, (x + 0.5) / 8.0, (y + 0.5) / 8.0);
            // An assertion rather than an expectation: a misplaced picture would otherwise report
            // up to 84 x 84 failures.
            ASSERT_NEAR(int(p.r), expected, 1.0) << "pixel " << x << ", " << y;
            ASSERT_EQ(p.r, p.g);
            ASSERT_EQ(p.r, p.b);
        }
    }
}

// Checks the colours twice, against the formula the capture was made from and against dcm2pnm, so
// an exchange of channels or of rows and columns shows up.
TEST_F(ImagesViewPicture, RgbKeepsTheColoursItWasMadeOf) {
    const FiledSeries filed = FileSeries("rgb");
    const auto view = ShowSeries(filed.series);
    ASSERT_EQ(view->GetTextureSize(), (std::array<std::int32_t, 4>{48, 32, 1, 3}));
    const std::vector<std::uint8_t> texels = TextureBytes(*view);
    // The capture's picture: red x * 5, green y * 7, blue (x + y) * 3.
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 48; ++x) {
            // Rows follow each other without padding, three bytes a pixel. Pixel (10, 2) starts at
            // (2 * 48 + 10) * 3 = 318 and holds 50, 14, 36.
            const std::size_t at = (std::size_t(y) * 48 + x) * 3;
            // At 48 x 32 the largest values are 235, 217 and 234, so none of the three remainders
            // changes a value.
            ASSERT_EQ(texels[at], (x * 5) % 256) << x << ", " << y;
            ASSERT_EQ(texels[at + 1], (y * 7) % 256) << x << ", " << y;
            ASSERT_EQ(texels[at + 2], ((x + y) * 3) % 256) << x << ", " << y;
        }
    }
    // The options are empty because a colour picture is compared without a window.
    EXPECT_EQ(texels, Dcm2pnm(Fixture("rgb/capture.dcm"), "").bytes);
}

namespace {

// Runs with series that file normally but whose images cannot become a texture.
class ImagesViewUnshown : public ImagesViewPicture, public ::testing::WithParamInterface<FolderCase> {};

constexpr FolderCase UnshownCases[] = {
    {"PaletteColour", "palette"},
    {"UndecodableJpeg2000", "series/jpeg2000"},
};

// The address of the image's picture; null without one.
const DicomImage* PictureOf(ImportDicomImage& image) {
    // Stays null when UsePicture does not call back. The address outlives the callback only to be
    // compared, never to be dereferenced.
    const DicomImage* address = nullptr;
    image.UsePicture([&](DicomImage& picture, ImageRecord&) { address = &picture; });
    return address;
}

}  // namespace

// Each update gives the view another chance to render, and the test checks that this costs neither
// a new picture nor a texture.
TEST_P(ImagesViewUnshown, DrawsNothingAndTriesEveryFrameWithoutDecodingAgainOrAllocating) {
    const FiledSeries filed = FileSeries(GetParam().folder);
    const auto view = ShowSeries(filed.series);
    const ImportDicomImage::Pointer image = filed.series->GetImage(filed.series->GetCurrentImageIndex());
    ASSERT_TRUE(image);
    // Taken after SetSeries has made its first attempt, so it is the state that the hundred frames
    // must leave as it is. It may be null, and then has to stay null.
    const DicomImage* picture = PictureOf(*image);
    for (int frame = 0; frame < 100; ++frame) {
        root->Update();
        ASSERT_FALSE(view->HasTexture()) << "frame " << frame;
    }
    EXPECT_EQ(PictureOf(*image), picture) << "decoded once (or failed once) and kept";
    // The view's texture is looked up under its own name plus " RenderImage"; the lookup answers
    // with the entry called "Null" when nothing is stored there. View names are numbered, so
    // another view's texture cannot answer for this one.
    EXPECT_EQ(TextureManager::Instance().Get(view->name + " RenderImage")->GetName(), "Null")
        << "no texture was allocated";
    Redraw();
    for (const int at : {60, 128, 200}) EXPECT_TRUE(widgettest::IsColour(WindowPixel(at, at), 0, 0, 0));
}

INSTANTIATE_TEST_SUITE_P(Files, ImagesViewUnshown, ::testing::ValuesIn(UnshownCases),
                         [](const ::testing::TestParamInfo<FolderCase>& info) { return info.param.name; });

// GL by default expects each uploaded row to start at a multiple of four bytes. With 63 bytes a
// row, the second would then be read from byte 64 instead of 63, and each later row would slip one
// byte further.
TEST_F(ImagesViewPicture, AnOddWidthEightBitSeriesIsNotSkewed) {
    const FiledSeries filed = FileSeries("series/odd-63x17");
    const auto view = ShowSeries(filed.series);
    ASSERT_EQ(view->GetTextureSize(), (std::array<std::int32_t, 4>{63, 17, 1, 1}));
    // The index serves as the file number, which holds only while the files are written in the
    // order the series sorts them.
    const std::string file = "series/odd-63x17/slice" + std::to_string(filed.series->GetCurrentImageIndex()) + ".dcm";
    EXPECT_EQ(TextureBytes(*view), Dcm2pnm(Fixture(file), WindowOption(*filed.series)).bytes);
}

TEST_F(ImagesViewPicture, EachImageOfAMixedSizeSeriesShowsAtItsOwnSize) {
    const FiledSeries filed = FileSeries("series/mixed-sizes");
    const auto view = ShowSeries(filed.series);
    for (std::size_t index = 0; index < 4; ++index) {
        // This changes the series alone; the view notices the new index in the OnUpdate that
        // follows.
        filed.series->SetCurrentImageIndex(index);
        view->OnUpdate();
        // The sides run 64, 32, 64, 32, so every step after the first makes the view change its
        // texture's size, both down and up.
        const std::int32_t side = index % 2 == 0 ? 64 : 32;
        ASSERT_EQ(view->GetTextureSize(), (std::array<std::int32_t, 4>{side, side, 1, 1})) << index;
        const std::string file = "series/mixed-sizes/slice" + std::to_string(index) + "-0000.dcm";
        EXPECT_EQ(TextureBytes(*view), Dcm2pnm(Fixture(file), "+Ww 40 400").bytes) << index;
    }
}

// The fit takes the smaller of 256 / 64 = 4 and 256 / 32 = 8, which leaves 128 of the 256 rows
// empty, half above and half below.
TEST_F(ImagesViewPicture, AWidePictureIsLetterboxedAndCentred) {
    const FiledSeries filed = FileSeries("wide-64x32");
    const auto view = ShowSeries(filed.series);
    ASSERT_EQ(view->GetTextureSize(), (std::array<std::int32_t, 4>{64, 32, 1, 1}));
    Redraw();
    SaveWindowPng("images-view-letterbox.png");
    // 64 x 32 fitted into 256 x 256 is 256 x 128, from row 64 to row 191.
    for (const int x : {4, 128, 251}) {
        // Rows 63 and 192 are the empty ones nearest the picture, so a shift of a single row
        // towards either is caught together with the check below.
        for (const int y : {2, 40, 63, 192, 220, 253}) EXPECT_TRUE(widgettest::IsColour(WindowPixel(x, y), 0, 0, 0)) << x << ", " << y;
        for (const int y : {64, 100, 128, 191}) EXPECT_TRUE(widgettest::IsColour(WindowPixel(x, y), 255, 255, 255)) << x << ", " << y;
    }
}

TEST_F(ImagesViewPicture, APreviewFormShowsTheImageWithItsTwoTextLines) {
    // The form is 550 wide at left 300 and so reaches column 850. The larger screen and a new root
    // are set up before anything is added to them.
    widgettest::OffscreenScreen screen(1000, 800);
    root = std::make_shared<testsupport::StandInRoot>();
    SetLockedDocument(root);
    const FiledSeries filed = FileSeries("ct");
    const auto form = std::make_shared<DicomSeriesPreviewForm>("DicomSeriesPreviewForm", 0, 300, 550, 550);
    root->AddChild(form);
    form->SetSeries(filed.series);
    form->Show(true);
    root->Update();
    Redraw();
    SaveWindowPng("dicom-series-preview-form.png");
    const std::shared_ptr<ImagesView> view = form->GetView();
    const int viewLeft = Control::GetAbsoluteLeft(view);
    // Turns the inverted position into a row counted from the top, the way TextColumns takes it.
    const int viewTop = GL::ScaledCellHeight - Control::GetAbsoluteTopInverted(view);
    EXPECT_EQ(form->GetText(), "Fixture series\t(7/12)\n[3] 20240102 101500");
    // The first line at the top left, the second at the bottom left, in the
    // text colour over the picture.
    const auto [firstFrom, firstTo] = TextColumns(viewLeft, viewTop + 5, 300, LineHeight());
    EXPECT_GE(firstFrom, 5);
    EXPECT_LT(firstFrom, 12);
    const auto [secondFrom, secondTo] =
        TextColumns(viewLeft, viewTop + view->height - DefaultFont->GetSize() - 5, 300, LineHeight() - 2);
    EXPECT_GE(secondFrom, 5);
    EXPECT_LT(secondFrom, 12);
    // A width of over 100 columns tells a line of text from a stray pixel in the text's colour.
    EXPECT_GT(secondTo, firstFrom + 100) << "\"[3] 20240102 101500\"";

    // With the mouse over the view the lines give way to the tooltip.
    Control::SetMouseOver(view);
    Redraw();
    const auto [hiddenFrom, hiddenTo] = TextColumns(viewLeft + 2, viewTop + 5, 4, LineHeight());
    EXPECT_EQ(hiddenFrom, -1);
}

TEST_F(ImagesViewPicture, ThePropertiesFormShowsTheRows) {
    widgettest::OffscreenScreen screen(1000, 800);
    root = std::make_shared<testsupport::StandInRoot>();
    SetLockedDocument(root);
    const FiledSeries filed = FileSeries("ct");
    const auto view = ShowSeries(filed.series, 600, 600, 64, 64);
    view->ShowProperties();
    ASSERT_TRUE(view->GetPropertiesForm());
    root->Update();
    Redraw();
    SaveWindowPng("image-sub-properties-form.png");
    const Control::ControlPtr grid = view->GetPropertiesForm()->grid;
    const int gridLeft = Control::GetAbsoluteLeft(grid);
    const int gridTop = GL::ScaledCellHeight - Control::GetAbsoluteTopInverted(grid);
    // Begins two line heights below the grid's top, so that text at its head alone does not
    // satisfy the check. A first column below 0 means that no text was found.
    const auto [from, to] = TextColumns(gridLeft, gridTop + 2 * LineHeight(), 700, 20 * LineHeight());
    EXPECT_GE(from, 0) << "rows drawn";
}
