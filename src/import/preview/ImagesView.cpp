// ImagesView: the series it shows, its text, its menu and the forms it opens.
// Mouse handling is in ImagesViewInput.cpp, rendering in ImagesViewRender.cpp.
#include "import/preview/ImagesView.h"

#include <atomic>
#include <utility>
#include <vector>

#include "gui/controls/ControlLifetime.h"
#include "gui/controls/DrawOrigin.h"
#include "gui/controls/TreeState.h"
#include "gui/fonts/StartupFonts.h"
#include "gui/properties/PropertiesForm.h"
#include "gui/widgets/Menu.h"
#include "import/preview/DicomSeriesPreviewForm.h"
#include "import/preview/ImportVolumeHook.h"
#include "import/preview/SeriesText.h"
#include "import/tree/ImportDicomSeries.h"

namespace {

// Pairs the caption shown in the properties form with the attribute whose text is read from the
// image.
struct PropertyRow {
    const char* label;
    DicomTag tag;
};

// The attributes "Properties" lists, in order.
constexpr PropertyRow PropertyRows[] = {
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
// Adding or removing a row fails to compile until this count is changed as well.
static_assert(std::size(PropertyRows) == 26);

constexpr int PreviewTop = 0;
constexpr int PreviewLeft = 300;
// The preview form makes its view 20 smaller each way, so 550 gives a picture area of 530 by 530
// at first.
constexpr int PreviewSize = 550;
constexpr int PropertiesTop = 50;
constexpr int PropertiesLeft = 50;
constexpr int TextMargin = 5;

// Counts "Preview" openings over the process; it names the forms apart.
std::int64_t NextPreviewNumber() {
    static std::atomic<std::int64_t> opened{0};
    // Counts from 1, so the first form is "DicomSeriesPreviewForm1". OpenPreview takes its number
    // before it checks for a series, so numbers can be skipped.
    return ++opened;
}

// The first two lines of a text.
std::pair<String, String> FirstTwoLines(const String& text) {
    // For "A\nB\nC" this gives "A" and "B"; for "A" alone the second text is empty, so callers
    // need not check the number of lines.
    const std::vector<String> lines = text.Split('\n');
    return {lines.empty() ? String() : lines[0], lines.size() < 2 ? String() : lines[1]};
}

}  // namespace

ImagesView::ImagesView(String name, int topValue, int leftValue, int widthValue, int heightValue, bool withPreview)
    : ImageViewBase(std::move(name), topValue, leftValue, widthValue, heightValue), withPreview(withPreview) {}

ImagesView::~ImagesView() = default;

void ImagesView::SetSeries(const std::shared_ptr<ImportDicomSeries>& value) {
    {
        std::lock_guard hold(lock);
        series = value;
        // Returns before the render is asked for, so the picture, the text template and the
        // tooltip stay as they were.
        if (!series) return;
        // Sorting comes first because the current index is a position in the sorted list; the
        // image chosen and loaded below depends on that order.
        series->SortImages();
        SetTextTemplate(SeriesTextTemplate(*series));
        const std::size_t count = series->GetImageCount();
        // An index that is unset or beyond the end falls back to the middle: 41 images give 20 and
        // a single image gives 0. A valid index is kept, so a second view of the series opens at
        // the image the first one shows.
        if (series->GetCurrentImageIndex() >= count) series->SetCurrentImageIndex(count / 2);
        if (const ImportDicomImage::Pointer image = series->GetImage(series->GetCurrentImageIndex()))
            image->LoadImage();
    }
    // Outside the lock: a posted render takes it.
    Rerender("ImagesView::UpdateRenderImage");
}

std::shared_ptr<ImportDicomSeries> ImagesView::GetSeries() const {
    std::lock_guard hold(lock);
    return series;
}

std::shared_ptr<DicomSeriesPreviewForm> ImagesView::GetPreviewForm() const {
    std::lock_guard hold(lock);
    return previewForm;
}

void ImagesView::OnUpdate() {
    // Read before the base class runs, since its OnUpdate may make the texture. Asking afterwards
    // would let the comparison below render a second time in the same frame.
    const bool rendersAnyway = !HasTexture();
    ImageViewBase::OnUpdate();
    const std::shared_ptr<ImportDicomSeries> shown = GetSeries();
    if (!shown) return;
    if (!rendersAnyway) {
        // Another view of the series moved its image or its window.
        const ImportDicomSeries::Window window = shown->GetWindow();
        const bool moved = GetDisplayedIndex() != std::int64_t(shown->GetCurrentImageIndex());
        // The comparison is exact, so any change of centre or width, however small, renders again.
        const bool rewindowed = window.centre != renderedCentre.load() || window.width != renderedWidth.load();
        if (moved || rewindowed) RenderImage();
    }
    // Filled anew on each update, because the text depends on the image the series is at. OnDraw
    // takes its two lines from this tooltip.
    SetTooltip(FillSeriesText(GetTextTemplate(), *shown));
}

void ImagesView::OnDraw() {
    ImageViewBase::OnDraw();
    if (IsMouseOver() || !DefaultFont) return;
    // The base class's drawing frame ended when its OnDraw returned, so the text needs one of its
    // own for its positions to count from the view's corner.
    const OwnDrawingFrame ownFrame;
    const auto [first, second] = FirstTwoLines(GetTooltip());
    const Color color = foregroundColor;
    DefaultFont->DrawText(color, TextMargin, TextMargin, first);
    // Placed up from the bottom edge: in a view 200 high with a font size of 12 the line starts at
    // 200 - 12 - 5 = 183.
    DefaultFont->DrawText(color, TextMargin, height - DefaultFont->GetSize() - TextMargin, second);
}

std::shared_ptr<Menu> ImagesView::MakeContextMenu() {
    // The entries hold the view weakly: the view keeps the menu.
    const std::weak_ptr<ImagesView> weak = SharedAs<ImagesView>();
    const auto menu = std::make_shared<Menu>();
    // The view inside a preview form is made without this option, so a preview does not open
    // further previews.
    if (withPreview) {
        menu->AddItem("Preview", [weak] {
            if (const auto view = weak.lock()) view->OpenPreview();
        });
    }
    menu->AddItem("Import Volume", [weak] {
        // The series is fetched when the entry is chosen, not when the menu is made, so the import
        // gets the one the view holds at that moment.
        if (const auto view = weak.lock()) AskImportVolume(view->GetSeries());
    });
    menu->AddItem("Properties", [weak] {
        if (const auto view = weak.lock()) view->ShowProperties();
    });
    return menu;
}

void ImagesView::OnRightClick(MouseEventArgs& e) {
    if (e.consumed) return;
    // Made at the first right click and used again after that. It stays valid when the view gets
    // another series, because the entries hold the view and not the series.
    if (!contextMenu) contextMenu = MakeContextMenu();
    contextMenu->Show(true);
    e.consumed = true;
}

void ImagesView::OpenPreview() {
    const std::int64_t number = NextPreviewNumber();
    const std::shared_ptr<ImportDicomSeries> shown = GetSeries();
    if (!shown) return;
    const auto form = std::make_shared<DicomSeriesPreviewForm>("DicomSeriesPreviewForm" + String(number),
                                                               PreviewTop, PreviewLeft, PreviewSize, PreviewSize);
    // Ties the form's place in the document to an object the view owns, so the form leaves the
    // document when it is replaced or the view is destroyed.
    auto lifetime = std::make_unique<ControlLifetime>(GetLockedDocument(), form);
    std::shared_ptr<DicomSeriesPreviewForm> replacedForm;
    std::unique_ptr<ControlLifetime> replacedLifetime;
    {
        std::lock_guard hold(lock);
        // Form and lifetime are exchanged under one hold of the lock, so the stored pair belongs
        // together even if two openings overlap.
        replacedForm = std::exchange(previewForm, form);
        replacedLifetime = std::exchange(previewLifetime, std::move(lifetime));
    }
    // The replaced form leaves the document as its lifetime ends, here and
    // outside the view's lock, as does the rest below: setting the series
    // posts a render.
    replacedLifetime.reset();
    replacedForm.reset();
    form->SetSeries(shown);
    form->Show(true);
}

void ImagesView::ShowProperties() {
    const std::shared_ptr<ImportDicomSeries> shown = GetSeries();
    if (!shown) return;
    const auto form = std::make_shared<PropertiesForm>("ImageSubPropertiesForm", PropertiesTop, PropertiesLeft);
    // The view keeps the form as well, so it has an owner even when there is no document to add it
    // to.
    SetPropertiesForm(form);
    const ImportDicomImage::Pointer image = shown->GetImage(shown->GetCurrentImageIndex());
    // The values are read once, so a form already open does not follow later steps through the
    // series. Without a current image the rows are still listed, with empty values.
    for (const PropertyRow& row : PropertyRows)
        form->AddProperty(row.label, image ? image->GetTagString(row.tag) : String());
    // Added only after its rows are complete, so the document does not receive a half-filled form.
    if (const std::shared_ptr<Control> document = GetLockedDocument()) document->AddChild(form);
    form->Show(true);
}
