// OBJ mesh files, checked and read as ComplexObject::LoadOBJ reads them.
#include "gl/meshes/MeshFileChecks.h"
#include "targets/MeshFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    meshfuzz::QuietVtk();
    const std::string path = fuzzsupport::WriteScratchFile("fuzz.obj", fuzzsupport::Text(data, size));
    const bool refused = size == 0 || !ObjFileProblem(fuzzsupport::Text(data, size)).empty();
    const ComplexObject::Pointer object = ComplexObject::LoadOBJ(String(path));
    meshfuzz::CheckLoaded(object.get(), refused);
    return 0;
}
