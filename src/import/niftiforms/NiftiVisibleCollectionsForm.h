#pragma once
// The inside of a NIfTI collection form: a scrolling column holding the
// shown collection's NiftiStudySummary, its NiftiStudyInfo (256 high) and
// a gap.
//
// Threads: ViewCollection runs on the OpenGL worker (the collection form's
// task). The form's lock guards the shown collection for the whole step,
// so two view tasks never interleave; the rows are made under that lock
// only (making a tile there renders its view, which must not wait for a
// frame) and entered into the list under DrawLock.
#include <memory>
#include <mutex>

#include "gui/widgets/Panel.h"

class NiftiCollection;
class ScrollingControl;
class VerticalControlGroup;

class NiftiVisibleCollectionsForm : public Panel {
public:
    static constexpr int StudyInfoHeight = 256;

    NiftiVisibleCollectionsForm(String name, int topValue, int leftValue, int widthValue, int heightValue);
    ~NiftiVisibleCollectionsForm() override;

    // Nothing for the collection shown already; otherwise the rows emptied,
    // the collection stored and its rows added.
    void ViewCollection(const std::shared_ptr<NiftiCollection>& collection);
    // An empty collection empties the list; otherwise its summary, preview
    // row and gap are appended. Then the form is laid out again.
    void ShowCollectionRows(const std::shared_ptr<NiftiCollection>& collection);

    std::shared_ptr<NiftiCollection> GetCollection() const;

    std::shared_ptr<VerticalControlGroup> listVisibleStudies;
    std::shared_ptr<ScrollingControl> scrollStudies;

private:
    mutable std::recursive_mutex formLock;
    std::shared_ptr<NiftiCollection> collection;  // guarded by formLock
};
