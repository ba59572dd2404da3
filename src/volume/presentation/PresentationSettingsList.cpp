/*
 * Holds the process's single list of presentation settings with its lock, and passes the list to
 * the counted-record helpers for writing and reading.
 */
#include "volume/presentation/PresentationSettingsList.h"

#include <tinyxml2.h>

#include "volume/set/CountedXmlList.h"

namespace {

std::recursive_mutex& ListLock() {
    static std::recursive_mutex lock;
    return lock;
}

std::vector<PresentationSetting>& List() {
    static std::vector<PresentationSetting> list;
    return list;
}

}  // namespace

// Members initialise in declaration order, lock_ before list_, so even the list's construction on
// first use happens under the lock.
PresentationSettingsAccess::PresentationSettingsAccess() : lock_(ListLock()), list_(&List()) {}

bool WritePresentationSettings(tinyxml2::XMLDocument& document, tinyxml2::XMLElement* element,
                               const PresentationSettingsAccess& list) {
    return WriteCountedRecords(*list, document, element, &PresentationSetting::Save);
}

bool ReadPresentationSettings(const tinyxml2::XMLElement* element, const PresentationSettingsAccess& list) {
    if (!element) return false;
    ReadCountedRecords(*list, element, PresentationSetting{}, &PresentationSetting::Load);
    return true;
}
