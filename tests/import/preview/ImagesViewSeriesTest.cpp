// An ImagesView given a series, as the study form and the preview form give
// it: the image it starts at, the text it shows, the preview forms it opens
// (one at a time in the document, cascading over the screen), the
// properties of the shown image against dcmdump's reading of the same file,
// and the codecs the first view registers.
#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmdata/dcrleerg.h>
#include <dcmtk/dcmdata/dcxfer.h>
#include <dcmtk/dcmjpeg/djrplol.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "gui/properties/PropertiesForm.h"
#include "gui/properties/PropertiesGrid.h"
#include "gui/properties/Property.h"
#include "gui/support/InputThreadFixture.h"
#include "gui/widgets/Label.h"
#include "import/preview/DicomSeriesPreviewForm.h"
#include "import/preview/ImagesView.h"
#include "import/preview/PreviewSupport.h"

using namespace previewtest;

namespace {

// Places views in the document, because the forms they open are added there as well and the tests
// look for them among its children.
class ImagesViewSeries : public widgettest::InputThreadFixture {
protected:
    std::shared_ptr<ImagesView> MakeView(bool withPreview = true) {
        auto view = std::make_shared<ImagesView>("ImagePreview", 100, 100, 256, 256, withPreview);
        doc->AddChild(view);
        return view;
    }
    // The document's children that are preview forms.
    std::vector<std::shared_ptr<DicomSeriesPreviewForm>> PreviewFormsInDocument() const {
        // The returned pointers own the forms, so a test that checks a form's release must not be
        // holding such a list at that moment.
        std::vector<std::shared_ptr<DicomSeriesPreviewForm>> forms;
        // Walks a copy of the child list; the cast yields null for every other kind of control and
        // so filters them out.
        for (const Control::ControlPtr& child : doc->CopyChildren())
            if (auto form = std::dynamic_pointer_cast<DicomSeriesPreviewForm>(child)) forms.push_back(form);
        return forms;
    }
};

// One starting index for a series of five images and the index that SetSeries must settle on.
struct StartCase {
    const char* name;
    std::size_t index;  // the series' current index before SetSeries
    std::size_t shown;  // the index shown after it
};

void PrintTo(const StartCase& c, std::ostream* out) { *out << c.name; }

class ImagesViewStart : public ImagesViewSeries, public ::testing::WithParamInterface<StartCase> {};

// Five images have their middle at 5 / 2 = 2. Indices 4 and 5 lie on either side of the limit, so
// a comparison that is off by one fails one of them.
constexpr StartCase StartCases[] = {
    {"PastTheEndShowsTheMiddle", 9, 2},
    {"AtTheCountShowsTheMiddle", 5, 2},
    {"UnsetShowsTheMiddle", ImportDicomSeries::NoCurrentImage, 2},
    {"AValidIndexStays", 1, 1},
    {"TheLastIndexStays", 4, 4},
};

}  // namespace

// The index is set on the series before the view gets it. SetSeries must write a corrected index
// back to the series, not merely show another image, which is why both are checked.
TEST_P(ImagesViewStart, SetSeriesShowsTheSeriesCurrentImageOrTheMiddleOne) {
    const FiledSeries filed = FileSeries("ct", 5);
    ASSERT_EQ(filed.series->GetImageCount(), 5u);
    filed.series->SetCurrentImageIndex(GetParam().index);
    const auto view = MakeView();
    view->SetSeries(filed.series);
    EXPECT_EQ(filed.series->GetCurrentImageIndex(), GetParam().shown);
    // The displayed index is a signed 64-bit number, hence the cast of the expected one.
    EXPECT_EQ(view->GetDisplayedIndex(), std::int64_t(GetParam().shown)) << "rendered at once on this thread";
    EXPECT_TRUE(view->HasTexture());
}

INSTANTIATE_TEST_SUITE_P(Indices, ImagesViewStart, ::testing::ValuesIn(StartCases),
                         [](const ::testing::TestParamInfo<StartCase>& info) { return info.param.name; });

// The constructor appends a running number to the given name. Views made by earlier tests have
// already advanced it, so only the difference between two views made in a row can be checked.
TEST_F(ImagesViewSeries, NamesCountEveryViewMadeAndTheBorderIsTheBackground) {
    const auto first = std::make_shared<ImagesView>("ImagePreview", 0, 0, 10, 10, false);
    const auto second = std::make_shared<ImagesView>("ImagePreview", 0, 0, 10, 10, false);
    ASSERT_EQ(first->name.rfind("ImagePreview", 0), 0u);
    // "ImagePreview" has 12 letters, so the number starts at position 12.
    const long number = std::stol(first->name.substr(12));
    EXPECT_EQ(second->name, "ImagePreview" + std::to_string(number + 1));
    EXPECT_EQ(Color(first->borderColor), Color(0, 0, 0, 255));
}

TEST_F(ImagesViewSeries, TheTemplateAndTooltipNameTheSeriesAndTheShownImage) {
    const FiledSeries filed = FileSeries("ct", 5);
    const auto view = MakeView();
    view->SetSeries(filed.series);
    // The template keeps its placeholders; the view fills them into the tooltip on each update.
    EXPECT_EQ(view->GetTextTemplate(), "Fixture series\t(%CurrentImage/%SeriesImageCount)\n[3] 20240102 101500");
    // The middle of five images is index 2, which the text counts from one as 3.
    view->OnUpdate();
    EXPECT_EQ(view->GetTooltip(), "Fixture series\t(3/5)\n[3] 20240102 101500");

    // Another view of the series moves it: this one follows at its next frame.
    filed.series->SetCurrentImageIndex(4);
    view->OnUpdate();
    EXPECT_EQ(view->GetTooltip(), "Fixture series\t(5/5)\n[3] 20240102 101500");
    EXPECT_EQ(view->GetDisplayedIndex(), 4);

    // The preview form's caption is the same text.
    const auto form = std::make_shared<DicomSeriesPreviewForm>("DicomSeriesPreviewForm", 0, 300, 550, 550);
    // This form is made after the series moved, so it takes over index 4 and shows it as 5.
    form->SetSeries(filed.series);
    form->OnUpdate();
    EXPECT_EQ(form->GetText(), "Fixture series\t(5/5)\n[3] 20240102 101500");
}

// Opening a second preview must remove the first form from the document and release it, while the
// numbering of names goes on.
TEST_F(ImagesViewSeries, PreviewTwiceLeavesOnlyTheSecondFormInTheDocument) {
    const FiledSeries filed = FileSeries("ct");
    const auto view = MakeView();
    view->SetSeries(filed.series);
    view->OpenPreview();
    // A weak pointer, since a shared one held here would itself keep the first form alive and
    // defeat the check for its release.
    const std::weak_ptr<DicomSeriesPreviewForm> first = view->GetPreviewForm();
    ASSERT_FALSE(first.expired());
    // The locked pointer lives only until the end of this statement. The number has to be read
    // now, because the form is gone after the second opening.
    const long firstNumber = std::stol(first.lock()->name.substr(std::string("DicomSeriesPreviewForm").size()));
    view->OpenPreview();
    const std::shared_ptr<DicomSeriesPreviewForm> second = view->GetPreviewForm();

    EXPECT_TRUE(first.expired()) << "the replaced form is released";
    EXPECT_EQ(PreviewFormsInDocument(), std::vector<std::shared_ptr<DicomSeriesPreviewForm>>{second});
    EXPECT_EQ(second->name, "DicomSeriesPreviewForm" + std::to_string(firstNumber + 1));
    EXPECT_FALSE(second->IsHidden());
    EXPECT_EQ(second->GetSeries(), filed.series);
    EXPECT_EQ(second->GetView()->GetSeries(), filed.series);
    // The view inside a preview has no preview option of its own, so a preview does not offer to
    // open another.
    EXPECT_FALSE(second->GetView()->HasPreviewOption());
    EXPECT_EQ(second->GetView()->name.rfind("ImagePreview", 0), 0u);
    EXPECT_EQ(int(second->width), 552) << "550, rounded up to a multiple of four";

    // Closing lets the series go, from the form and from its view.
    second->closeBox->PerformClick();
    // The test's own pointer keeps the closed form alive, so its state can still be read here.
    EXPECT_TRUE(second->IsHidden());
    EXPECT_FALSE(second->GetSeries());
    EXPECT_FALSE(second->GetView()->GetSeries());
}

// Without a series there must be neither a form held by the view nor one left in the document.
TEST_F(ImagesViewSeries, PreviewWithoutASeriesOpensNothing) {
    const auto view = MakeView();
    view->OpenPreview();
    EXPECT_FALSE(view->GetPreviewForm());
    EXPECT_TRUE(PreviewFormsInDocument().empty());
}

// The position is carried from one form to the next across the whole program, so the first form
// here may already be shifted. Each step is therefore judged against the form before it. Top and
// left restart independently of each other.
TEST_F(ImagesViewSeries, TwoPreviewFormsCascadeOneLineLowerAndRightAndRestartNearTheEdges) {
    const int line = LineHeight();
    // With a line height of zero the forms would never move and neither edge would be reached.
    ASSERT_GT(line, 0);
    constexpr int Top = 0, Left = 300, Size = 550;
    auto previous = std::make_shared<DicomSeriesPreviewForm>("Cascade", Top, Left, Size, Size);
    bool restartedTop = false, restartedLeft = false;
    // Sixty forms are enough for lines of 8 pixels or more: the longer way is 1000 - 550 = 450
    // pixels, and 450 / 8 is about 56.
    for (int made = 0; made < 60 && !(restartedTop && restartedLeft); ++made) {
        const auto next = std::make_shared<DicomSeriesPreviewForm>("Cascade", Top, Left, Size, Size);
        const int topOffset = previous->top - Top, leftOffset = previous->left - Left;
        // The room below is 800 - 550 = 250. With lines of 20, an offset of 220 still moves on to
        // 240, but from 240 the next would be 260, so the form returns to the given top.
        if (topOffset + line > 800 - Size) {
            EXPECT_EQ(int(next->top), Top) << "back at the given top";
            restartedTop = true;
        } else {
            EXPECT_EQ(int(next->top), previous->top + line) << "one line lower";
        }
        // The room to the right is 450, so with lines of 20 this restart comes only after an
        // offset of 440, well after the first restart of the top.
        if (leftOffset + line > 1000 - Size) {
            EXPECT_EQ(int(next->left), Left) << "back at the given left";
            restartedLeft = true;
        } else {
            EXPECT_EQ(int(next->left), previous->left + line) << "one line further right";
        }
        // Keeps the newest form as the one to compare with; its position, restarted or not, is
        // where the next step begins.
        previous = next;
    }
    EXPECT_TRUE(restartedTop && restartedLeft);
}

namespace {

// dcmdump's value of one attribute of the file: the text between brackets,
// or a number as printed; empty when the file lacks it.
std::string DumpedValue(const String& file, DicomTag tag) {
    char key[16];
    std::snprintf(key, sizeof key, "%04x,%04x", tag.group, tag.element);
    // The option -Un makes dcmdump print UIDs as numbers instead of names, which is the form the
    // properties show; +P limits the output to the one attribute.
    const std::string line = importtest::CommandOutput("dcmdump -Un +P " + std::string(key) + " '" + file + "'");
    // "(gggg,eeee) VR value ...": the value starts after the VR.
    const std::string::size_type close = line.find(") ");
    // In "(0028,0010) US 32" the match is at 10 and the value at 15. The length check makes sure
    // that there is at least one character to look at; an attribute the file lacks prints nothing
    // and ends here.
    if (close == std::string::npos || line.size() < close + 6) return {};
    const std::string value = line.substr(close + 5);
    // For "[HFS]" the closing bracket is at 4, so 3 characters are taken from position 1.
    if (value[0] == '[') return value.substr(1, value.find(']') - 1);
    // A number is followed by padding and dcmdump's own remarks, so it ends at the first space.
    return value.substr(0, value.find(' '));
}

// A label of the properties form with the attribute whose value must stand beside it.
struct Row {
    const char* label;
    DicomTag tag;
};

// The order counts: the test pairs these entries with the form's rows by position, so a row moved
// or added in the form has to be moved or added here.
const Row ExpectedRows[] = {
    {"Image Type", {0x0008, 0x0008}},
    {"SOP Class UID", {0x0008, 0x0016}},
    {"SOP Instance UID", {0x0008, 0x0018}},
    {"Acquisition Date", {0x0008, 0x0022}},
    {"Acquisition Time", {0x0008, 0x0032}},
    {"Acquisition Number", {0x0020, 0x0012}},
    {"Patient Position", {0x0018, 0x5100}},
    {"Patient Orientation", {0x0020, 0x0020}},
    {"Image Position Patient", {0x0020, 0x0032}},
    {"Image Orientation Patient", {0x0020, 0x0037}},
    {"Instance Number", {0x0020, 0x0013}},
    {"Photometric Interpretation", {0x0028, 0x0004}},
    {"Pixel Spacing", {0x0028, 0x0030}},
    {"Slice Thickness", {0x0018, 0x0050}},
    {"Rows", {0x0028, 0x0010}},
    {"Columns", {0x0028, 0x0011}},
    {"Bits Allocated", {0x0028, 0x0100}},
    {"Bits Stored", {0x0028, 0x0101}},
    {"High Bit", {0x0028, 0x0102}},
    {"Pixel Representation", {0x0028, 0x0103}},
    {"Smallest Image Pixel Value", {0x0028, 0x0106}},
    {"Largest Image Pixel Value", {0x0028, 0x0107}},
    {"Window Center", {0x0028, 0x1050}},
    {"Window Width", {0x0028, 0x1051}},
    {"Rescale Slope", {0x0028, 0x1053}},
    {"Rescale Intercept", {0x0028, 0x1052}},
};

}  // namespace

// Compares every row with an independent reading of the file, so both a wrong tag and a
// differently formatted value fail, each under its label.
TEST_F(ImagesViewSeries, PropertiesListTheTwentySixAttributesOfTheShownImageAsDcmdumpReadsThem) {
    const FiledSeries filed = FileSeries("ct");
    const auto view = MakeView();
    view->SetSeries(filed.series);
    view->ShowProperties();
    const std::shared_ptr<PropertiesForm> form = view->GetPropertiesForm();
    ASSERT_TRUE(form);
    EXPECT_EQ(form->name, "ImageSubPropertiesForm");
    EXPECT_EQ(int(form->top), 50);
    EXPECT_EQ(int(form->left), 50);
    EXPECT_TRUE(doc->HasChild(form));
    EXPECT_FALSE(form->IsHidden());

    const std::vector<Control::ControlPtr> rows = form->grid->CopyChildren();
    ASSERT_EQ(rows.size(), 1u + std::size(ExpectedRows)) << "the header and 26 rows";
    // The middle of the 12 sorted slices, written in slice order.
    const String shownFile = Fixture("ct/slice0006.dcm");
    std::size_t absent = 0;
    for (std::size_t i = 0; i < std::size(ExpectedRows); ++i) {
        // The first child of the grid is the header, so entry i belongs to child i + 1.
        const auto row = std::dynamic_pointer_cast<Property>(rows[i + 1]);
        ASSERT_TRUE(row);
        EXPECT_EQ(row->keyLabel->GetText(), ExpectedRows[i].label);
        const std::string expected = DumpedValue(shownFile, ExpectedRows[i].tag);
        EXPECT_EQ(row->valueLabel->GetText(), expected) << ExpectedRows[i].label;
        if (expected.empty()) ++absent;
    }
    // The bounds guard the comparison itself. If dcmdump failed to run, all 26 expected values
    // would be empty and exceed the upper one; the lower one makes sure that absent attributes are
    // covered at all.
    EXPECT_GE(absent, 5u) << "absent attributes show empty values";
    EXPECT_LE(absent, 8u);

    // A second opening replaces the view's form; the first stays in the document.
    view->ShowProperties();
    // Unlike the preview, an earlier properties form is not removed: the view points at the newest
    // while the document keeps both.
    EXPECT_NE(view->GetPropertiesForm(), form);
    EXPECT_TRUE(doc->HasChild(form));
}

// The view is never given a series or drawn; making one has to be enough for DCMTK to encode in
// both syntaxes.
TEST_F(ImagesViewSeries, TheFirstViewRegistersTheJpegAndRleEncoders) {
    const auto view = std::make_shared<ImagesView>("ImagePreview", 0, 0, 10, 10, false);
    for (const E_TransferSyntax syntax : {EXS_JPEGProcess14SV1, EXS_RLELossless}) {
        // Loaded anew in each round, so that the second encoding starts from the file's own pixel
        // data and not from a dataset that already holds the first result.
        DcmFileFormat file;
        ASSERT_TRUE(file.loadFile(Fixture("ct/slice0000.dcm").c_str()).good());
        DcmDataset& dataset = *file.getDataset();
        const DJ_RPLossless lossless;
        // JPEG lossless takes its parameters from the object above, while RLE has none and gets
        // null. Without a registered encoder for the syntax this call returns an error.
        const OFCondition encoded = dataset.chooseRepresentation(syntax, syntax == EXS_RLELossless ? nullptr : &lossless);
        EXPECT_TRUE(encoded.good()) << DcmXfer(syntax).getXferName() << ": " << encoded.text();
        // Success alone says the conversion ran; this also asks whether the dataset could now be
        // written in that syntax.
        EXPECT_TRUE(dataset.canWriteXfer(syntax)) << DcmXfer(syntax).getXferName();
    }
}
