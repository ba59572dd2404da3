/*
 * Holds the value window, the ramp colour and the preset list of a transfer function, and turns
 * presets into XML elements and back. Presets and their identities sit in two parallel vectors
 * that change together under one lock. Edits may leave the list out of order; it is sorted only
 * when a getter copies it out. An edit names its preset either by address or by identity, and both
 * are resolved to an index under the lock. Nothing here redraws the tables, so after a change the
 * caller must have them rebuilt.
 */
#include "volume/transfer/TransferFunction.h"

#include <tinyxml2.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "gl/textures/TextureManager.h"

namespace {

// The largest finite float; comparing against it keeps infinities out of the window.
constexpr float kLargestFloat = 3.4028235e38f;

// The preset FindPreset answers for a pointer that is not one of the list.
TransferFunctionPreset& Sentinel() {
    // One object shared by every transfer function. FindPreset hands out its address, so callers
    // must only read it: a write would show in every later miss.
    static TransferFunctionPreset sentinel{-1.0f, 0.0f, Color(255, 255, 255, 255)};
    return sentinel;
}

// Index of the element `preset` points at, or -1. Compared as addresses, so
// a pointer left over from before the list moved is simply not found.
std::ptrdiff_t IndexOf(const std::vector<TransferFunctionPreset>& presets, const TransferFunctionPreset* preset) {
    if (!preset || presets.empty())
        return -1;
    // Integers are used because ordering or subtracting pointers into unrelated storage is
    // undefined in C++. With 12-byte records and three presets, offset 24 gives index 2, offset 30
    // falls inside a record and offset 36 lies past the end; the last two give -1.
    const auto first = reinterpret_cast<std::uintptr_t>(presets.data());
    const auto address = reinterpret_cast<std::uintptr_t>(preset);
    if (address < first)
        return -1;
    const std::uintptr_t offset = address - first;
    if (offset % sizeof(TransferFunctionPreset) != 0 || offset / sizeof(TransferFunctionPreset) >= presets.size())
        return -1;
    return std::ptrdiff_t(offset / sizeof(TransferFunctionPreset));
}

// Sort key of a location: a NaN (which compares with nothing) sorts last, so
// that the ordering stays strict and weak whatever a document held.
float SortKey(float location) {
    // A NaN and a positive infinity share this key, so the stable sort leaves them in their list
    // order.
    return std::isnan(location) ? INFINITY : location;
}

}  // namespace

TransferFunction::TransferFunction() = default;

TransferFunction::~TransferFunction() {
    if (tableTexture_)
        TextureManager::Instance().Release(tableTexture_);
    if (preIntegrationTexture_)
        TextureManager::Instance().Release(preIntegrationTexture_);
}

// The test is negated so that a NaN, which fails both comparisons, also falls back to 0, as
// negative and infinite values do. With a window of 0.2 to 0.6, a minimum of 0.8 gives 0.8 to 0.8.
void TransferFunction::SetWindowMinimum(float value) {
    if (!(value >= 0.0f && value <= kLargestFloat))
        value = 0.0f;
    std::lock_guard lock(windowLock_);
    windowMinimum_ = value;
    if (value > windowMaximum_)
        windowMaximum_ = value;
}

// A NaN, a value above 1 or a negative infinity falls back to 1. With a window of 0.2 to 0.6, a
// maximum of 0.1 gives 0.1 to 0.1.
void TransferFunction::SetWindowMaximum(float value) {
    if (!(value <= 1.0f && value >= -kLargestFloat))
        value = 1.0f;
    std::lock_guard lock(windowLock_);
    windowMaximum_ = value;
    if (value < windowMinimum_)
        windowMinimum_ = value;
}

float TransferFunction::GetWindowMinimum() {
    std::lock_guard lock(windowLock_);
    return windowMinimum_;
}

float TransferFunction::GetWindowMaximum() {
    std::lock_guard lock(windowLock_);
    return windowMaximum_;
}

void TransferFunction::SetTextureColor(Color color) {
    std::lock_guard lock(colorLock_);
    textureColor_ = color;
}

Color TransferFunction::GetTextureColor() {
    std::lock_guard lock(colorLock_);
    return textureColor_;
}

void TransferFunction::SortPresetsHeld() {
    // The getters sort on every call, so a list already in order returns here without allocating.
    if (std::is_sorted(presets_.begin(), presets_.end(),
                       [](const auto& a, const auto& b) { return SortKey(a.location) < SortKey(b.location); }))
        return;
    // Indexes are sorted rather than presets, so that one permutation can be applied to both
    // vectors. Locations 0.5, 0.1, 0.3 with identities 1, 2, 3 give the order 1, 2, 0 and the
    // identities 2, 3, 1.
    std::vector<std::size_t> order(presets_.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::stable_sort(order.begin(), order.end(), [this](std::size_t a, std::size_t b) {
        return SortKey(presets_[a].location) < SortKey(presets_[b].location);
    });
    std::vector<TransferFunctionPreset> presets;
    std::vector<PresetId> ids;
    presets.reserve(order.size());
    ids.reserve(order.size());
    for (const std::size_t i : order) {
        presets.push_back(presets_[i]);
        ids.push_back(presetIds_[i]);
    }
    // Same size, so the storage stays where it is: pointers into the list
    // keep pointing at a place, as they always did.
    std::copy(presets.begin(), presets.end(), presets_.begin());
    // The identities may change storage, since they are reached only by index and leave the class
    // by value.
    presetIds_ = std::move(ids);
}

// The counter runs on and is never reset: three presets numbered 1 to 3, replaced by two, leave 4
// and 5. An identity kept from the old list therefore finds nothing.
void TransferFunction::RenumberPresetsHeld() {
    presetIds_.resize(presets_.size());
    for (PresetId& id : presetIds_)
        id = ++lastPresetId_;
}

// The index holds only while the caller keeps presetLock_, as a sort or removal may shift it.
std::ptrdiff_t TransferFunction::IndexOfIdHeld(PresetId id) const {
    if (id == 0)
        return -1;
    const auto found = std::find(presetIds_.begin(), presetIds_.end(), id);
    return found == presetIds_.end() ? -1 : std::ptrdiff_t(found - presetIds_.begin());
}

// Sorting changes the stored list itself, so a pointer taken earlier may afterwards name a
// different preset in the same slot.
std::vector<TransferFunctionPreset> TransferFunction::GetPresets() {
    std::lock_guard lock(presetLock_);
    SortPresetsHeld();
    return presets_;
}

std::vector<IdentifiedPreset> TransferFunction::GetIdentifiedPresets() {
    std::lock_guard lock(presetLock_);
    SortPresetsHeld();
    std::vector<IdentifiedPreset> identified(presets_.size());
    for (std::size_t i = 0; i < presets_.size(); ++i)
        identified[i] = {presetIds_[i], presets_[i]};
    return identified;
}

// The presets are stored in the order given and with their values unchecked; the next getter sorts
// them.
void TransferFunction::SetPresets(const std::vector<TransferFunctionPreset>& presets) {
    std::lock_guard lock(presetLock_);
    presets_ = presets;
    RenumberPresetsHeld();
}

// The preset goes to the end whatever its location. Growth may move the storage, after which older
// pointers are no longer found.
PresetId TransferFunction::AddPreset(const TransferFunctionPreset& preset) {
    std::lock_guard lock(presetLock_);
    presets_.push_back(preset);
    presetIds_.push_back(++lastPresetId_);
    return lastPresetId_;
}

// The list is not sorted here, so during a drag the pointer stays on its preset until a getter
// sorts.
void TransferFunction::MovePreset(TransferFunctionPreset* preset, float alpha, float location) {
    std::lock_guard lock(presetLock_);
    const std::ptrdiff_t index = IndexOf(presets_, preset);
    if (index < 0)
        return;
    presets_[index].alpha = alpha;
    presets_[index].location = location;
}

// The pointer is used after the lock is released, so it is good only until the list next changes.
TransferFunctionPreset* TransferFunction::FindPreset(TransferFunctionPreset* preset) {
    std::lock_guard lock(presetLock_);
    const std::ptrdiff_t index = IndexOf(presets_, preset);
    return index < 0 ? &Sentinel() : &presets_[index];
}

std::ptrdiff_t TransferFunction::PickIndexHeld(float location, float alpha, float locationTolerance,
                                              float alphaTolerance) const {
    std::ptrdiff_t nearest = -1;
    float nearestDistance = 0.0f;
    for (std::size_t i = 0; i < presets_.size(); ++i) {
        const TransferFunctionPreset& preset = presets_[i];
        // Alpha only decides whether a preset is a candidate; the distance ignores it. Picking at
        // location 0.5 and alpha 0.5 with tolerances of 0.1, a preset at (0.52, 0.58) beats one at
        // (0.45, 0.5). A NaN location or alpha fails the test and is never picked.
        const bool inside = preset.location >= location - locationTolerance &&
                            preset.location <= location + locationTolerance &&
                            preset.alpha >= alpha - alphaTolerance && preset.alpha <= alpha + alphaTolerance;
        if (!inside)
            continue;
        const float distance = std::fabs(preset.location - location);
        if (nearest < 0 || distance < nearestDistance) {
            nearest = std::ptrdiff_t(i);
            nearestDistance = distance;
        }
    }
    return nearest;
}

TransferFunctionPreset* TransferFunction::PickPreset(float location, float alpha, float locationTolerance,
                                                     float alphaTolerance) {
    std::lock_guard lock(presetLock_);
    const std::ptrdiff_t index = PickIndexHeld(location, alpha, locationTolerance, alphaTolerance);
    return index < 0 ? nullptr : &presets_[index];
}

// Later records move down one slot, so a kept pointer to the removed preset now names its
// successor, if there was one.
void TransferFunction::RemovePreset(TransferFunctionPreset* preset) {
    std::lock_guard lock(presetLock_);
    const std::ptrdiff_t index = IndexOf(presets_, preset);
    if (index >= 0) {
        presets_.erase(presets_.begin() + index);
        presetIds_.erase(presetIds_.begin() + index);
    }
}

// 0 can stand for no preset because the counter is raised before each use, so identities start at
// 1.
PresetId TransferFunction::PickPresetId(float location, float alpha, float locationTolerance, float alphaTolerance) {
    std::lock_guard lock(presetLock_);
    const std::ptrdiff_t index = PickIndexHeld(location, alpha, locationTolerance, alphaTolerance);
    return index < 0 ? 0 : presetIds_[index];
}

TransferFunctionPreset TransferFunction::FindPresetById(PresetId id) {
    std::lock_guard lock(presetLock_);
    const std::ptrdiff_t index = IndexOfIdHeld(id);
    return index < 0 ? Sentinel() : presets_[index];
}

// The identity still finds its preset if another thread sorted the list since it was picked. True
// means found, even when the values did not change.
bool TransferFunction::MovePresetById(PresetId id, float alpha, float location) {
    std::lock_guard lock(presetLock_);
    const std::ptrdiff_t index = IndexOfIdHeld(id);
    if (index < 0)
        return false;
    presets_[index].alpha = alpha;
    presets_[index].location = location;
    return true;
}

bool TransferFunction::SetPresetColorById(PresetId id, Color color) {
    std::lock_guard lock(presetLock_);
    const std::ptrdiff_t index = IndexOfIdHeld(id);
    if (index < 0)
        return false;
    // The preset's alpha is a separate field and keeps its value.
    presets_[index].color = color;
    return true;
}

// The counter does not step back: after removing identity 3 as the latest, the next preset added
// gets 4.
bool TransferFunction::RemovePresetById(PresetId id) {
    std::lock_guard lock(presetLock_);
    const std::ptrdiff_t index = IndexOfIdHeld(id);
    if (index < 0)
        return false;
    presets_.erase(presets_.begin() + index);
    presetIds_.erase(presetIds_.begin() + index);
    return true;
}

// All five presets share the given alpha and are listed in ascending location, so the next sort
// finds nothing to do.
void TransferFunction::SetDefaultPresets(float alpha) {
    std::lock_guard lock(presetLock_);
    presets_ = {
        {0.0f, alpha, Color(0, 0, 255)},    {0.25f, alpha, Color(0, 255, 255)}, {0.5f, alpha, Color(0, 255, 0)},
        {0.75f, alpha, Color(255, 255, 0)}, {1.0f, alpha, Color(255, 0, 0)},
    };
    RenumberPresetsHeld();
}

bool TransferFunction::WritePreset(const TransferFunctionPreset& preset, tinyxml2::XMLDocument& document,
                                   tinyxml2::XMLElement* parent) {
    if (!parent)
        return false;
    tinyxml2::XMLElement* element = document.NewElement("Preset");
    if (!element)
        return false;
    element->SetAttribute("Location", String(preset.location).c_str());
    element->SetAttribute("Alpha", String(preset.alpha).c_str());
    element->SetAttribute("Color", preset.color.ToHex().c_str());
    // The parent must belong to the same document, as tinyxml2 does not link a node into another
    // one.
    parent->InsertEndChild(element);
    return true;
}

bool TransferFunction::ReadPreset(TransferFunctionPreset& preset, const tinyxml2::XMLElement* parent,
                                  const tinyxml2::XMLElement*& cursor) {
    if (!parent)
        return false;
    const tinyxml2::XMLElement* element = cursor ? cursor->NextSiblingElement() : parent->FirstChildElement("Preset");
    // At the end the cursor becomes null, which also means a first call. A caller must stop on
    // false, or the next call starts over at the first preset. The preset is left unchanged in
    // that case.
    cursor = element;
    if (!element)
        return false;
    // A missing attribute reads as an empty text.
    preset.location = String(element->Attribute("Location")).ToFloat();
    preset.alpha = String(element->Attribute("Alpha")).ToFloat();
    // Only the colour's first three bytes are read: a preset's opacity is its alpha.
    preset.color = Color::FromHex(String(element->Attribute("Color")).Substring(0, 6));
    return true;
}
