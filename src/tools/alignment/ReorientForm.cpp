/*
 * Asks the user which orientation should dominate and passes the answer to the scene controller.
 * The constructor builds the three picture buttons, connects them to the one slot OnButton and
 * starts the form hidden. OnButton hides the form again and tells the buttons apart by comparing
 * pointers, so it depends on the members still holding the buttons that were connected.
 */
#include "tools/alignment/ReorientForm.h"

#include <utility>

#include "anatomy/scene/DataSynk.h"
#include "gui/fonts/StartupFonts.h"
#include "gui/layouts/ListLayouts.h"
#include "gui/layouts/SharedSpacers.h"
#include "gui/layouts/SingleChildLayouts.h"
#include "gui/widgets/Label.h"
#include "gui/widgets/PictureButtons.h"
#include "tools/alignment/AlignmentPictures.h"

SharedSlot<ReorientForm> TheReorientForm;

namespace {

constexpr const char* Description =
    "Use this to re-orient the images by selecting the desired dominant orientation.  This tool will take the "
    "orientation of the Velkora Body Area and the aligned image set and comine them and set the view information "
    "so that we can see the slices at the original orientation. Please select the orientation you would like to "
    "view the atlas with.\nIt is important to note that this change cannot be undone. ";

}  // namespace

ReorientForm::ReorientForm(String formName, int topValue, int leftValue, int widthValue, int heightValue)
    : Form(std::move(formName), topValue, leftValue, widthValue, heightValue, true) {
    SetTitle("Reorientation Selection");
    labelDescription = std::make_shared<Label>("LabelDescription", 0, 0, widthValue, Description, 0);
    buttonBodyArea = MakeAlignmentButton("ButtonBodyArea", AnatomyPicture, "Body Area",
                                         "Sets the current orientation to be based on the Body Area, where the "
                                         "images can be resliced.");
    buttonImages = MakeAlignmentButton("ButtonImages", ImagesPicture, "Images",
                                       "Sets the current orientation to be based on the Images, where the Body "
                                       "Area can be resliced.");
    buttonCancel = MakeAlignmentButton("ButtonCancel", CancelPicture, "Cancel", "Cancels changing the orientation.");
    std::size_t next = 0;
    // The index runs 0, 1, 2 and fills connections_ exactly; a fourth button needs a larger array
    // in the header, or the write would go past its end.
    for (const std::shared_ptr<PictureButton>& button : {buttonBodyArea, buttonImages, buttonCancel})
        connections_[next++] = button->click.connect([this](std::shared_ptr<Button> clicked) { OnButton(clicked); });

    const auto buttons = std::make_shared<HorizontalLayout>();
    buttons->AddChild(buttonBodyArea);
    buttons->AddChild(DefaultSpacer);
    buttons->AddChild(buttonImages);
    buttons->AddChild(DefaultSpacer);
    buttons->AddChild(buttonCancel);
    const auto column = std::make_shared<VerticalLayout>();
    column->AddChild(std::make_shared<StretchHorizontalLayout>(labelDescription));
    column->AddChild(DefaultSpacer);
    column->AddChild(std::make_shared<AlignLayout>(AlignLayout::CenterHorizontal, buttons));
    content = column;
    // No shared pointer owns the form yet; the layout only hands its
    // controls to it, so a non-owning one serves.
    content->AddToParent(ControlPtr(ControlPtr(), this));
    Relayout();
    SetHidden(true);
}

// The connections need no explicit disconnect: connections_ is the last member, so it is destroyed
// first and cuts the slots while the form's button pointers still hold.
ReorientForm::~ReorientForm() = default;

void ReorientForm::OnButton(const std::shared_ptr<Button>& clicked) {
    // Hiding comes before the checks, so the form closes on a click even when there is no scene
    // controller to act on it.
    Hide();
    const std::shared_ptr<DataSynk> synk = TheDataSynk.Get();
    if (!synk || !clicked) return;
    // Cancel matches neither comparison and so changes nothing in the scene.
    if (clicked == buttonBodyArea)
        synk->ReorientToBodyArea();
    else if (clicked == buttonImages)
        synk->ReorientToImages();
}
