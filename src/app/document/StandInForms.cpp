#include "app/document/StandInForms.h"

#include "app/document/FormMakers.h"
#include "gui/frames/Form.h"
#include "gui/widgets/PictureButtons.h"

namespace {

constexpr int kAxialViewPicture = 184;

std::shared_ptr<Control> MakeOpacityForm(const String& name, int top, int left, int width, int height) {
    const auto form = MakePlainForm(name, top, left, width, height);
    form->AddChild(std::make_shared<PictureButton>("Button2D", Form::TopMargin, Form::SideMargins / 2, 0, 0,
                                                   kAxialViewPicture, kAxialViewPicture, "2D"));
    return form;
}

}  // namespace

std::shared_ptr<Control> MakePlainForm(const String& name, int top, int left, int width, int height) {
    return std::make_shared<Form>(name, top, left, width, height, false);
}

void InstallStandInForms() {
    RegisterFormRowUnlessPresent("KeyAlignForm", {MakePlainForm, {}, {}});
    RegisterFormRowUnlessPresent("OpacityForm", {MakeOpacityForm, {}, {}});
}
