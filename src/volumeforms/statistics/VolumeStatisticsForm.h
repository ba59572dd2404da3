#pragma once
// The dose-volume statistics form: the plot of every record it holds
// ("HistogramView"), a scrolling list with one HistogramLink per record,
// the volume and the minimum, maximum and mean dose of StatisticsSelection,
// the buttons that switch HistogramMode, "Clear", and "Save", which writes
// every record to a JSON document (SaveHistograms.h).
//
// Nothing in the program computes records. A producer fills one for a
// structure, appends it to `histograms` holding `lock`, and then calls
// RefreshView and RebuildList, as removal and clearing do.
//
// Threads: buttons, check boxes and the rows' mouse handlers run on the
// mouse input thread; OnUpdate and drawing on the main thread; the save
// dialog's completion on the OpenGL worker. Lock order: `lock`, then the
// plot's lock (RefreshView); `lock`, then DrawLock (RebuildList). The lock
// is recursive: removal and clearing select while they hold it.
#include <memory>
#include <mutex>
#include <vector>

#include "gui/frames/Form.h"
#include "gui/root/ControlSlot.h"
#include "volumeforms/statistics/HistogramCollection.h"

class Button;
class Element;
class Label;
class SaveFileDialog;
class ScrollingControl;
class ToggleButton;
class VerticalControlGroup;
struct DoseVolumeHistogram;

class VolumeStatisticsForm : public Form {
public:
    using Records = std::vector<std::shared_ptr<DoseVolumeHistogram>>;

    static constexpr int LabelWidth = 150;
    static constexpr Color LabelColor{255, 255, 255, 255};

    // Hidden, with a close box, resizable at all four edges.
    VolumeStatisticsForm(String name, int top, int left, int width, int height);
    ~VolumeStatisticsForm() override;

    // The mode buttons show HistogramMode; "Save" is disabled while the
    // save dialog is open.
    void OnUpdate() override;

    // The structure's figures in the value labels (the last record of it
    // wins); none empties them.
    void SelectStructure(Element* structure);
    // Every record of the structure goes. When it was the selection, the
    // selection moves to the structure of the record before the first one
    // erased, or to none when that was the first record.
    void RemoveStructure(Element* structure);
    // "Clear": no records, no selection.
    void Clear();
    // The plot's ranges and records from the list.
    void RefreshView();
    // One row per record with a structure, then the group and the form laid
    // out again.
    void RebuildList();
    HistogramCollection::Records CopyHistograms();
    // The save dialog's completion: "Save" enabled again, then the document
    // written to the path (".json" appended unless it holds "json"). Nothing
    // is written without records; a file that cannot be written is logged
    // and reported through the message form.
    void SaveHistograms(String path);
    // "Save": starts the dialog unless it is open.
    void OnSaveClicked();

    // Guards `histograms`.
    std::recursive_mutex lock;
    // In the order they were added; a structure may appear more than once.
    Records histograms;

    std::shared_ptr<ToggleButton> buttonDifferential;
    std::shared_ptr<ToggleButton> buttonCumulative;
    std::shared_ptr<Button> buttonSave;
    std::shared_ptr<Button> buttonClear;
    std::shared_ptr<HistogramCollection> histogramView;
    std::shared_ptr<VerticalControlGroup> statisticGroup;
    std::shared_ptr<ScrollingControl> scrollList;
    std::shared_ptr<Label> labelVolume;
    std::shared_ptr<Label> labelVolumeValue;
    std::shared_ptr<Label> labelMinDose;
    std::shared_ptr<Label> labelMinDoseValue;
    std::shared_ptr<Label> labelMaxDose;
    std::shared_ptr<Label> labelMaxDoseValue;
    std::shared_ptr<Label> labelMeanDose;
    std::shared_ptr<Label> labelMeanDoseValue;
    std::shared_ptr<SaveFileDialog> saveDialog;

private:
    void MakeControls();
    void Connect();
    void LayOut();
    void MakeDialog();
    // The value labels' texts, all four at once.
    void SetValues(const String& volume, const String& minimum, const String& maximum, const String& mean);
    // Whether the document could be written; `lock` held.
    bool WriteDocument(const String& file, double maximumDose);

    std::shared_ptr<Label> labelButtons_;
};

// The program's statistics form, set when the document makes it; the list
// rows reach it through this slot.
extern SharedSlot<VolumeStatisticsForm> TheStatisticsForm;
