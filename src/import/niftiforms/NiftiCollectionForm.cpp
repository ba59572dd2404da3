/*
 * Wraps one list of volumes in a window and switches that window between showing a collection and
 * hiding. The constructor lays the list out, and Create hooks up the close box once a shared
 * pointer owns the form. Callers and the close box both go through ViewCollection, which leaves
 * the change of content to a GL task and changes the visibility itself.
 */
#include "import/niftiforms/NiftiCollectionForm.h"

#include "foundation/threads/TaskQueue.h"
#include "gui/layouts/ListLayouts.h"
#include "gui/layouts/SingleChildLayouts.h"
#include "import/nifti/NiftiCollection.h"
#include "import/niftiforms/NiftiVisibleCollectionsForm.h"

NiftiCollectionForm::NiftiCollectionForm(String formName, int topValue, int leftValue, int widthValue,
                                         int heightValue)
    : Form(std::move(formName), topValue, leftValue, widthValue, heightValue, true),
      visibleCollections(std::make_shared<NiftiVisibleCollectionsForm>("NiftiVisibleCollectionsForm", 0, 0,
                                                                        ListSize, ListSize)) {
    SetTitle("Import");
    auto row = std::make_shared<HorizontalLayout>();
    row->AddChild(std::make_shared<StretchFullLayout>(visibleCollections));
    content = row;
    // No shared pointer owns the form yet; the layout only adds its
    // children to it and keeps no pointer, so a non-owning one serves.
    content->AddToParent(ControlPtr(ControlPtr(), this));
    Relayout();
}

NiftiCollectionForm::~NiftiCollectionForm() = default;

std::shared_ptr<NiftiCollectionForm> NiftiCollectionForm::Create(String formName, int topValue, int leftValue,
                                                                 int widthValue, int heightValue) {
    auto form =
        std::make_shared<NiftiCollectionForm>(std::move(formName), topValue, leftValue, widthValue, heightValue);
    // Weak because the form's own close box stores the handler: a shared pointer there would make
    // the form keep itself alive.
    const std::weak_ptr<NiftiCollectionForm> weak = form;
    form->closeBox->click.connect([weak](auto&&...) {
        if (const std::shared_ptr<NiftiCollectionForm> self = weak.lock()) self->ViewCollection(nullptr);
    });
    return form;
}

void NiftiCollectionForm::ViewCollection(const std::shared_ptr<NiftiCollection>& collection) {
    // shared_from_this needs an owner, so this must not be called from the constructor. The task's
    // copy keeps the form alive until the task has run.
    const auto self = std::static_pointer_cast<NiftiCollectionForm>(shared_from_this());
    PostGLTask("NiftiCollectionForm::ViewCollection",
               [self, collection] { self->visibleCollections->ViewCollection(collection); });
    if (collection)
        Show(true);
    else
        Hide();
}
