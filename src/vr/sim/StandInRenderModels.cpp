// The stand-in's render models: every device model is one box of
// 0.04 x 0.03 x 0.15 m around the device origin, with a 64 x 64 texture
// checkered magenta and green so a drawn model is easy to find in a picture.
#include <array>
#include <vector>

#include "vr/sim/StandInState.h"

namespace vr::sim {

namespace {

// A multiple of the checker size, 64 / 8, so a side holds eight whole squares and the pattern has
// no cut ones at its edge.
constexpr int kTextureSize = 64;
constexpr int kCheckerSize = 8;

struct BoxData {
    std::vector<RenderModel_Vertex_t> vertices;
    std::vector<std::uint16_t> indices;
};

// Built once, on first use, and not changed afterwards. That matters because each model handed out
// points straight into these two vectors: growing them later would leave those pointers dangling.
// Six faces give 24 vertices and 36 indices.
const BoxData& Box() {
    static const BoxData box = [] {
        BoxData data;
        // Half the edge lengths, since the corners below are -1 or 1 times these: 0.02 on both
        // sides of the origin makes the 0.04 m width.
        const float half[3] = {0.02f, 0.015f, 0.075f};
        // Per face: the normal's axis and sign; the four corners span the
        // two other axes counter-clockwise seen from outside.
        for (int axis = 0; axis < 3; ++axis) {
            for (const float sign : {1.0f, -1.0f}) {
                // The next two axes in cyclic order, so that u cross v points along the positive
                // axis: for axis 0 they are 1 and 2, for axis 2 they are 0 and 1.
                const int u = (axis + 1) % 3;
                const int v = (axis + 2) % 3;
                const auto first = std::uint16_t(data.vertices.size());
                const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
                for (const auto& corner : corners) {
                    RenderModel_Vertex_t vertex{};
                    vertex.vPosition.v[axis] = sign * half[axis];
                    // The sign also mirrors u. On a negative face the normal is turned round, and
                    // without the mirroring its corners would run clockwise from outside and
                    // back-face culling would drop it.
                    vertex.vPosition.v[u] = corner[0] * half[u] * sign;
                    vertex.vPosition.v[v] = corner[1] * half[v];
                    vertex.vNormal.v[axis] = sign;
                    vertex.rfTextureCoord[0] = (corner[0] + 1) / 2;
                    vertex.rfTextureCoord[1] = (corner[1] + 1) / 2;
                    data.vertices.push_back(vertex);
                }
                // Two triangles share the diagonal from corner 0 to corner 2. Each face has its
                // own four vertices, because its normal differs from its neighbours'; the second
                // face starts at 4 and gets 4, 5, 6, 4, 6, 7.
                for (const int i : {0, 1, 2, 0, 2, 3}) data.indices.push_back(std::uint16_t(first + i));
            }
        }
        return data;
    }();
    return box;
}

const std::vector<std::uint8_t>& Checker() {
    static const std::vector<std::uint8_t> texels = [] {
        std::vector<std::uint8_t> data;
        data.reserve(kTextureSize * kTextureSize * 4);
        for (int y = 0; y < kTextureSize; ++y) {
            for (int x = 0; x < kTextureSize; ++x) {
                // Squares with an even sum of column and row are magenta: texel (3, 5) has 0 + 0
                // and is magenta, (8, 5) has 1 + 0 and is green, (8, 8) has 1 + 1 and is magenta
                // again.
                const bool magenta = ((x / kCheckerSize) + (y / kCheckerSize)) % 2 == 0;
                const std::array<std::uint8_t, 4> texel =
                    magenta ? std::array<std::uint8_t, 4>{255, 0, 255, 255} : std::array<std::uint8_t, 4>{0, 255, 0, 255};
                data.insert(data.end(), texel.begin(), texel.end());
            }
        }
        return data;
    }();
    return texels;
}

}  // namespace

// The two built-in names are known under any script; beyond them a name counts only if a declared
// device reports it. A name given later through SetModelName is found too, since it is written
// into the script.
bool IsStandInModelName(const StandInScript& script, const std::string& name) {
    if (name == "stand-in-controller" || name == "stand-in-base") return true;
    for (const DeviceScript& device : script.devices)
        if (device.Declared() && device.modelName == name) return true;
    return false;
}

// Only the small record is new; its pointers lead to the shared box. FreeRenderModel can therefore
// delete the record alone, and several live models cost almost nothing. The triangle count is 36 /
// 3 = 12.
RenderModel_t* NewBoxModel() {
    const BoxData& box = Box();
    return new RenderModel_t{box.vertices.data(), std::uint32_t(box.vertices.size()), box.indices.data(),
                             std::uint32_t(box.indices.size() / 3), kCheckerTextureId};
}

RenderModel_TextureMap_t* NewCheckerTexture() {
    return new RenderModel_TextureMap_t{kTextureSize, kTextureSize, Checker().data()};
}

}  // namespace vr::sim

namespace vr {

// Faults listed for the name are tried first, in script order, so a name can be made to fail
// whether or not it is a known model. The result pointer is written only on success.
EVRRenderModelError IVRRenderModels::LoadRenderModel_Async(const char* name, RenderModel_t** model) {
    sim::StandInState& state = sim::State();
    std::lock_guard hold(state.lock);
    if (!name || !model) return VRRenderModelError_InvalidArg;
    const std::string asked = name;
    bool textureError = false;
    for (const sim::ModelFault& fault : state.script.modelFaults) {
        textureError |= fault.name == asked && fault.textureError;
        if (fault.name != asked) continue;
        if (fault.error != 0) return EVRRenderModelError(fault.error);
        // Counted per name across calls and kept until Reset. With loadingCalls = 2 the first two
        // requests answer Loading and the third goes on; a later load of the same name does not
        // wait again.
        int& calls = state.loadingCalls[asked];
        if (calls < fault.loadingCalls) {
            ++calls;
            return VRRenderModelError_Loading;
        }
    }
    if (!sim::IsStandInModelName(state.script, asked)) return VRRenderModelError_InvalidModel;
    *model = sim::NewBoxModel();
    // A texture fault leaves the model itself good and only swaps its texture id, so the failure
    // shows up in the later LoadTexture_Async call.
    if (textureError) (*model)->diffuseTextureId = sim::kMissingTextureId;
    ++state.records.liveRenderModels;
    return VRRenderModelError_None;
}

// Null returns before the count is touched. A live count of 0 in the records thus means that each
// loaded model came back.
void IVRRenderModels::FreeRenderModel(RenderModel_t* model) {
    if (!model) return;
    sim::StandInState& state = sim::State();
    std::lock_guard hold(state.lock);
    delete model;
    --state.records.liveRenderModels;
}

EVRRenderModelError IVRRenderModels::LoadTexture_Async(TextureID_t id, RenderModel_TextureMap_t** texture) {
    sim::StandInState& state = sim::State();
    std::lock_guard hold(state.lock);
    if (!texture) return VRRenderModelError_InvalidArg;
    // The checker is the only texture there is, so another id is refused. This path has no Loading
    // answer: a good id succeeds at the first call.
    if (id != sim::kCheckerTextureId) return VRRenderModelError_InvalidTexture;
    *texture = sim::NewCheckerTexture();
    ++state.records.liveTextures;
    return VRRenderModelError_None;
}

void IVRRenderModels::FreeTexture(RenderModel_TextureMap_t* texture) {
    if (!texture) return;
    sim::StandInState& state = sim::State();
    std::lock_guard hold(state.lock);
    delete texture;
    --state.records.liveTextures;
}

const char* IVRRenderModels::GetRenderModelErrorNameFromEnum(EVRRenderModelError error) {
    switch (error) {
        case VRRenderModelError_None: return "VRRenderModelError_None";
        case VRRenderModelError_Loading: return "VRRenderModelError_Loading";
        case VRRenderModelError_NotSupported: return "VRRenderModelError_NotSupported";
        case VRRenderModelError_InvalidArg: return "VRRenderModelError_InvalidArg";
        case VRRenderModelError_InvalidModel: return "VRRenderModelError_InvalidModel";
        case VRRenderModelError_InvalidTexture: return "VRRenderModelError_InvalidTexture";
        default: return "Unknown render model error";
    }
}

}  // namespace vr
