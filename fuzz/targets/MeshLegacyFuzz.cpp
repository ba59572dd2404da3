// VTK legacy poly-data text, as the structures of the reference data come.
#include "gl/meshes/MeshFileChecks.h"
#include "targets/MeshFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    meshfuzz::QuietVtk();
    const bool refused = !LegacyPolyDataProblem(fuzzsupport::Text(data, size)).empty();
    const ComplexObject object{String(fuzzsupport::Text(data, size))};
    meshfuzz::CheckLoaded(&object, refused);
    return 0;
}
