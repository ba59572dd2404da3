// Presets: the display state of the elements, collected and applied.
#include <mutex>

#include "volume/elements/Element.h"
#include "volume/elements/ElementProcessState.h"
#include "volume/elements/ElementSignals.h"
#include "volume/elements/ElementStatus.h"

// Appends to statuses without clearing it, in no fixed order, as the registry is a hash map. A
// hidden element in its table colour gets no record; a hidden but recoloured one does.
void Element::CollectStatuses(std::vector<ElementStatus>& statuses) {
    ElementProcessState& state = ElementState();
    std::lock_guard guard(state.registryLock);
    for (const auto& [uid, element] : state.registry) {
        const bool left = element->shownLeft;
        const bool right = element->shownRight;
        const Color color = element->GetColor();
        if (left || right || color != element->GetTableColor())
            statuses.push_back(ElementStatus{element->uid, left, right, color});
    }
}

// Hiding first leaves listed elements without a record hidden, though their colours stay as they
// are. Records with an unknown uid are skipped.
void Element::ApplyStatuses(const std::vector<ElementStatus>& statuses) {
    HideAll();
    for (const ElementStatus& status : statuses) {
        Element* element = Find(status.ElementUID);
        if (!element) continue;
        SetVisible(element, {.left = status.ShowLeft, .right = status.ShowRight});
        element->SetColor(status.RenderColor);
    }
    ElementProcessState& state = ElementState();
    {
        std::lock_guard guard(state.shownListLock);
        // SetVisible appends without checking, so two records for one element would list it twice.
        SortUniqueElements(state.shownList);
    }
    ElementVisibilityChanged()();
}
