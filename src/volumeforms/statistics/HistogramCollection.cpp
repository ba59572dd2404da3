// The plot's data, geometry, texts and mouse handling; its drawing is in
// HistogramCollectionDraw.cpp.
#include "volumeforms/statistics/HistogramCollection.h"

#include <algorithm>
#include <cmath>

#include "platform/input/Cursors.h"
#include "volume/elements/Element.h"
#include "volumeforms/statistics/DoseVolumeHistogram.h"
#include "volumeforms/statistics/StatisticsState.h"

namespace {
constexpr int CrossCursor = 3;
}  // namespace

HistogramCollection::HistogramCollection(String controlName) : Panel(std::move(controlName), 0, 0, 0, 0) {}

HistogramCollection::~HistogramCollection() = default;

void HistogramCollection::SetRanges(double minimumDose, double maximumDose, double volumeScale) {
    std::lock_guard hold(lock_);
    ranges_ = Ranges{minimumDose, maximumDose, volumeScale};
}

void HistogramCollection::SetHistograms(const Records& records) {
    // Declared before the lock, so it is destroyed after the lock is released and the old entries
    // are let go outside it.
    Records replaced;
    std::lock_guard hold(lock_);
    replaced.swap(list_);
    list_ = records;
}

HistogramCollection::Ranges HistogramCollection::GetRanges() {
    std::lock_guard hold(lock_);
    return ranges_;
}

// The selection is read once, so the null test and the comparisons see the same pointer. Expired
// entries are skipped, and the returned shared pointer keeps the record alive after the lock is
// gone.
std::shared_ptr<DoseVolumeHistogram> HistogramCollection::FindSelected() {
    Element* const selected = StatisticsSelection;
    if (!selected) return nullptr;
    std::lock_guard hold(lock_);
    for (const std::weak_ptr<DoseVolumeHistogram>& entry : list_)
        if (std::shared_ptr<DoseVolumeHistogram> record = entry.lock(); record && record->structure == selected)
            return record;
    return nullptr;
}

// A control 500 wide leaves 500 - 90 = 410 pixels; one narrower than the margins still yields 1.
int HistogramCollection::PlotWidth() { return std::max(1, GetWidth() - int(LeftMargin + RightMargin)); }

int HistogramCollection::PlotHeight() { return std::max(1, GetHeight() - int(TopMargin + BottomMargin)); }

double HistogramCollection::RightEdgeDose() {
    const double maximum = GetRanges().maximumDose;
    // A range that ends at 0 (every dose 0, or no records) would divide
    // every dose by zero.
    return maximum > 0.0 ? maximum : 1.0;
}

// With a plot 400 wide and a right edge of 60 Gy, 30 Gy lies at x = 200. Doses past the right edge
// are not clamped.
double HistogramCollection::DoseToX(double dose) { return dose * PlotWidth() / RightEdgeDose(); }

// y grows downwards, so a value of 0.25 in a plot 200 high lies at y = 150.
double HistogramCollection::ValueToY(double value) { return PlotHeight() - value * PlotHeight(); }

// With the control at left 10 and a plot 400 wide, x = 290 gives (290 - 90) / 400 = 0.5. Over the
// margins the result falls below 0 or above 1; it is not clamped here.
double HistogramCollection::ToPlotFraction(const MouseEventArgs& e) {
    return (e.x - (GetLeft() + LeftMargin)) / PlotWidth();
}

// Curves and labels put dose 0 at the plot's left edge and the maximum at its
// right edge, so the dose under the mouse is the probe's fraction of that.
double HistogramCollection::ProbedDose() { return probe_ * RightEdgeDose(); }

double HistogramCollection::ProbedValue(const DoseVolumeHistogram& record) {
    const double dose = ProbedDose();
    return HistogramMode == HistogramModes::Differential ? record.DifferentialAt(dose) : record.CumulativeAt(dose);
}

// The added one is the line at x = 0: a width of 410 gives 410 / 50 = 8 steps and 9 lines, the
// last at 400.
int HistogramCollection::VerticalGridLineCount() { return std::max(1, PlotWidth() / GridStep) + 1; }

int HistogramCollection::DoseTickCount() { return std::max(1, PlotWidth() / DoseTickStep) + 1; }

// Inverts DoseToX at the pixel positions where DrawDoseAxis puts its ticks, so the two must keep
// the same step. With a plot 450 wide and a right edge of 60 Gy, tick 1 at pixel 45 reads 6.0.
std::vector<String> HistogramCollection::DoseTickLabels() {
    const int pw = PlotWidth();
    const double rightEdge = RightEdgeDose();
    std::vector<String> labels;
    for (int i = 0; i < DoseTickCount(); ++i)
        labels.push_back(String::Format("%3.1f", double(float(DoseTickStep * i * rightEdge / pw))));
    return labels;
}

std::vector<String> HistogramCollection::VolumeTickLabels() {
    // The volume scale is in cm^3 and the axis in mm^3, hence the factor 1000: a scale of 0.5 puts
    // 500 at the top and steps the labels by 50. The cumulative axis runs to 100 per cent.
    const double top = HistogramMode == HistogramModes::Differential ? GetRanges().volumeScale * 1000.0 : 100.0;
    std::vector<String> labels;
    // A running sum, as the axis has always been labelled.
    double value = 0.0;
    for (int i = 0; i < VolumeTicks; ++i) {
        labels.push_back(String::Format("%3.1lf", value));
        value += top / 10.0;
    }
    return labels;
}

// Scales the value as VolumeTickLabels scales its axis, so read-out and labels agree: a
// differential value of 0.2 at a scale of 0.5 cm^3 reads 100 mm^3, a cumulative 0.2 reads 20 %.
String HistogramCollection::ProbeText() {
    const std::shared_ptr<DoseVolumeHistogram> record = FindSelected();
    if (!record) return String();
    const double value = ProbedValue(*record);
    const double dose = ProbedDose();
    if (HistogramMode == HistogramModes::Differential)
        return String::Format("%.3lf mm^3 -> %f", value * GetRanges().volumeScale * 1000.0, dose);
    return String::Format("%.3lf%% -> %f", value * 100.0, dose);
}

String HistogramCollection::Title() {
    return HistogramMode == HistogramModes::Differential ? "Differential Histogram" : "Cumulative Histogram";
}

String HistogramCollection::VolumeAxisTitle() {
    return HistogramMode == HistogramModes::Differential ? "Volume (mm^3)" : "Volume (%)";
}

void HistogramCollection::OnUpdate() {
    std::lock_guard hold(lock_);
    // Only a list without entries clears the selection; entries whose records have expired still
    // count.
    if (list_.empty()) StatisticsSelection = nullptr;
}

// The probe is atomic, so the mouse thread stores it without the plot's lock. It is kept as a
// fraction rather than a dose, so a later change of range or size moves the probed dose with the
// plot.
void HistogramCollection::StoreProbe(MouseEventArgs& e) {
    probe_ = ToPlotFraction(e);
    e.consumed = true;
}

void HistogramCollection::OnMouseMove(MouseEventArgs& e) {
    if (e.consumed) return;
    platform::SetMouseCursor(CrossCursor);
    Element::ClearHighlights(true);
    StoreProbe(e);
}

void HistogramCollection::OnLeftClick(MouseEventArgs& e) {
    if (!e.consumed) StoreProbe(e);
}

void HistogramCollection::OnRightClick(MouseEventArgs& e) {
    if (!e.consumed) StoreProbe(e);
}

// While the button is still down the event passes on unconsumed and the probe stays where it was.
void HistogramCollection::OnLeftDrag(MouseEventArgs& e) {
    if (!e.consumed && !e.leftButton) OnLeftClick(e);
}

void HistogramCollection::OnRightDrag(MouseEventArgs& e) {
    if (!e.consumed && !e.rightButton) OnRightClick(e);
}
