#pragma once
// What the volume rows call of the forms of higher areas (the mask tool and
// the image filters), which fill these hooks when they are made. Until then
// the mask hook is empty (the row only hides the volume list), the filter
// list is empty and choosing a filter does nothing.
//
// Threads: set on the main thread; read from the mouse input thread and
// the main thread. Each read takes a copy under a lock and calls it outside.
#include <functional>
#include <memory>
#include <vector>

#include "foundation/text/String.h"

class BasicVolumeTexture;

struct VolumeToolHooks {
    // TextureMaskForm::SetVolume: binds the mask tool to the volume and
    // shows it.
    std::function<void(const std::shared_ptr<BasicVolumeTexture>& volume)> setMaskVolume;
    // FilterInterface::GetFilterNames: every registered filter's name, in
    // ascending byte order.
    std::function<std::vector<String>()> getFilterNames;
    // FilterForm::SetFilter(filter name, input volume's name).
    std::function<void(const String& filterName, const String& volumeName)> setFilter;
};

VolumeToolHooks GetVolumeToolHooks();
void SetVolumeToolHooks(VolumeToolHooks hooks);

// The hooks' calls, doing nothing (an empty list) while a hook is empty.
// Whether the mask hook was there to call.
bool CallSetMaskVolume(const std::shared_ptr<BasicVolumeTexture>& volume);
std::vector<String> CallGetFilterNames();
void CallSetFilter(const String& filterName, const String& volumeName);
