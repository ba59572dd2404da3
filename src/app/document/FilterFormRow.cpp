/*
 * Links the filter form to the start-up table and to the volume rows. Installing it registers the
 * library filters and a maker. When the maker runs, it builds the form and stores two functions in
 * the shared volume tool hooks: one lists the filter names, the other hands a row's filter and
 * volume to the form.
 */
#include "app/document/FilterFormRow.h"

#include <memory>

#include "app/document/FormMakers.h"
#include "filters/library/FilterLibrary.h"
#include "filters/registry/FilterForm.h"
#include "filters/registry/FilterInterface.h"
#include "volumeforms/volumes/VolumeToolHooks.h"

namespace {

std::shared_ptr<Control> MakeFilterForm(const String& name, int top, int left, int, int) {
    const auto form = std::make_shared<FilterForm>(name, top, left, 100, 100);
    // Copied, changed and put back below, so the hooks this maker does not fill keep what was
    // stored in them.
    VolumeToolHooks hooks = GetVolumeToolHooks();
    hooks.getFilterNames = [] { return FilterInterface::GetFilterNames(); };
    // The form lives as long as the document; a row clicked after it is gone
    // does nothing.
    hooks.setFilter = [weak = std::weak_ptr<FilterForm>(form)](const String& filter, const String& volume) {
        if (const std::shared_ptr<FilterForm> shown = weak.lock()) shown->SetFilter(filter, volume);
    };
    SetVolumeToolHooks(std::move(hooks));
    return form;
}

}  // namespace

void InstallFilterForm() {
    RegisterLibraryFilters();
    RegisterFormRowUnlessPresent("FilterName", {MakeFilterForm, {}, {}});
}
