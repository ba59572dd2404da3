#pragma once
// The process-wide list of presentation settings and its lock. The list is
// reached only through a PresentationSettingsAccess, which holds the lock
// for as long as it lives, so no code touches the list without it. The lock
// is recursive: a handler that holds an access may call code on the same
// thread that takes one again. While holding it, take no other lock of the
// scene or the volume sets.
//
// In the presets document the list is a "Root" element carrying "Count"
// and one "PresentationSetting" child per record, in list order.
#include <mutex>
#include <vector>

#include "volume/presentation/PresentationSetting.h"

class PresentationSettingsAccess {
public:
    // Waits for the lock. Any thread.
    PresentationSettingsAccess();
    PresentationSettingsAccess(const PresentationSettingsAccess&) = delete;
    PresentationSettingsAccess& operator=(const PresentationSettingsAccess&) = delete;

    std::vector<PresentationSetting>& operator*() const { return *list_; }
    std::vector<PresentationSetting>* operator->() const { return list_; }

private:
    std::unique_lock<std::recursive_mutex> lock_;
    std::vector<PresentationSetting>* list_;
};

// "Count" on the element and one "PresentationSetting" child per record of
// the list. False when there is no element or a record could not be
// written.
[[nodiscard]] bool WritePresentationSettings(tinyxml2::XMLDocument& document, tinyxml2::XMLElement* element,
                                             const PresentationSettingsAccess& list);
// Appends to the list (which is not emptied first) up to "Count" records
// read from the element's children, each starting as a constructed
// PresentationSetting; a missing or malformed count reads nothing, and
// reading stops at the last child whatever the count claims. False when
// there is no element.
bool ReadPresentationSettings(const tinyxml2::XMLElement* element, const PresentationSettingsAccess& list);
