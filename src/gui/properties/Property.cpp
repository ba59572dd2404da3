#include "gui/properties/Property.h"

#include "gui/layouts/ListLayouts.h"
#include "gui/widgets/Label.h"

Property::Property(String propertyName, String key, String value)
    : Panel(std::move(propertyName), 0, 0, KeyWidth + ValueWidth, 0) {
    keyLabel = std::make_shared<Label>("Key", 0, 0, KeyWidth, std::move(key), Label::AlignRight);
    // A value wider than its column shows its start and "...", the whole
    // value in the tooltip: a wrapped value would push the rows below apart.
    valueLabel = std::make_shared<Label>("Value", 0, 0, ValueWidth, String(), Label::AlignLeft);
    valueLabel->elide = true;
    valueLabel->SetText(value);
    if (valueLabel->GetText() != value) valueLabel->SetTooltip(std::move(value));
    content = std::make_shared<HorizontalLayout>();
    content->AddChild(keyLabel);
    content->AddChild(valueLabel);
    // No shared pointer owns the row yet; the layout only hands its labels
    // to it and keeps no pointer to it, so a non-owning one serves.
    content->AddToParent(ControlPtr(ControlPtr(), this));
    Relayout();
}

Property::~Property() = default;

void Property::SetBounds(int topValue, int leftValue, int, int) {
    if (!content) return;
    const int w = content->GetWidth(), h = content->GetHeight();
    Control::SetBounds(topValue, leftValue, w, h);
    content->SetBounds(0, 0, w, h);
}
