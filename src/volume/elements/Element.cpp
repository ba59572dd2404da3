#include "volume/elements/Element.h"

#include <vtkAppendPolyData.h>
#include <vtkPolyData.h>
#include <vtkSmartPointer.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <unordered_map>

#include "gl/textures/FrameBufferObject.h"
#include "gl/window/WindowState.h"
#include "volume/elements/ElementSignals.h"

namespace {

// Elements are never freed while the process runs; each is a heap object of
// its own so that pointers stay valid when the map grows.
std::mutex registryLock;
std::unordered_map<std::int32_t, std::unique_ptr<Element>> registry;

std::atomic<std::int32_t> nextCustomUid{Element::FirstCustomUid};

std::mutex shownListLock;
std::vector<Element*> shownList;

// Guards the mesh of every element; drawing holds it too.
std::recursive_mutex meshLock;

std::mutex meshListLock;
std::vector<Element*> meshList;

// Only the main thread touches it.
std::shared_ptr<FrameBufferObject> elementFramebuffer;

}  // namespace

boost::signals2::signal<void()>& ElementVisibilityChanged() {
    static boost::signals2::signal<void()> signal;
    return signal;
}

boost::signals2::signal<void(ElementGroup*)>& ElementGroupChanged() {
    static boost::signals2::signal<void(ElementGroup*)> signal;
    return signal;
}

Element* Element::Find(std::int32_t uid) {
    std::lock_guard guard(registryLock);
    auto found = registry.find(uid);
    return found == registry.end() ? nullptr : found->second.get();
}

Element* Element::FindOrCreate(std::int32_t uid) {
    std::lock_guard guard(registryLock);
    std::unique_ptr<Element>& slot = registry[uid];
    if (!slot) slot = std::make_unique<Element>(uid);
    return slot.get();
}

Element* Element::CreateCustom(const String& name) {
    // Tools, volume updates and loading tasks create custom elements on
    // different threads: each must get a uid of its own.
    Element* element = FindOrCreate(nextCustomUid.fetch_sub(1));
    element->name = name;
    element->parentUid = CustomParentUid;
    return element;
}

void Element::SetVisible(Element* element, bool setLeft, bool setRight, bool left, bool right, bool emit) {
    if (!element) return;
    if ((setLeft && left) || (setRight && right)) {
        std::lock_guard guard(shownListLock);
        shownList.push_back(element);
    }
    if (setLeft) element->shownLeft = left;
    if (setRight) element->shownRight = right;
    if (emit) ElementVisibilityChanged()();
}

void Element::AttachObject(Element* element, const ComplexObject::Pointer& mesh, std::uint8_t kind) {
    if (!element || !mesh) return;
    {
        std::lock_guard guard(meshLock);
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
        element->bounds = element->mesh->GetBounds();
    }
    std::lock_guard guard(meshListLock);
    if (std::find(meshList.begin(), meshList.end(), element) == meshList.end()) meshList.push_back(element);
}

void Element::DetachObject(Element* element) {
    if (!element) return;
    {
        std::lock_guard guard(meshLock);
        element->mesh.reset();
    }
    std::lock_guard guard(meshListLock);
    std::erase(meshList, element);
}

std::vector<Element*> Element::GetShownList() {
    std::lock_guard guard(shownListLock);
    return shownList;
}

std::vector<Element*> Element::GetMeshList() {
    std::lock_guard guard(meshListLock);
    return meshList;
}

vtkBoundingBox Element::GetBounds() const {
    std::lock_guard guard(meshLock);
    return bounds;
}

ComplexObject::Pointer Element::GetObjectLocked() const {
    std::lock_guard guard(meshLock);
    return mesh;
}

void Element::CreateElementFBO() {
    elementFramebuffer = FrameBufferObject::Get("ElementFBO", 2, GL::WindowWidth, GL::WindowHeight).lock();
}

std::shared_ptr<FrameBufferObject> Element::GetElementFBO() { return elementFramebuffer; }
