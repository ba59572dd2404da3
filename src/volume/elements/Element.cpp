#include "volume/elements/Element.h"

#include <vtkAppendPolyData.h>
#include <vtkBoundingBox.h>
#include <vtkPolyData.h>
#include <vtkSmartPointer.h>

#include <algorithm>
#include <atomic>
#include <cassert>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>

#include "gl/textures/FrameBufferObject.h"
#include "gl/window/WindowState.h"
#include "platform/window/GLWindow.h"
#include "volume/elements/ElementSignals.h"

namespace {

// Elements are never freed while the process runs; each is a heap object of
// its own so that pointers stay valid when the map grows. The lock also
// guards every element's name and parent uid.
std::mutex registryLock;
std::unordered_map<std::int32_t, std::unique_ptr<Element>> registry;

std::atomic<std::int32_t> nextCustomUid{Element::FirstCustomUid};

std::mutex shownListLock;
std::vector<Element*> shownList;

// Guards the mesh of every element; drawing holds it too.
std::recursive_mutex meshLock;

std::mutex meshListLock;
std::vector<Element*> meshList;

// Only the main thread touches it: framebuffers are not shared between
// contexts. The thread that asks for it first is the one debug builds expect.
std::shared_ptr<FrameBufferObject> elementFramebuffer;
std::thread::id elementFramebufferThread;

// Debug builds: the caller is the thread that owns the element framebuffer.
void CheckElementFramebufferThread() {
#ifndef NDEBUG
    if (elementFramebufferThread == std::thread::id()) elementFramebufferThread = std::this_thread::get_id();
    assert(elementFramebufferThread == std::this_thread::get_id() && "the element framebuffer belongs to the main thread");
#endif
}

// The element of that uid, entered with all defaults when missing. The
// caller holds the registry lock.
Element* FindOrCreateLocked(std::int32_t uid) {
    std::unique_ptr<Element>& slot = registry[uid];
    if (!slot) slot = std::make_unique<Element>(uid);
    return slot.get();
}

}  // namespace

Element::Element(std::int32_t uid) : uid(uid) { vtkBoundingBox().GetBounds(bounds.data()); }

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
    return FindOrCreateLocked(uid);
}

Element* Element::CreateCustom(const String& name) {
    // Tools, volume updates and loading tasks create custom elements on
    // different threads: each gets a uid of its own, and is named in the
    // same hold of the registry lock that enters it.
    const std::int32_t uid = nextCustomUid.fetch_sub(1);
    std::lock_guard guard(registryLock);
    Element* element = FindOrCreateLocked(uid);
    element->name = name;
    element->parentUid = CustomParentUid;
    return element;
}

void Element::SetVisible(Element* element, const VisibilityChange& change) {
    if (!element) return;
    if (change.left.value_or(false) || change.right.value_or(false)) {
        std::lock_guard guard(shownListLock);
        shownList.push_back(element);
    }
    if (change.left) element->shownLeft = *change.left;
    if (change.right) element->shownRight = *change.right;
    if (change.emit) ElementVisibilityChanged()();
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
        element->mesh->GetBounds().GetBounds(element->bounds.data());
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

std::int32_t Element::GetParentUid() const {
    std::lock_guard guard(registryLock);
    return parentUid;
}

String Element::GetName() const {
    std::lock_guard guard(registryLock);
    return name.Trim();
}

std::uint8_t Element::GetKind() const {
    std::lock_guard guard(meshLock);
    return kind;
}

vtkBoundingBox Element::GetBounds() const {
    std::lock_guard guard(meshLock);
    return vtkBoundingBox(bounds.data());
}

ComplexObject::Pointer Element::GetObjectLocked() const {
    std::lock_guard guard(meshLock);
    return mesh;
}

void Element::CreateElementFBO() {
    CheckElementFramebufferThread();
    assert(platform::GLWindow::IsContextCurrent() && "the element framebuffer needs the render context");
    elementFramebuffer = FrameBufferObject::Get("ElementFBO", 2, GL::WindowWidth, GL::WindowHeight).lock();
}

std::shared_ptr<FrameBufferObject> Element::GetElementFBO() {
    CheckElementFramebufferThread();
    return elementFramebuffer;
}

void Element::SetDrawCallback(DrawCallback callback) {
    auto shared = callback ? std::make_shared<const DrawCallback>(std::move(callback)) : nullptr;
    std::lock_guard guard(callbackLock);
    drawCallback = std::move(shared);
}

void Element::SetUpdateCallback(UpdateCallback callback) {
    auto shared = callback ? std::make_shared<const UpdateCallback>(std::move(callback)) : nullptr;
    std::lock_guard guard(callbackLock);
    updateCallback = std::move(shared);
}

void Element::CallDraw(const std::shared_ptr<FrameBufferObject>& target) {
    std::shared_ptr<const DrawCallback> callback;
    {
        std::lock_guard guard(callbackLock);
        callback = drawCallback;
    }
    if (callback) (*callback)(*this, target);
}

void Element::CallUpdate() {
    std::shared_ptr<const UpdateCallback> callback;
    {
        std::lock_guard guard(callbackLock);
        callback = updateCallback;
    }
    if (callback) (*callback)(*this);
}
