// The meshes of an element: attaching and detaching, the drawn and working
// mesh, and the queries that go to the working or drawn mesh.
#include <vtkAppendPolyData.h>
#include <vtkBoundingBox.h>
#include <vtkImageData.h>
#include <vtkPolyData.h>
#include <vtkSmartPointer.h>

#include <algorithm>
#include <array>
#include <mutex>
#include <utility>

#include "gl/meshes/MeshArrays.h"
#include "volume/elements/Element.h"
#include "volume/elements/ElementProcessState.h"

void Element::AttachObject(Element* element, const ComplexObject::Pointer& mesh, std::uint8_t kind) {
    if (!element || !mesh) return;
    ElementProcessState& state = ElementState();
    // The meshes replaced here end after the lock (see DetachObject).
    std::array<ComplexObject::Pointer, 3> replaced;
    {
        std::lock_guard guard(state.meshLock);
        replaced = {element->mesh, element->drawnMesh, element->workingMesh};
        if (element->mesh) {
            auto append = vtkSmartPointer<vtkAppendPolyData>::New();
            append->AddInputData(element->mesh->GetMesh());
            append->AddInputData(mesh->GetMesh());
            append->Update();
            element->mesh = std::make_shared<ComplexObject>(append->GetOutput());
        } else {
            element->mesh = mesh;
        }
        element->kind |= kind;
        element->drawnMesh = element->mesh;
        element->outlineColor = element->mesh->IsClosed() ? Color(0, 0, 0, 255) : element->GetColor();
        element->workingMesh = element->mesh;
        element->mesh->GetBounds().GetBounds(element->bounds.data());
    }
    std::lock_guard guard(state.meshListLock);
    if (std::find(state.meshList.begin(), state.meshList.end(), element) == state.meshList.end())
        state.meshList.push_back(element);
}

void Element::DetachObject(Element* element) {
    if (!element) return;
    ElementProcessState& state = ElementState();
    // A mesh's last owner posts the release of its GL names to the render
    // queue, whose drain may be running a task that waits for this lock: the
    // meshes end only once the lock is let go.
    std::array<ComplexObject::Pointer, 3> released;
    {
        std::lock_guard guard(state.meshLock);
        released = {std::move(element->mesh), std::move(element->drawnMesh), std::move(element->workingMesh)};
    }
    std::lock_guard guard(state.meshListLock);
    std::erase(state.meshList, element);
}

void Element::SetWorkingObject(Element* element, const ComplexObject::Pointer& mesh) {
    if (!element) return;
    ComplexObject::Pointer replaced;  // ends after the lock (see DetachObject)
    std::lock_guard guard(ElementState().meshLock);
    replaced = std::exchange(element->workingMesh, mesh);
}

void Element::ResetWorkingObject(Element* element) {
    if (!element) return;
    ComplexObject::Pointer replaced;  // ends after the lock (see DetachObject)
    std::lock_guard guard(ElementState().meshLock);
    replaced = std::exchange(element->workingMesh, element->mesh);
}

ComplexObject::Pointer Element::CopyMesh(ComplexObject::Pointer Element::*which) const {
    std::lock_guard guard(ElementState().meshLock);
    return this->*which;
}

ComplexObject::Pointer Element::GetObject() const { return CopyMesh(&Element::mesh); }
ComplexObject::Pointer Element::GetSecondaryObject() const { return CopyMesh(&Element::drawnMesh); }
ComplexObject::Pointer Element::GetWorkingObject() const { return CopyMesh(&Element::workingMesh); }

ComplexObject::Pointer Element::GetObjectLocked(const Element* element) {
    return element ? element->GetObject() : nullptr;
}

ComplexObject::Pointer Element::GetSecondaryObjectLocked(const Element* element) {
    return element ? element->GetSecondaryObject() : nullptr;
}

ComplexObject::Pointer Element::GetWorkingObjectLocked(const Element* element) {
    return element ? element->GetWorkingObject() : nullptr;
}

std::uint8_t Element::GetKind() const {
    std::lock_guard guard(ElementState().meshLock);
    return kind;
}

vtkBoundingBox Element::GetBounds() const {
    std::lock_guard guard(ElementState().meshLock);
    return vtkBoundingBox(bounds.data());
}

// The queries run on a copy of the pointer: the mesh guards itself, and the
// mesh lock is not held across a search that a drawing pass would wait for.

glm::dvec3 Element::FindClosestPoint(const glm::dvec3& p, double& squaredDistance) const {
    const ComplexObject::Pointer working = GetWorkingObject();
    if (!working) return glm::dvec3(ComplexObject::NoClosestPoint);
    return working->FindClosestPoint(p, squaredDistance);
}

bool Element::IsNear(const glm::dvec3& p, double squaredLimit) const {
    const ComplexObject::Pointer working = GetWorkingObject();
    if (!working) return false;
    return working->GetBounds().ContainsPoint(p.x, p.y, p.z) && working->IsWithinDistance(p, squaredLimit);
}

bool Element::IntersectWithLine(const glm::dvec3& p0, const glm::dvec3& p1, glm::dvec3& x, double& t) const {
    x = glm::dvec3(ComplexObject::NoClosestPoint);
    t = 0;
    const ComplexObject::Pointer working = GetWorkingObject();
    glm::dvec3 hit = x;
    double at = t;
    if (!working || !working->IntersectWithLine(p0, p1, hit, at)) return false;
    x = hit;
    t = at;
    return true;
}

double Element::GetVolume() const {
    const ComplexObject::Pointer working = GetWorkingObject();
    return working ? working->GetVolume() : 0.0;
}

vtkSmartPointer<vtkImageData> Element::Rasterize(vtkImageData* image, const glm::dmat4& m) const {
    const ComplexObject::Pointer drawn = GetSecondaryObject();
    if (!drawn) return nullptr;
    return drawn->Rasterize(image, m);
}

void Element::LockMeshes() {
    ElementState().meshLock.lock();
    GL::BeginMeshArrays();
}

void Element::UnlockMeshes() {
    GL::EndMeshArrays();
    ElementState().meshLock.unlock();
}

std::vector<Element*> Element::GetMeshList() {
    ElementProcessState& state = ElementState();
    std::lock_guard guard(state.meshListLock);
    return state.meshList;
}
