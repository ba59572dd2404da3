#pragma once
// The head row of a NIfTI collection in its collection form: the number of
// files (refreshed every frame), the scanned folder, and "Import All",
// which replaces the scene's volumes with every volume of the collection,
// made on the OpenGL worker behind the progress form
// "LoadAllSeriesProgressBarForm"; a file that gives no volume is skipped
// silently.
//
// Threads: made on the OpenGL worker (the view task); OnUpdate and
// SetBounds on the main thread (SetBounds also under DrawLock from a
// relayout); the click on the mouse input thread, which posts the worker's
// task holding DrawLock. The task holds the row.
#include <memory>

#include "gui/widgets/Panel.h"

class Button;
class Label;
class NiftiCollection;

class NiftiStudySummary : public Panel {
public:
    // The row with its labels and button laid out; Create also connects
    // the button.
    NiftiStudySummary(String name, int topValue, int leftValue, int widthValue, int heightValue,
                      std::shared_ptr<NiftiCollection> collection);
    ~NiftiStudySummary() override;

    static std::shared_ptr<NiftiStudySummary> Create(String name, int topValue, int leftValue, int widthValue,
                                                     int heightValue, std::shared_ptr<NiftiCollection> collection);

    // Keeps the asked top, left and width; the height is the layout's plus
    // the margin above and below.
    void SetBounds(int topValue, int leftValue, int widthValue, int heightValue) override;
    // The file count, read under the collection's lock.
    void OnUpdate() override;

    // Mouse input thread: nothing without a collection; "Error" without a
    // scene; else posts ImportAllFiles to the OpenGL worker as the task
    // "NiftiStudySummary::OnImportAll".
    void OnImportAll();
    // OpenGL worker: the scene emptied and its alignments reset, then a
    // volume for every file of a copy of the collection's list, in order.
    static void ImportAllFiles(const std::shared_ptr<NiftiStudySummary>& summary);

    const std::shared_ptr<NiftiCollection> collection;
    std::shared_ptr<Label> fileCount;
    std::shared_ptr<Label> labelFolder;
    std::shared_ptr<Button> buttonImportAll;
};
