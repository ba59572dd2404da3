/*
 * Starts each mesh object as triangles and gives its GL names back on destruction.
 */
#include "gl/meshes/SimpleObject.h"

#include "gl/meshes/MeshGLNames.h"

#include <GL/glew.h>

SimpleObject::SimpleObject() : primitiveMode(GL_TRIANGLES) {}

SimpleObject::~SimpleObject() {
    ReleaseMeshGLNames(MeshGLNames{vertexArray, {buffers[0], buffers[1], buffers[2], buffers[3]}});
}
