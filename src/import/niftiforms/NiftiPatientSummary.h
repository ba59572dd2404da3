#pragma once
// One row of the NIfTI tab: "View", the collection's file count and its
// folder. "View" opens the collection's form, which the row makes at its
// first click ("NiftiCollectionForm" + a number counting every row's forms,
// staggered by that number in steps of 20 up to 200 from the browser's
// corner, as wide as the browser less 50 and half as high) and owns: a
// second click shows the same form, put back into the root if needed, and
// the row's destruction takes it out of the root.
//
// Threads: made on the folder scan's thread; OnView on the mouse input
// thread. The form is set and read under the row's lock, the root read
// under DocumentLock.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

#include "gui/widgets/Panel.h"

class Button;
class Label;
class NiftiCollection;
class NiftiCollectionForm;

class NiftiPatientSummary : public Panel {
public:
    // The row with its labels laid out; Create also connects "View".
    NiftiPatientSummary(String name, std::shared_ptr<NiftiCollection> collection);
    ~NiftiPatientSummary() override;

    static std::shared_ptr<NiftiPatientSummary> Create(String name, std::shared_ptr<NiftiCollection> collection);

    // "View": makes the form at the first click, puts it into the root and
    // views the collection in it.
    void OnView();

    std::shared_ptr<NiftiCollectionForm> GetCollectionForm() const;

    // Forms made so far by every row; the next form's number.
    static std::int32_t PeekCollectionFormNumber() { return collectionFormCounter.load(); }

    const std::shared_ptr<NiftiCollection> collection;
    std::shared_ptr<Button> buttonView;
    std::shared_ptr<Label> studyCount;
    std::shared_ptr<Label> folder;

private:
    mutable std::mutex formLock;
    std::shared_ptr<NiftiCollectionForm> collectionForm;  // guarded by formLock

    static std::atomic<std::int32_t> collectionFormCounter;
};
