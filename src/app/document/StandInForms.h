#pragma once
// The product's forms whose owners have not come yet, in their simplest
// shape, so the document's table has them: "KeyAlignForm" (plain,
// hidden). Each is registered only for a row that has no maker yet, so an
// owner that registered first keeps its form.
#include <memory>

#include "foundation/text/String.h"

class Control;

void InstallStandInForms();

// A form with nothing in it: the stand-ins above.
std::shared_ptr<Control> MakePlainForm(const String& name, int top, int left, int width, int height);
