#pragma once
// "Enter Filter Configuration": one labelled row per parameter of the filter
// chosen on a volume row, and Start and Cancel. Start hides the form and
// posts the filter task "Filter::ProcessFilterForm::OnStart", which at the
// next drain reads the widgets into a ParameterMap and starts the filter's
// run (FilterTask.h: a progress form for the whole run, CPU work on a
// thread of its own). Cancel only hides it; the widgets keep their state
// until the next SetFilter.
//
// Threads: SetFilter, Start and Cancel run on the mouse input thread, the
// task on the main thread inside the render task drain. The form lock
// serialises a set-up against the task's reading of the widgets: the task
// never reads widgets that are being replaced. The run itself holds no form
// lock, so the form may be set up again while it goes on. Lock order: the
// form lock, then DrawLock or ChildListLock. Nothing under the form lock
// posts a render task (a drain waiting for the form lock would hold the
// queue lock the post waits for).
#include <atomic>
#include <memory>
#include <mutex>

#include "gui/frames/Form.h"

class FilterInterface;
class PictureButton;

class FilterForm : public Form {
public:
    static constexpr int StartPicture = 177;
    static constexpr int CancelPicture = 178;
    // The name of the posted task: the task's code and the poster's.
    static constexpr const char* TaskName = "Filter::ProcessFilterForm::OnStart";

    // Hidden; title "Enter Filter Configuration".
    FilterForm(String name, int topValue, int leftValue, int widthValue, int heightValue);
    ~FilterForm() override;

    // Drawn opaque, whatever GuiOpacity is.
    void Draw() override;

    // Builds the form for the named filter, the parameters named "Input"
    // defaulting to volumeName, and shows it in front. An unknown name
    // leaves the form hidden, empty and without a filter.
    void SetFilter(const String& filterName, const String& volumeName);
    // Start: hides the form and, when it holds a filter, posts the task;
    // while a run goes on it shows FilterTask::BusyMessage instead, and a
    // result past the memory bound is asked about first (FilterMemoryBound).
    void OnStart();
    // Cancel: hides the form.
    void OnCancel();

    // The filter the form was last set to; null before and after an
    // unknown name.
    FilterInterface* GetFilter() const { return filter.load(); }
    // The form lock, held by SetFilter and by the task while it reads the
    // widgets.
    std::mutex& Lock() { return lock; }

    std::shared_ptr<PictureButton> startButton;
    std::shared_ptr<PictureButton> cancelButton;

private:
    // The memory bound's question for the chosen inputs; true without one.
    bool ConfirmInputMemory();

    std::mutex lock;
    std::atomic<FilterInterface*> filter{nullptr};
};

namespace Filter {
// The filter task's body, on the main thread: under the form lock, the
// widgets' values into a map; then the run starts (FilterTask::Start), with
// the progress form "FilterTaskProgressBarForm" ("Processing.... " + name)
// attached to the document for its length. Nothing without a filter; the
// busy message while another run goes on.
void Process(FilterForm& form);
}  // namespace Filter
