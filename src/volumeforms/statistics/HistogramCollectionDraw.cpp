// The plot's drawing, on the main thread: white field, frame, grid, probe
// line, then under the plot's lock the curves, the axes and the read-out,
// then the title and the frame again. Plot-area coordinates have y down
// from the plot's top-left corner.
#include <GL/glew.h>

#include "gl/window/GLState.h"
#include "gui/controls/DrawOrigin.h"
#include "gui/controls/TreeState.h"
#include "gui/fonts/Font.h"
#include "gui/fonts/StartupFonts.h"
#include "volume/elements/Element.h"
#include "volumeforms/statistics/DoseVolumeHistogram.h"
#include "volumeforms/statistics/HistogramCollection.h"
#include "volumeforms/statistics/StatisticsState.h"

namespace {

constexpr Color kWhite{255, 255, 255, 255};
constexpr Color kBlack{0, 0, 0, 255};
constexpr Color kFrame{0, 0, 255, 255};
constexpr Color kProbe{128, 128, 128, 255};
constexpr Color kProbeBox{255, 255, 224, 255};

// The GUI's opacity replaces the colour's own alpha.
void SetGuiColor(const Color& c) { glColor4ub(c.r, c.g, c.b, GuiOpacity); }

// Without a font the height is 0, so the offsets computed from it stay valid.
int LineHeight() { return DefaultFont ? DefaultFont->GetLineHeight() : 0; }

void Line(double x0, double y0, double x1, double y1) {
    glBegin(GL_LINES);
    glVertex2d(x0, y0);
    glVertex2d(x1, y1);
    glEnd();
}

void DrawCentered(const Color& color, double x, double y, const String& text) {
    if (DefaultFont) DefaultFont->DrawTextCentered(color, x, y, text);
}

}  // namespace

void HistogramCollection::OnDraw() {
    const OwnDrawingFrame ownFrame;
    DrawBackground(kWhite);
    DrawBorder(kFrame);
    {
        // Both guards end with this block, so the title and the last frame are placed in control
        // coordinates, without the margin offset, and the blending and line settings of the grid
        // do not leak out.
        const GL::MatrixGuard matrix;
        const GL::AttribGuard attributes(GL_LINE_BIT | GL_CURRENT_BIT | GL_ENABLE_BIT | GL_COLOR_BUFFER_BIT);
        glTranslated(LeftMargin, TopMargin, 0.0);
        DrawGrid();
        DrawProbeLine();
        // Held across the curves, axes and read-out, so they draw from one list and one set of
        // ranges. The grid and probe line come before it and take the lock briefly themselves
        // where they need it.
        std::lock_guard hold(lock_);
        if (!list_.empty()) {
            // Locking the weak pointer keeps the record alive while its curve is drawn; an expired
            // one is skipped.
            for (const std::weak_ptr<DoseVolumeHistogram>& entry : list_)
                if (const std::shared_ptr<DoseVolumeHistogram> record = entry.lock()) DrawCurve(*record);
            DrawDoseAxis();
            DrawVolumeAxis();
            DrawProbeLabel();
        }
    }
    DrawCentered(kBlack, GetWidth() / 2.0, TopMargin / 2.0, Title());
    // Drawn a second time because grid lines and curves may have run over the first frame.
    DrawBorder(kFrame);
}

// The colour passed in is ignored. The corners include the margins, so this must run in control
// coordinates: under OnDraw's translation the frame would be shifted by the margins twice.
void HistogramCollection::DrawBorder(const Color&) {
    const OwnDrawingFrame ownFrame;
    const double pw = PlotWidth(), ph = PlotHeight();
    const GL::AttribGuard attributes(GL_LINE_BIT | GL_CURRENT_BIT);
    SetGuiColor(kFrame);
    glLineWidth(1.0f);
    glBegin(GL_LINE_LOOP);
    glVertex2d(LeftMargin, TopMargin);
    glVertex2d(LeftMargin, TopMargin + ph);
    glVertex2d(LeftMargin + pw, TopMargin + ph);
    glVertex2d(LeftMargin + pw, TopMargin);
    glEnd();
}

// Leaves blending on and its function changed; the attribute guard in OnDraw restores both.
void HistogramCollection::DrawGrid() {
    const double pw = PlotWidth(), ph = PlotHeight();
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glLineWidth(0.75f);
    glColor4f(0.0f, 0.0f, 0.0f, 0.25f);
    for (int i = 0; i < VerticalGridLineCount(); ++i) Line(GridStep * i, 0.0, GridStep * i, ph);
    for (int i = 0; i < VolumeTicks; ++i) {
        // Eleven lines at tenths of the height, matching the ticks of DrawVolumeAxis: with a
        // height of 200 they lie at 200, 180 and so on up to 0.
        const double y = ph - i * ph / 10.0;
        Line(0.0, y, pw, y);
    }
}

void HistogramCollection::DrawProbeLine() {
    if (!IsMouseOver()) return;
    const std::shared_ptr<DoseVolumeHistogram> record = FindSelected();
    if (!record) return;
    // The point on the selected curve at the mouse's dose; the mouse's own height plays no part.
    // One line runs from it down to the dose axis, the other left to the volume axis.
    const double x = DoseToX(ProbedDose()), y = ValueToY(ProbedValue(*record));
    SetGuiColor(kProbe);
    glLineWidth(0.75f);
    Line(x, PlotHeight(), x, y);
    Line(0.0, y, x, y);
}

void HistogramCollection::DrawCurve(const DoseVolumeHistogram& record) {
    const bool differential = HistogramMode == HistogramModes::Differential;
    const std::map<double, double>& map = differential ? record.differential : record.cumulative;
    // The first and last keys are read below, which an empty map does not have.
    if (map.empty() || !record.structure) return;
    SetGuiColor(record.structure->highlighted ? HighlightedCurve : record.structure->GetColor());
    glLineWidth(1.5f);
    glBegin(GL_LINE_STRIP);
    // A differential curve rises from the axis; a cumulative one falls from
    // the top; both end on the axis.
    glVertex2d(DoseToX(map.begin()->first), ValueToY(differential ? 0.0 : 1.0));
    for (const auto& [dose, value] : map) glVertex2d(DoseToX(dose), ValueToY(value));
    glVertex2d(DoseToX(map.rbegin()->first), ValueToY(0.0));
    glEnd();
}

void HistogramCollection::DrawDoseAxis() {
    const double pw = PlotWidth(), ph = PlotHeight();
    const int lh = LineHeight();
    const GL::MatrixGuard matrix;
    // Moves the origin to the plot's bottom edge, so the ticks and texts below it have positive y.
    glTranslated(0.0, ph, 0.0);
    SetGuiColor(kBlack);
    glLineWidth(1.0f);
    const std::vector<String> labels = DoseTickLabels();
    for (std::size_t i = 0; i < labels.size(); ++i) {
        // The same pixel step that DoseTickLabels turns into doses; changing one alone would
        // mislabel the ticks.
        const double x = double(DoseTickStep) * double(i);
        Line(x, 0.0, x, 8.0);
        DrawCentered(kBlack, x, 10.0, labels[i]);
    }
    DrawCentered(kBlack, pw / 2.0, lh + 10.0, "Dose");
}

void HistogramCollection::DrawVolumeAxis() {
    const double ph = PlotHeight();
    const int lh = LineHeight();
    SetGuiColor(kBlack);
    glLineWidth(1.0f);
    const std::vector<String> labels = VolumeTickLabels();
    for (std::size_t i = 0; i < labels.size(); ++i) {
        const double y = ph - double(i) * ph / 10.0;
        // Set again for each tick, so its colour does not depend on what drawing the previous
        // label left behind.
        SetGuiColor(kBlack);
        Line(-8.0, y, 0.0, y);
        DrawCentered(kBlack, -28.0, y - lh / 2.0, labels[i]);
    }
    // Turned a quarter against the clock, so the title reads upwards along
    // the control's left edge at half the plot's height.
    const GL::MatrixGuard matrix;
    glRotated(-90.0, 0.0, 0.0, 1.0);
    // After the turn, a local point (x, y) lands at (y, -x). With a line height of 16 and a plot
    // 200 high, (-100, -64) lands at (-64, 100): 16 pixels inside the control's left edge, halfway
    // down the plot.
    DrawCentered(kBlack, -ph / 2.0, lh - LeftMargin, VolumeAxisTitle());
}

void HistogramCollection::DrawProbeLabel() {
    if (!IsMouseOver()) return;
    const std::shared_ptr<DoseVolumeHistogram> record = FindSelected();
    if (!record || !DefaultFont) return;
    const int lh = LineHeight();
    const double x = DoseToX(ProbedDose()), y = ValueToY(ProbedValue(*record));
    // The box starts one line height to the right of the probed curve point and one above it, so
    // it follows the curve rather than the mouse's height.
    DefaultFont->DrawTextBoxed(kBlack, x + lh, y - lh, ProbeText(), kProbeBox);
}
