#pragma once
// What the mesh targets share: quiet VTK, and the check that a loaded object
// is whole or, when its bytes were refused, empty.
#include <vtkObject.h>

#include <string>

#include "gl/meshes/ComplexObject.h"
#include "support/FuzzSupport.h"

namespace meshfuzz {

// VTK's error output is nothing a finding needs, and costs time per run.
inline void QuietVtk() {
    static const bool quiet = (vtkObject::GlobalWarningDisplayOff(), true);
    (void)quiet;
}

// A refused input leaves no mesh; an accepted one answers its queries.
inline void CheckLoaded(const ComplexObject* object, bool refused) {
    if (!object) return;
    if (refused && object->HasMesh()) fuzzsupport::Broken("a refused mesh file leaves the object empty");
    if (object->HasMesh() && object->GetPointBytes() != std::size_t(object->GetPointCount()) * 12)
        fuzzsupport::Broken("a loaded mesh has float points");
    object->IsClosed();
    object->GetSurfaceArea();
}

// The input as a mesh file named `name`, checked by `check` and read by `load`
// as the loaders read files.
inline void LoadFile(const std::uint8_t* data, std::size_t size, const std::string& name,
                     std::string (*check)(std::string_view), ComplexObject::Pointer (*load)(const String&)) {
    QuietVtk();
    const std::string_view bytes = fuzzsupport::Text(data, size);
    const std::string path = fuzzsupport::WriteScratchFile(name, bytes);
    const bool refused = size == 0 || !check(bytes).empty();
    CheckLoaded(load(String(path)).get(), refused);
}

}  // namespace meshfuzz
