#pragma once
// A volume's window on its value range and its colour-and-opacity presets,
// and the tables drawn from them: a one-row RGBA table texture for slices and
// the ray caster, and a square pre-integration texture holding, for every
// pair of table positions, the mean colour and opacity of a ray segment
// between them. Locations are fractions 0..1 of the volume's value range.
//
// The window, the presets and the texture colour each have their own lock,
// and each public operation takes only its own. The table width, the tables
// and the textures belong to the thread that owns the volume's GL work (the
// main thread): only it builds them, and debug builds check that every build
// runs on the thread of the first, with a context current.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "foundation/text/Color.h"

class TextureHandle;

namespace tinyxml2 {
class XMLDocument;
class XMLElement;
}  // namespace tinyxml2

struct TransferFunctionPreset {
    float location = 0.0f;  // fraction of the value range
    float alpha = 0.0f;     // 0..1
    Color color;

    bool operator==(const TransferFunctionPreset&) const = default;
};

static_assert(sizeof(TransferFunctionPreset) == 12, "presets are kept as 12-byte records");

// A stored preset's identity: it follows the preset through every sort, and
// no other preset of the same transfer function ever gets it. 0 is none.
using PresetId = std::uint64_t;

struct IdentifiedPreset {
    PresetId id = 0;
    TransferFunctionPreset preset;
};

class TransferFunction {
public:
    TransferFunction();
    // Gives both textures back through TextureManager::Release.
    ~TransferFunction();
    TransferFunction(const TransferFunction&) = delete;
    TransferFunction& operator=(const TransferFunction&) = delete;

    // Window, as fractions of the value range. The minimum is kept at or
    // above 0 and the maximum at or below 1; setting one past the other
    // drags the other along.
    void SetWindowMinimum(float value);
    void SetWindowMaximum(float value);
    float GetWindowMinimum();
    float GetWindowMaximum();

    // The colour of the window ramp, used while there are fewer than two presets.
    void SetTextureColor(Color color);
    Color GetTextureColor();

    // Sorts the stored list by location, then returns a copy of it.
    std::vector<TransferFunctionPreset> GetPresets();
    void SetPresets(const std::vector<TransferFunctionPreset>& presets);
    // GetPresets with each preset's identity.
    std::vector<IdentifiedPreset> GetIdentifiedPresets();

    // Point editing of the transfer-function editor. Pointers refer to the
    // stored list and are checked against it on every call, so a stale
    // pointer does nothing (or finds the sentinel).
    // Appends the preset; answers its new identity.
    PresetId AddPreset(const TransferFunctionPreset& preset);
    void MovePreset(TransferFunctionPreset* preset, float alpha, float location);
    // The preset itself when it is one of the list, else the sentinel
    // (location -1, alpha 0, opaque white).
    TransferFunctionPreset* FindPreset(TransferFunctionPreset* preset);
    // The preset within both tolerances whose location is nearest; of equally
    // near ones the first in list order; null when none is within them.
    TransferFunctionPreset* PickPreset(float location, float alpha, float locationTolerance, float alphaTolerance);
    void RemovePreset(TransferFunctionPreset* preset);

    // The same by identity, for holders that keep a preset across sorts,
    // additions and removals (the editor's hovered, menu and colour points).
    // An identity no longer stored finds the sentinel's values and changes
    // nothing; the changes answer whether it was found.
    PresetId PickPresetId(float location, float alpha, float locationTolerance, float alphaTolerance);
    TransferFunctionPreset FindPresetById(PresetId id);
    bool MovePresetById(PresetId id, float alpha, float location);
    bool SetPresetColorById(PresetId id, Color color);
    bool RemovePresetById(PresetId id);

    // Blue, cyan, green, yellow and red at 0, 0.25, 0.5, 0.75 and 1.
    void SetDefaultPresets(float alpha);

    // One "Preset" element ("Location", "Alpha", "Color") appended to parent.
    [[nodiscard]] static bool WritePreset(const TransferFunctionPreset& preset, tinyxml2::XMLDocument& document,
                            tinyxml2::XMLElement* parent);
    // Reads the first "Preset" child of parent (cursor null) or the element
    // after the cursor, whatever its name; the cursor moves to it. False when
    // there is none.
    [[nodiscard]] static bool ReadPreset(TransferFunctionPreset& preset, const tinyxml2::XMLElement* parent,
                           const tinyxml2::XMLElement*& cursor);

    // Number of table entries; 0 builds nothing.
    void SetTableWidth(std::size_t width) { tableWidth_ = width; }
    std::size_t GetTableWidth() const { return tableWidth_; }

    // The tables for a histogram of `bins` bins: the table alone, or with
    // pre-integration a table of half that width and its pre-integration.
    void BuildTables(std::size_t bins, bool preIntegrated);

    // Each needs a current OpenGL context once the table width is not 0.
    // The table from the presets, or the window ramp with fewer than two.
    void Rebuild();
    void BuildWindowRamp();
    void PreIntegrate();

    // The pre-integration of a table of N entries into N x N entries, row i
    // and column j at i * N + j: the mean opacity-weighted colour and the
    // opacity of a ray segment from position i to position j.
    static void IntegrateTable(const std::vector<ColorF>& table, std::vector<ColorF>& integrated);

    // The computations of Rebuild and BuildWindowRamp on a table that already
    // has its width and is cleared to zeros: presets sorted by location; a
    // window with minimum <= maximum.
    static void FillPresetTable(const std::vector<TransferFunctionPreset>& presets, std::vector<ColorF>& table);
    static void FillWindowRamp(ColorF color, float minimum, float maximum, std::vector<ColorF>& table);

    const std::vector<ColorF>& GetTable() const { return table_; }
    const std::vector<ColorF>& GetPreIntegratedTable() const { return preIntegrated_; }
    TextureHandle* GetTableTexture() const { return tableTexture_.get(); }
    TextureHandle* GetPreIntegrationTexture() const { return preIntegrationTexture_.get(); }

private:
    // Debug builds: a build runs on the builder thread with a context current.
    void CheckBuildThread();
    [[nodiscard]] bool ResizeTable();
    // Under presetLock_: sorts both lists by location; fresh identities for
    // a list replaced whole; the index of an identity, or -1.
    void SortPresetsHeld();
    void RenumberPresetsHeld();
    std::ptrdiff_t IndexOfIdHeld(PresetId id) const;
    // The index PickPreset answers, -1 for none.
    std::ptrdiff_t PickIndexHeld(float location, float alpha, float locationTolerance, float alphaTolerance) const;
    [[nodiscard]] static bool MakeTexture(std::unique_ptr<TextureHandle>& handle);
    static void UploadTexture(std::unique_ptr<TextureHandle>& handle, const std::vector<ColorF>& texels, int width,
                              int height, unsigned internalFormat);

    std::mutex windowLock_;
    float windowMinimum_ = 0.0f;
    float windowMaximum_ = 1.0f;
    std::mutex presetLock_;
    std::vector<TransferFunctionPreset> presets_;
    // presets_[i]'s identity is presetIds_[i]; both change together.
    std::vector<PresetId> presetIds_;
    PresetId lastPresetId_ = 0;
    std::mutex colorLock_;
    Color textureColor_{255, 255, 255, 255};
    std::size_t tableWidth_ = 0;
    std::vector<ColorF> table_;
    std::vector<ColorF> preIntegrated_;
    std::vector<ColorF> lastIntegrated_;
    std::unique_ptr<TextureHandle> tableTexture_;
    std::unique_ptr<TextureHandle> preIntegrationTexture_;
    // The thread of the first build; set and read in debug builds only.
    std::thread::id builderThread_;
};
