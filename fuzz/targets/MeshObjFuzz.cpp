// OBJ mesh files, checked and read as ComplexObject::LoadOBJ reads them.
#include "gl/meshes/MeshFileChecks.h"
#include "targets/MeshFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    meshfuzz::LoadFile(data, size, "fuzz.obj", ObjFileProblem, ComplexObject::LoadOBJ);
    return 0;
}
