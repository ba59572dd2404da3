// STL mesh files, checked and read as ComplexObject::LoadSTL reads them.
#include "gl/meshes/MeshFileChecks.h"
#include "targets/MeshFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    meshfuzz::LoadFile(data, size, "fuzz.stl", StlFileProblem, ComplexObject::LoadSTL);
    return 0;
}
