// The presets document of the scan set, the application of one preset to
// the scene, and the element-visibility block of the information documents.
#include <tinyxml2.h>

#include <memory>
#include <mutex>

#include "anatomy/scene/DataSynk.h"
#include "anatomy/scene/SceneHooks.h"
#include "foundation/threads/RenderTaskQueue.h"
#include "foundation/time/Clock.h"
#include "gl/view/CurrentDrawSettings.h"
#include "volume/data/XmlFileReading.h"
#include "volume/data/XmlFileReplacement.h"
#include "volume/elements/Element.h"
#include "volume/lighting/LightingSettings.h"
#include "volume/presentation/PresentationSetting.h"
#include "volume/presentation/PresentationSettingsList.h"
#include "volume/set/VolumeTexture.h"

// While false, WritePresetsFile leaves the file alone and still reports success.
std::atomic<bool> DataSynk::PresetSavingEnabled{true};

// An empty path means there is nowhere to save, which counts as success.
bool DataSynk::SavePresets() {
    const String path = DocumentPath("Presets.");
    if (path.empty()) return true;
    return WritePresetsFile(path);
}

bool DataSynk::WritePresetsFile(const String& path) {
    // Saving and loading claim the same flag, so a call that cannot get it gives up with false.
    // The claim lasts until the function returns.
    const BusyFlag::Claim claim(presetsWork_, BusyFlag::Saving);
    if (!claim.Held()) return false;
    if (NoSaveFiles || !PresetSavingEnabled.load()) return true;

    tinyxml2::XMLDocument document(true, tinyxml2::PRESERVE_WHITESPACE);
    tinyxml2::XMLElement* root = document.NewElement("Root");
    document.InsertEndChild(root);
    {
        // The inner scope gives up access to the list before the file is written.
        const PresentationSettingsAccess list;
        if (!WritePresentationSettings(document, root, list)) return false;
    }
    return SaveXmlReplacing(document, path);
}

// The document is parsed before the list is cleared, so a file that cannot be read leaves the
// present presets in place.
bool DataSynk::LoadPresets(const String& path) {
    const BusyFlag::Claim claim(presetsWork_, BusyFlag::Loading);
    if (!claim.Held()) return false;
    if (NoSaveFiles) return true;
    tinyxml2::XMLDocument document(true, tinyxml2::PRESERVE_WHITESPACE);
    if (!LoadXmlFile(document, path, "Presets document")) return false;
    {
        const PresentationSettingsAccess list;
        list->clear();
        ReadPresentationSettings(document.FirstChildElement("Root"), list);
    }
    RenderTaskQueue::PostOrReplace(
        [] {
            // The controller is looked up when the task runs, not captured, so the task does
            // nothing if there is none by then.
            if (const std::shared_ptr<DataSynk> synk = TheDataSynk.Get()) synk->PresentationSettingsLoaded();
        },
        "PresentationSettingsLoaded()");
    return true;
}

void DataSynk::ApplyPresentationSetting(const PresentationSetting& setting) {
    {
        // The transition start and the settings, lighting and element statuses change under one
        // hold of the lock, so other code taking it cannot see half a preset.
        std::lock_guard hold(lock_);
        transitionStart_ = MonotonicMilliseconds();
        transitionLanded_ = false;
        CurrentDrawSettings::Apply(setting.Settings);
        CurrentLighting.Set(setting.Lighting);
        Element::ApplyStatuses(setting.ElementStatuses);
    }
    // Outside the lock: the set posts its transfer-function update, and a
    // post waits for a running drain, whose tasks may apply a preset too.
    if (const std::shared_ptr<VolumeTexture> volumes = GetVolumeTexture()) volumes->ApplyStatus(setting.VolumeStatus);
}

// Saving appends a new "Synk" child, while loading looks for the first existing one. The result is
// false only for a null element, so a true result does not show that a block was found.
bool DataSynk::SerializeVisibility(bool saving, tinyxml2::XMLElement* element) {
    if (!element) return false;
    tinyxml2::XMLElement* synk = nullptr;
    if (saving) {
        // Made by the element's own document, since tinyxml2 links only nodes of the same
        // document.
        synk = element->GetDocument()->NewElement("Synk");
        element->InsertEndChild(synk);
    } else {
        synk = element->FirstChildElement("Synk");
    }
    // A missing "Synk" on loading reads an empty list.
    Element::SerializeVisibilityList(saving, synk);
    return true;
}
