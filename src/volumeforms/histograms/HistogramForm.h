#pragma once
// The one window that shows the results of the histogram filters: it holds
// the last histogram it was given, one-dimensional or joint (never both),
// shows it in the matching control and re-scales the held values through
// the "Normalizations" drop-down. A re-scaling replaces the held values, so
// choices compound: "Square Root" twice shows the fourth root.
//
// The filters make the form on their first result (EnsureHistogramForm) and
// then hand every result over (PresentHistogram, PresentJointHistogram).
//
// Threads: results arrive on the main thread (the filters run as render
// tasks), the drop-down's choice on the mouse input thread. The form's lock
// keeps the held histograms and the shown control in step; it is taken
// before DrawLock and before the children's own locks, and nothing that
// holds those waits for it. A joint re-show rebuilds a texture, so a choice
// made on another thread than the main one reaches the joint histogram
// through the render task "HistogramForm::ShowJointHistogram"; a
// one-dimensional re-show runs where the choice is made.
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "gl/drawing/Histogram.h"
#include "gui/frames/Form.h"
#include "gui/root/ControlSlot.h"

class DropDownBox;
class HistogramControl;
class JointHistogramControl;
class Label;

class HistogramForm : public Form {
public:
    HistogramForm(String name, int topValue, int leftValue, int widthValue, int heightValue);
    ~HistogramForm() override;

    // A one-dimensional histogram: non-empty bins become the held histogram
    // (and the held joint one is dropped); empty bins re-show the held one,
    // or the held joint histogram when there is no one-dimensional one. The
    // held values are normalised in place with the drop-down's choice
    // ("None" while nothing is chosen) and shown. Main thread when it may
    // fall through to the joint histogram.
    void ShowHistogram(const Histogram& bins);
    // The same for a joint histogram of side x side values. Main thread.
    void ShowJointHistogram(const std::vector<float>& values, std::int32_t side);

    // The drop-down's handler: re-shows what is held with the chosen
    // normalisation, at once for a one-dimensional histogram, through the
    // render task queue otherwise.
    void OnNormalizationChosen(const String& key);

    // What the form holds, for its callers' checks.
    Histogram GetHeldHistogram() const;
    std::vector<float> GetHeldJointHistogram() const;
    std::int32_t GetHeldSide() const;

    const std::shared_ptr<Label>& GetDescription() const { return labelDescription_; }
    const std::shared_ptr<DropDownBox>& GetNormalizations() const { return normalizations_; }
    const std::shared_ptr<HistogramControl>& GetHistogramControl() const { return entropyHistogram_; }
    const std::shared_ptr<JointHistogramControl>& GetJointHistogramControl() const { return jointEntropyHistogram_; }

private:
    // Form's lock held.
    void ShowHistogramLocked(const Histogram& bins, const String& key);
    void ShowJointHistogramLocked(const std::vector<float>& values, std::int32_t side, const String& key);
    // Form's lock held: the children anew around the shown control, with the
    // close box, laid out.
    void Rebuild(const std::shared_ptr<Control>& shown);
    String SelectedKey() const;

    mutable std::mutex lock_;
    Histogram histogram_;
    std::vector<float> jointHistogram_;
    std::int32_t side_ = 0;
    std::shared_ptr<Label> labelDescription_;
    std::shared_ptr<DropDownBox> normalizations_;
    std::shared_ptr<HistogramControl> entropyHistogram_;
    std::shared_ptr<JointHistogramControl> jointEntropyHistogram_;
};

// The program's histogram form, empty until the first histogram result.
extern SharedSlot<HistogramForm> TheHistogramForm;

// The form of TheHistogramForm; on first use made as "HistogramForm" at top
// 200, left 200, 536 x 536, hidden, added to the document and kept in the
// slot. Main thread.
std::shared_ptr<HistogramForm> EnsureHistogramForm();

// What the histogram filters do with a result: ShowHistogram or
// ShowJointHistogram on the form of EnsureHistogramForm, which is then shown
// in front. Main thread.
void PresentHistogram(const Histogram& bins);
void PresentJointHistogram(const std::vector<float>& values, std::int32_t side);
