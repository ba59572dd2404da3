/*
 * Registers elements by uid, guards their record fields and dispatches their drawing. Lookups,
 * creation and the record getters meet in the process-wide state under its registry lock, and
 * getters return copies, so callers hold no lock afterwards. Draw and update callbacks sit behind
 * a lock of each element's own, with the built-in cross-section and solid drawing as fallback. The
 * element framebuffer must be created before its getter returns anything but null, and both calls
 * belong on one thread.
 */
#include "volume/elements/Element.h"

#include <GL/glew.h>
#include <vtkBoundingBox.h>

#include <algorithm>
#include <cassert>
#include <memory>
#include <mutex>
#include <thread>

#include "foundation/threads/RenderTaskQueue.h"
#include "gl/textures/FrameBufferObject.h"
#include "gl/window/ThreadContract.h"
#include "gl/window/WindowState.h"
#include "platform/window/GLWindow.h"
#include "volume/elements/ElementProcessState.h"

namespace {

// Only the main thread touches it: framebuffers are not shared between
// contexts. The thread that asks for it first is the one debug builds expect.
std::shared_ptr<FrameBufferObject> elementFramebuffer;
std::thread::id elementFramebufferThread;

// Debug builds: the caller is the thread that owns the element framebuffer.
void CheckElementFramebufferThread() {
#ifndef NDEBUG
    // A default-constructed id stands for no thread, so the first caller claims the framebuffer
    // here and later callers are compared with it.
    if (elementFramebufferThread == std::thread::id()) elementFramebufferThread = std::this_thread::get_id();
    assert(elementFramebufferThread == std::this_thread::get_id() && "the element framebuffer belongs to the main thread");
#endif
}

// The element of that uid, entered with all defaults when missing. The
// caller holds the registry lock.
Element* FindOrCreateLocked(std::int32_t uid) {
    // Indexing enters an empty slot for an unknown uid; it is filled in the same hold of the lock,
    // so no other thread finds a null element.
    std::unique_ptr<Element>& slot = ElementState().registry[uid];
    if (!slot) slot = std::make_unique<Element>(uid);
    return slot.get();
}

}  // namespace

ElementProcessState::ElementProcessState() {
    registry.reserve(Element::ListCapacity);
    shownList.reserve(Element::ListCapacity);
    highlightList.reserve(Element::ListCapacity);
    selectionList.reserve(Element::ListCapacity);
}

// Built at the first call, which the language makes safe when several threads arrive together.
ElementProcessState& ElementState() {
    static ElementProcessState state;
    return state;
}

// Unique drops only adjacent repeats, so the sort must come first: {B, A, B} becomes {A, B, B},
// then {A, B}. std::less orders pointers to unrelated objects, which a plain < does not guarantee.
void SortUniqueElements(std::vector<Element*>& list) {
    std::sort(list.begin(), list.end(), std::less<Element*>());
    list.erase(std::unique(list.begin(), list.end()), list.end());
}

// A default vtkBoundingBox is inverted, minimum above maximum, which marks the bounds as empty;
// the array has no initial value otherwise.
Element::Element(std::int32_t uid) : uid(uid) { vtkBoundingBox().GetBounds(bounds.data()); }

Element::~Element() {
    const GLuint query = queryId.load();
    if (query == 0) return;
    if (GL::IsMainThread()) {
        // Without the render context (the process ending) the query goes
        // with the context.
        if (platform::GLWindow::IsContextCurrent()) glDeleteQueries(1, &query);
        return;
    }
    // The query name is captured by value because the element is gone by the time the task runs.
    RenderTaskQueue::Post([query] { glDeleteQueries(1, &query); }, "Delete Element Query");
}

Element* Element::Find(std::int32_t uid) {
    ElementProcessState& state = ElementState();
    std::lock_guard guard(state.registryLock);
    auto found = state.registry.find(uid);
    return found == state.registry.end() ? nullptr : found->second.get();
}

Element* Element::FindOrCreate(std::int32_t uid) {
    std::lock_guard guard(ElementState().registryLock);
    return FindOrCreateLocked(uid);
}

Element* Element::CreateCustom(const String& name) {
    // Tools, volume updates and loading tasks create custom elements on
    // different threads: each gets a uid of its own, and is named in the
    // same hold of the registry lock that enters it.
    ElementProcessState& state = ElementState();
    // fetch_sub returns the value before the subtraction, so the first caller gets -1000000 and
    // the next -1000001, even when they run at once.
    const std::int32_t uid = state.nextCustomUid.fetch_sub(1);
    std::lock_guard guard(state.registryLock);
    Element* element = FindOrCreateLocked(uid);
    element->name = name;
    element->parentUid = CustomParentUid;
    return element;
}

String Element::NameOf(std::int32_t uid) {
    ElementProcessState& state = ElementState();
    std::lock_guard guard(state.registryLock);
    auto found = state.registry.find(uid);
    return found == state.registry.end() ? String("ERROR") : found->second->name.Trim();
}

std::int32_t Element::GetParentUid() const {
    std::lock_guard guard(ElementState().registryLock);
    return parentUid;
}

String Element::GetName() const {
    std::lock_guard guard(ElementState().registryLock);
    return name.Trim();
}

String Element::GetSearchTerm() const {
    std::lock_guard guard(ElementState().registryLock);
    String term = searchTerm.Trim();
    // The term is trimmed before the test, so one made only of blanks also falls back to the name.
    return term.empty() ? name.Trim() : term;
}

std::vector<String> Element::GetSynonyms() const {
    std::lock_guard guard(ElementState().registryLock);
    return synonyms;
}

bool Element::IsSearchable() const {
    std::lock_guard guard(ElementState().registryLock);
    return searchable;
}

std::int32_t Element::GetTag() const {
    std::lock_guard guard(ElementState().registryLock);
    return tag;
}

std::uint32_t Element::GetSamplesPassed() {
    const std::uint32_t query = queryId.load();
    GLuint samples = 0;
    if (query != 0 && queryIssued) glGetQueryObjectuiv(query, GL_QUERY_RESULT, &samples);
    // A skipped draw stores 0 as well, replacing the count of an earlier draw.
    samplesPassed = samples;
    return samples;
}

ElementBillboard Element::GetBillboard() const {
    std::lock_guard guard(ElementState().billboardLock);
    return billboard;
}

void Element::CreateElementFBO() {
    CheckElementFramebufferThread();
    assert(platform::GLWindow::IsContextCurrent() && "the element framebuffer needs the render context");
    // Storing the locked pointer makes this file an owner, which keeps the framebuffer alive
    // between frames.
    elementFramebuffer = FrameBufferObject::Get("ElementFBO", 2, GL::WindowWidth, GL::WindowHeight).lock();
}

std::shared_ptr<FrameBufferObject> Element::GetElementFBO() {
    CheckElementFramebufferThread();
    return elementFramebuffer;
}

void Element::SetDrawCallback(DrawCallback callback) {
    // An empty callback is stored as null, which brings the default drawing back. The copy is made
    // before the lock is taken.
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
        // The copied pointer keeps the callback alive if another thread replaces it during the
        // call. The lock is released first because a std::mutex is not recursive: a callback that
        // sets a new one on its own element would otherwise block itself.
        callback = drawCallback;
    }
    if (callback) {
        (*callback)(*this, target);
    } else {
        DrawCrossSection(this, target);
    }
}

void Element::CallUpdate() {
    std::shared_ptr<const UpdateCallback> callback;
    {
        std::lock_guard guard(callbackLock);
        // Copied out for the same reason as in CallDraw; here the fallback is the solid drawing.
        callback = updateCallback;
    }
    if (callback) {
        (*callback)(*this);
    } else {
        DrawSolid(this);
    }
}
