#include "import/preview/DicomSeriesPreviewForm.h"

#include <utility>

#include "gl/view/Viewport.h"
#include "gui/fonts/StartupFonts.h"
#include "gui/layouts/ListLayouts.h"
#include "gui/layouts/SingleChildLayouts.h"
#include "import/preview/ImagesView.h"
#include "import/preview/SeriesText.h"
#include "import/tree/ImportDicomSeries.h"

namespace {

// The view fills the form less this on each side's total.
constexpr int ViewInset = 20;

// Where the next form goes, relative to the place it is asked for. Forms
// are made on several threads, so a placement is one locked step.
struct Cascade {
    std::mutex lock;
    int left = 0;
    int top = 0;
};

Cascade& TheCascade() {
    static Cascade cascade;
    return cascade;
}

int LineHeight() { return DefaultFont ? DefaultFont->GetLineHeight() : 0; }

// The next offset: one line further unless that would be more than the
// room the screen leaves beside a form of that size.
int NextOffset(int offset, int line, int screen, int size) {
    const int next = offset + line;
    return next > screen - size ? 0 : next;
}

// The offsets for a form of that size (left, top); moves the cascade on.
std::pair<int, int> TakeCascadePlace(int widthValue, int heightValue) {
    Cascade& cascade = TheCascade();
    std::lock_guard hold(cascade.lock);
    const std::pair<int, int> place{cascade.left, cascade.top};
    const int line = LineHeight();
    cascade.left = NextOffset(cascade.left, line, GL::ScaledCellWidth, widthValue);
    cascade.top = NextOffset(cascade.top, line, GL::ScaledCellHeight, heightValue);
    return place;
}

}  // namespace

DicomSeriesPreviewForm::DicomSeriesPreviewForm(String name, int topValue, int leftValue, int widthValue,
                                               int heightValue)
    : Form(std::move(name), topValue, leftValue, widthValue, heightValue, true),
      view(std::make_shared<ImagesView>("ImagePreview", 0, 0, widthValue - ViewInset, heightValue - ViewInset,
                                        false)) {
    const auto [leftOffset, topOffset] = TakeCascadePlace(widthValue, heightValue);
    SetPosition(topValue + topOffset, leftValue + leftOffset);
    AddChild(view);
    const auto column = std::make_shared<VerticalLayout>();
    column->AddChild(std::make_shared<StretchFullLayout>(view));
    content = column;
    Relayout();
    resizableLeft = true;
    resizableRight = true;
    resizableTop = true;
    resizableBottom = true;
    // Runs after the form's own slot has hidden it; ends with the form.
    closeClearsSeries = closeBox->click.connect([this](std::shared_ptr<Button>) { ClearSeries(); });
}

DicomSeriesPreviewForm::~DicomSeriesPreviewForm() { ClearSeries(); }

void DicomSeriesPreviewForm::OnUpdate() {
    const std::shared_ptr<ImportDicomSeries> shown = GetSeries();
    if (!shown) return;
    SetTitle(FillSeriesText(SeriesTextTemplate(*shown), *shown));
}

void DicomSeriesPreviewForm::SetSeries(const std::shared_ptr<ImportDicomSeries>& value) {
    {
        std::lock_guard hold(lock);
        series = value;
    }
    // Outside the lock: the view may post its render.
    view->SetSeries(value);
}

std::shared_ptr<ImportDicomSeries> DicomSeriesPreviewForm::GetSeries() const {
    std::lock_guard hold(lock);
    return series;
}

void DicomSeriesPreviewForm::ClearSeries() { SetSeries(nullptr); }
