#pragma once
// The structure report: the structures a tool's region touched, grouped
// under their diagnostic headings, filtered by the selected tab, as rows in
// a scrolling list; its text goes to the clipboard at every rebuild and
// whenever an entry's check box changes.
//
// Threads. The rows are built on the main thread only: ShowForElements
// called elsewhere (the OpenGL worker) stores the list as the input list
// and posts "DiagnosticForm::Reinitialize", which rebuilds at the next
// drain. The form's lock guards the input list, the working list, the
// sections and the clipboard rows; the rows' pointers are cleared under it
// before the rows are released, so the mouse thread composing the report
// text never reads a released row. Nothing is posted and the clipboard is
// not written while the lock is held (a post waits for a running drain,
// which may be waiting for the lock).
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "gui/frames/Form.h"
#include "info/report/ClipboardBufferControl.h"
#include "info/report/ReportLists.h"
#include "info/report/ReportTables.h"

class CheckBox;
class CheckBoxGroup;
class ScrollingControl;
class VerticalControlGroup;

class DiagnosticForm : public Form, public DiagnosticReportLists {
public:
    // The header line of the report text, blank included.
    static constexpr const char* ReportHeader = "Strelvane Report (QUV) \r\n";
    // The line that follows the report on the clipboard only.
    static constexpr const char* Attribution = " (Report compiled by the Velkora Viewer from its anatomy reference data)";

    DiagnosticForm(String name, int top, int left, int width, int height);
    ~DiagnosticForm() override;

    // Rebuilds the report from the list and shows the form; off the main
    // thread, stores the list and posts the rebuild.
    void ShowForElements(const std::vector<OverlapInfo>& list);
    // Posts "DiagnosticForm::Reinitialize", a rebuild from a copy of the
    // input list, always appended.
    void Reinitialize();
    // Composes the report text from the clipboard rows, puts it with the
    // attribution on the clipboard and returns it without the attribution.
    String CopyReportToClipboard();

    void OnTabChanged(const std::shared_ptr<CheckBox>& button);
    void OnHeadingClicked(const DiagHeader& heading);
    void MoveHeadingUp(const DiagHeader& heading);
    void MoveHeadingDown(const DiagHeader& heading);
    void MoveHeadingToTop(const DiagHeader& heading);
    void MoveHeadingToBottom(const DiagHeader& heading);

    std::int32_t GetCurrentTab() const { return currentTab_; }
    // Copies under the form's lock.
    std::vector<OverlapInfo> GetInputList();
    std::vector<ReportSection> GetSections();
    std::vector<ClipboardBufferControl*> GetClipboardRows();

    std::shared_ptr<CheckBoxGroup> tabGroup;
    std::vector<std::shared_ptr<CheckBox>> tabButtons;
    std::shared_ptr<VerticalControlGroup> diagText;
    std::shared_ptr<ScrollingControl> scrollDiag;

private:
    // The rebuild itself, main thread only.
    void Rebuild(const std::vector<OverlapInfo>& list);
    // The rows of the sections the tab shows; the clipboard rows they give.
    void RebuildRows(const std::vector<ReportSection>& sections, std::int32_t tab);
    void AddSection(std::int32_t headingId, std::vector<OverlapInfo> items,
                    std::vector<ClipboardBufferControl*>& clipboardRows);
    void AddEntry(const OverlapInfo& item, bool enabled, std::vector<ClipboardBufferControl*>& clipboardRows);
    void BringOnScreen();
    // The section keys and whether the working list has two items or more.
    bool MovableKeys(std::vector<std::int32_t>& keys);

    std::mutex lock_;
    std::vector<OverlapInfo> input_;                      // guarded by lock_
    std::vector<OverlapInfo> working_;                    // guarded by lock_
    std::vector<ReportSection> sections_;                 // guarded by lock_
    std::vector<ClipboardBufferControl*> clipboardRows_;  // guarded by lock_
    std::atomic<std::int32_t> currentTab_{0};
};

// The global form when it is set and is a report form. Any thread.
std::shared_ptr<DiagnosticForm> GetDiagnosticForm();
