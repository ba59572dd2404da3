#pragma once
// The mesh targets' shared check: a loaded object is whole or empty.
#include <vtkObject.h>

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

}  // namespace meshfuzz
