#pragma once
// "Enter Filter Configuration": one labelled row per parameter of the filter
// chosen on a volume row, and Start and Cancel. Start hides the form and
// posts the filter task "Filter::ProcessFilterForm::OnStart", which at the
// next drain reads the widgets into a ParameterMap and runs the filter's
// callback under a progress form (Filter::Process). Cancel only hides it;
// the widgets keep their state until the next SetFilter.
//
// Threads: SetFilter, Start and Cancel run on the mouse input thread, the
// task on the main thread inside the render task drain. The form lock
// serialises a set-up against a running task: the task never reads widgets
// that are being replaced. Lock order: the form lock, then DrawLock or
// ChildListLock, then the locks the filter takes. Nothing under the form
// lock posts a render task (a drain waiting for the form lock would hold
// the queue lock the post waits for).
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

    // Builds the form for the named filter, the parameters named "Input"
    // defaulting to volumeName, and shows it in front. An unknown name
    // leaves the form hidden, empty and without a filter.
    void SetFilter(const String& filterName, const String& volumeName);
    // Start: hides the form and, when it holds a filter, posts the task.
    void OnStart();
    // Cancel: hides the form.
    void OnCancel();

    // The filter the form was last set to; null before and after an
    // unknown name.
    FilterInterface* GetFilter() const { return filter.load(); }
    // The form lock, held by SetFilter and by the task throughout.
    std::mutex& Lock() { return lock; }

    std::shared_ptr<PictureButton> startButton;
    std::shared_ptr<PictureButton> cancelButton;

private:
    std::mutex lock;
    std::atomic<FilterInterface*> filter{nullptr};
};

namespace Filter {
// The filter task's body, on the main thread: under the form lock, the
// widgets' values into a map and the callback run with a progress form
// "FilterTaskProgressBarForm" ("Processing.... " + name) attached to the
// document for its length. Nothing without a filter.
void Process(FilterForm& form);
}  // namespace Filter
