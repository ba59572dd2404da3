#pragma once
// The dose-volume histogram plot ("HistogramView" of the statistics form):
// one curve per record, differential or cumulative as HistogramMode says,
// with a grid, dose and volume axes and a title; the mouse probes the curve
// of the StatisticsSelection structure with a guide line and a boxed
// read-out of the volume at the dose under the mouse.
//
// The plot area is the control less the margins (80 left, 10 right, 40 top,
// 60 bottom). Its left edge is dose 0 and its right edge the range's maximum
// dose: a dose d lies at x = d * pw / maximum. Curves, dose labels and probe
// share that scale, so a range whose minimum is above 0 still ends at the
// right edge (a scale of the range's width alone would carry its curves a
// minimum's worth past it). A maximum of 0 or less is drawn as 1.
//
// Threads: drawing and OnUpdate on the main thread, mouse handlers on the
// mouse input thread, SetRanges and SetHistograms on the thread of the form
// operation that calls them. The plot's lock guards the list and the ranges;
// it is recursive because the probe read-out looks up the selected record
// while drawing holds it. A caller holding its own lock (the statistics
// form's) takes it first; the plot never calls back.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "gui/widgets/Panel.h"

struct DoseVolumeHistogram;

class HistogramCollection : public Panel {
public:
    using Records = std::vector<std::weak_ptr<DoseVolumeHistogram>>;

    static constexpr double LeftMargin = 80;
    static constexpr double RightMargin = 10;
    static constexpr double TopMargin = 40;
    static constexpr double BottomMargin = 60;
    static constexpr int GridStep = 50;
    static constexpr int DoseTickStep = 45;
    static constexpr int VolumeTicks = 11;
    static constexpr Color HighlightedCurve{25, 25, 255, 255};

    // The dose range and the scale of the volume axis.
    struct Ranges {
        double minimumDose = 0;
        double maximumDose = 1;
        double volumeScale = 0;  // cm^3 the plot's top stands for in differential mode
    };

    explicit HistogramCollection(String name);
    ~HistogramCollection() override;

    void OnUpdate() override;
    void OnDraw() override;
    // The plot frame, in place of the control's own border.
    void DrawBorder(const Color& color) override;
    void OnMouseMove(MouseEventArgs& e) override;
    void OnLeftClick(MouseEventArgs& e) override;
    void OnRightClick(MouseEventArgs& e) override;
    // A drag that ends with its button released acts as the click.
    void OnLeftDrag(MouseEventArgs& e) override;
    void OnRightDrag(MouseEventArgs& e) override;

    void SetRanges(double minimumDose, double maximumDose, double volumeScale);
    void SetHistograms(const Records& records);
    // The first live record of the StatisticsSelection structure, or none.
    std::shared_ptr<DoseVolumeHistogram> FindSelected();
    // The event's x as a fraction of the plot width from its left edge (the
    // event in the frame the handlers receive it in).
    double ToPlotFraction(const MouseEventArgs& e);

    Ranges GetRanges();
    double GetProbe() const { return probe_; }
    // The plot area in whole pixels (at least 1, so nothing divides by 0).
    int PlotWidth();
    int PlotHeight();
    // The dose at the plot's right edge: the range's maximum, or 1 when
    // that is 0 or less (nothing divides by 0).
    double RightEdgeDose();
    // Plot-area coordinates of a dose and of a value (0 at the bottom, 1 at
    // the top).
    double DoseToX(double dose);
    double ValueToY(double value);

    // What the plot draws, for the current size, ranges and mode.
    int VerticalGridLineCount();
    int DoseTickCount();
    std::vector<String> DoseTickLabels();
    std::vector<String> VolumeTickLabels();
    // The dose under the probe: the probe's fraction of the right edge's dose.
    double ProbedDose();
    // The read-out for the selected record at the probed dose; empty without one.
    String ProbeText();
    String Title();
    String VolumeAxisTitle();

private:
    void StoreProbe(MouseEventArgs& e);
    void DrawGrid();
    void DrawProbeLine();
    void DrawCurve(const DoseVolumeHistogram& record);
    void DrawDoseAxis();
    void DrawVolumeAxis();
    void DrawProbeLabel();
    double ProbedValue(const DoseVolumeHistogram& record);

    std::recursive_mutex lock_;
    Records list_;
    Ranges ranges_;
    std::atomic<double> probe_{0};
};
