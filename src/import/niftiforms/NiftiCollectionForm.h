#pragma once
// The floating form of one NIfTI collection, titled "Import", whose whole
// content is a NiftiVisibleCollectionsForm (400 x 400, stretched). Its close
// box views no collection: the rows go and the form hides. The patient row
// that made it keeps it and shows it again.
//
// Threads: made and viewed on the mouse input thread (a row's "View"); the
// rows are built in the OpenGL-worker task "NiftiCollectionForm::ViewCollection",
// which holds the form.
#include <memory>

#include "gui/frames/Form.h"

class NiftiCollection;
class NiftiVisibleCollectionsForm;

class NiftiCollectionForm : public Form {
public:
    static constexpr int ListSize = 400;

    // Builds the form, hidden; use Create, which also connects the close box.
    NiftiCollectionForm(String name, int topValue, int leftValue, int widthValue, int heightValue);
    ~NiftiCollectionForm() override;

    static std::shared_ptr<NiftiCollectionForm> Create(String name, int topValue, int leftValue, int widthValue,
                                                       int heightValue);

    // Posts the rows' task; shows the form in front for a collection, hides
    // it for none.
    void ViewCollection(const std::shared_ptr<NiftiCollection>& collection);

    const std::shared_ptr<NiftiVisibleCollectionsForm> visibleCollections;
};
