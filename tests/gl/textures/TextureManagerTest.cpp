// The texture registry: names, counted handles, result codes, release and
// the deletion of textures on the right thread, and the exit-time teardown.
#include <gtest/gtest.h>

#include <thread>

#include "gl/textures/TextureTestSupport.h"
#include "foundation/threads/RenderTaskQueue.h"
#include "gl/textures/TextureManager.h"
#include "support/GLTestWindow.h"
#include "support/LogCapture.h"

using texturetest::Manager;

namespace {

// Drives the texture registry through allocation, look-up, release and teardown, and asks GL
// itself whether a texture still exists. Handles from Get() each count as a use: a texture goes
// when its last handle is released, or by Deallocate() once no handle is left. A deletion on a
// thread without a context waits in the render task queue until the main thread runs it. The tests
// work on a registry that outlasts each of them, so they use names of their own and free what they
// registered.
bool IsTexture(GLuint id) {
    return glIsTexture(id) == GL_TRUE;
}

}  // namespace

TEST(TextureRegistry, AllocateRegistersANamedTextureWithoutStorage) {
    testsupport::LogCapture log;
    ASSERT_EQ(Manager().Allocate("Registry.Fresh", 3), TextureResult::Done);
    auto handle = Manager().Get("Registry.Fresh");
    EXPECT_EQ(handle->GetName(), "Registry.Fresh");
    ASSERT_NE(handle->GetId(), 0u);
    // A texture made for one target cannot be bound to another.
    while (glGetError() != GL_NO_ERROR) {
    }
    // Binding to the 3D target works and to the 2D target fails, which shows that the texture got
    // its target at allocation, before any upload.
    glBindTexture(GL_TEXTURE_3D, handle->GetId());
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    glBindTexture(GL_TEXTURE_2D, handle->GetId());
    EXPECT_EQ(glGetError(), GLenum(GL_INVALID_OPERATION));
    glBindTexture(GL_TEXTURE_3D, 0);
    // No storage has been uploaded, so all four numbers are zero.
    EXPECT_EQ(handle->GetSize(), (std::array<std::int32_t, 4>{0, 0, 0, 0}));
    EXPECT_TRUE(log.HasMessage("Allocated Texture E (" + std::to_string(handle->GetId()) + "): Registry.Fresh"));
    EXPECT_EQ(Manager().Release(handle), TextureResult::Done);
}

TEST(TextureRegistry, ResultCodesOfAllocationAndDeallocation) {
    TextureManager& manager = Manager();
    EXPECT_EQ(manager.Allocate("Registry.Twice", 2), TextureResult::Done);
    // The second call must not replace the first texture; the caller learns only from the code
    // that the name was taken.
    EXPECT_EQ(manager.Allocate("Registry.Twice", 2), TextureResult::AlreadyExists);
    EXPECT_EQ(manager.Allocate("Registry.Kind4", 4), TextureResult::BadArgument);
    EXPECT_EQ(manager.Allocate("Registry.Kind0", 0), TextureResult::BadArgument);
    // An unknown name never gives an empty pointer: Get() returns a handle called Null, so it can
    // be dereferenced without a check. This temporary handle ends with the statement.
    EXPECT_EQ(manager.Get("Registry.Kind4")->GetName(), "Null") << "a refused kind registers nothing";
    EXPECT_EQ(manager.Deallocate("Registry.NeverThere"), TextureResult::NotFound);
    EXPECT_EQ(manager.Deallocate(""), TextureResult::Done);
    EXPECT_EQ(manager.Deallocate("Registry.Twice"), TextureResult::Done);
    EXPECT_EQ(manager.Allocate("Registry.Twice", 1), TextureResult::Done) << "the name is free again";
    EXPECT_EQ(manager.Deallocate("Registry.Twice"), TextureResult::Done);
}

TEST(TextureRegistry, AllocationWithoutMemoryForARecordRegistersNothing) {
    TextureManager& manager = Manager();
    int result = -1;
    {
        // The refusal covers only this block, so the checks and the look-up that follow can
        // allocate again. That is why the result is carried out in a variable.
        texturetest::RefuseNothrowAllocations refuse;
        result = manager.Allocate("Registry.NoMemory", 2);
    }
    EXPECT_EQ(result, TextureResult::NoRecord);
    EXPECT_EQ(manager.Get("Registry.NoMemory")->GetId(), 0u);
}

TEST(TextureRegistry, AllocationOnAThreadWithoutContextMakesNoTexture) {
    TextureManager& manager = Manager();
    int result = -1;
    // The new thread has no current GL context, so no texture can be made there. Joining before
    // the result is read keeps the two threads from touching it at once.
    std::thread([&] { result = manager.Allocate("Registry.NoContext", 2); }).join();
    EXPECT_EQ(result, TextureResult::CreateFailed);
    EXPECT_EQ(manager.Get("Registry.NoContext")->GetName(), "Null");
}

TEST(TextureHandles, UnknownNameGivesTheNullHandle) {
    auto handle = Manager().Get("Handles.Unknown");
    EXPECT_EQ(handle->GetName(), "Null");
    EXPECT_EQ(handle->GetId(), 0u);
    EXPECT_EQ(handle->GetSize(), (std::array<std::int32_t, 4>{0, 0, 0, 0}));
    auto resource = Manager().GetResource(104);
    EXPECT_EQ(resource->GetName(), "Null");
}

TEST(TextureHandles, EveryHandleCountsAsOneUseUntilTheLastRelease) {
    TextureManager& manager = Manager();
    ASSERT_EQ(manager.Allocate("Handles.Shared", 2), TextureResult::Done);
    auto first = manager.Get("Handles.Shared");
    auto second = manager.Get("Handles.Shared");
    const GLuint id = first->GetId();
    ASSERT_EQ(second->GetId(), id);

    // Two handles are out, so deallocating by name is refused and changes nothing.
    EXPECT_EQ(manager.Deallocate("Handles.Shared"), TextureResult::InUse);
    testsupport::LogCapture log;
    // Uses go from two to one. Release() takes the pointer by reference and empties it even though
    // the texture stays.
    EXPECT_EQ(manager.Release(first), TextureResult::InUse);
    EXPECT_EQ(first, nullptr) << "the handle is gone whatever the result";
    EXPECT_TRUE(IsTexture(id));
    // This look-up takes a third handle for a moment and gives it back at the end of the
    // statement, so the second handle is again the last use.
    EXPECT_EQ(manager.Get("Handles.Shared")->GetId(), id) << "the texture stays while a use remains";
    EXPECT_FALSE(log.HasMessage("De-allocating Texture (" + std::to_string(id) + "): Handles.Shared"));

    EXPECT_EQ(manager.Release(second), TextureResult::Done);
    EXPECT_TRUE(log.HasMessage("De-allocating Texture (" + std::to_string(id) + "): Handles.Shared"));
    EXPECT_FALSE(IsTexture(id));
    EXPECT_EQ(manager.Get("Handles.Shared")->GetName(), "Null");
}

TEST(TextureHandles, DestroyingAHandleGivesItsUseBackButKeepsTheTexture) {
    TextureManager& manager = Manager();
    ASSERT_EQ(manager.Allocate("Handles.Dropped", 2), TextureResult::Done);
    GLuint id = 0;
    {
        // The handle is destroyed at the closing brace without Release(). That gives back the use
        // but does not delete, so Deallocate() is refused inside the block and succeeds after it.
        auto handle = manager.Get("Handles.Dropped");
        id = handle->GetId();
        EXPECT_EQ(manager.Deallocate("Handles.Dropped"), TextureResult::InUse);
    }
    EXPECT_TRUE(IsTexture(id));
    EXPECT_EQ(manager.Deallocate("Handles.Dropped"), TextureResult::Done);
    EXPECT_FALSE(IsTexture(id));
}

TEST(TextureHandles, ReleasingTheNullHandleDependsOnWhetherAnythingIsRegistered) {
    TextureManager& manager = Manager();
    // An empty pointer is not the same as the null handle, which is a real object named Null.
    std::unique_ptr<TextureHandle> none;
    EXPECT_EQ(manager.Release(none), TextureResult::NotFound);

    // Empties the registry, because the answer for a null handle is Done only while nothing is
    // registered; with one texture allocated, the same call gives NotFound.
    manager.Shutdown();
    auto nullHandle = manager.Get("Handles.Missing");
    EXPECT_EQ(manager.Release(nullHandle), TextureResult::Done) << "an empty registry answers 1";

    ASSERT_EQ(manager.Allocate("Handles.Something", 2), TextureResult::Done);
    nullHandle = manager.Get("Handles.Missing");
    EXPECT_EQ(manager.Release(nullHandle), TextureResult::NotFound);
    EXPECT_EQ(nullHandle, nullptr);
    EXPECT_EQ(manager.Deallocate("Handles.Something"), TextureResult::Done);
}

TEST(TextureThreads, LastReleaseOnAThreadWithoutContextDeletesOnTheMainThread) {
    TextureManager& manager = Manager();
    // Clears tasks left from earlier, so that the count of one further down can only be this
    // test's deletion.
    RenderTaskQueue::RunAll();
    ASSERT_EQ(manager.Allocate("Threads.NoContext", 2), TextureResult::Done);
    auto handle = manager.Get("Threads.NoContext");
    const GLuint id = handle->GetId();
    ASSERT_TRUE(IsTexture(id));

    int result = -1;
    // The record and its name go at once on this thread, but the GL texture cannot be deleted here
    // and its deletion is queued.
    std::thread([&] { result = manager.Release(handle); }).join();
    EXPECT_EQ(result, TextureResult::Done);
    EXPECT_EQ(manager.Get("Threads.NoContext")->GetName(), "Null") << "the name is free at once";
    EXPECT_TRUE(IsTexture(id)) << "no GL call may happen on a thread without a context";
    EXPECT_EQ(RenderTaskQueue::WaitingCount(), 1u);

    // Runs the waiting deletion on this thread, where the context is current.
    RenderTaskQueue::RunAll();
    EXPECT_FALSE(IsTexture(id));
}

TEST(TextureThreads, LastReleaseOnTheSharedContextDeletesAtOnce) {
    TextureManager& manager = Manager();
    platform::GLWindow& window = testsupport::TestWindow();
    RenderTaskQueue::RunAll();
    ASSERT_EQ(manager.Allocate("Threads.Worker", 2), TextureResult::Done);
    auto handle = manager.Get("Threads.Worker");
    const GLuint id = handle->GetId();

    int result = -1;
    std::thread([&] {
        // ASSERT inside a lambda leaves only the lambda. The result would then stay -1 and the
        // check after the join would fail.
        ASSERT_TRUE(window.MakeBackgroundContextCurrent());
        result = manager.Release(handle);
        // Makes sure the deletion has been carried out before the other context asks about the
        // texture.
        glFinish();
        platform::GLWindow::ReleaseCurrentContext();
    }).join();
    EXPECT_EQ(result, TextureResult::Done);
    // With a context current the deletion needs no detour, so nothing may be left in the queue.
    EXPECT_EQ(RenderTaskQueue::WaitingCount(), 0u);
    EXPECT_FALSE(IsTexture(id));
}

TEST(TextureShutdown, DeletesEveryTextureAndLeavesHandlesSafeToDrop) {
    TextureManager& manager = Manager();
    ASSERT_EQ(manager.Allocate("Shutdown.Unused", 2), TextureResult::Done);
    ASSERT_EQ(manager.Allocate("Shutdown.Held", 2), TextureResult::Done);
    // The handle is dropped again within the statement, so this texture has no user when
    // Shutdown() runs, while the other one has.
    const GLuint unusedId = manager.Get("Shutdown.Unused")->GetId();
    auto held = manager.Get("Shutdown.Held");
    // Gives the texture a size, so that the width of 8 can be read from the record after the
    // teardown.
    ASSERT_EQ(held->Upload2D(nullptr, 4, 8, 4, GL_UNSIGNED_BYTE, GL_RGBA, GL_RGBA8, GL_LINEAR, GL_CLAMP_TO_EDGE),
              TextureResult::Done);
    const GLuint heldId = held->GetId();

    testsupport::LogCapture log;
    manager.Shutdown();
    EXPECT_TRUE(log.HasMessage("Deallocating everything"));
    EXPECT_FALSE(IsTexture(unusedId));
    EXPECT_FALSE(IsTexture(heldId)) << "a texture still held is deleted while the context exists";
    EXPECT_EQ(manager.Get("Shutdown.Held")->GetName(), "Null");

    // The held handle's record outlives the teardown.
    EXPECT_EQ(held->GetId(), 0u);
    EXPECT_EQ(held->GetName(), "Shutdown.Held");
    EXPECT_EQ(held->GetWidth(), 8);
    EXPECT_EQ(manager.Release(held), TextureResult::Done);
    EXPECT_EQ(manager.Allocate("Shutdown.Held", 2), TextureResult::Done) << "the manager works on";
    EXPECT_EQ(manager.Deallocate("Shutdown.Held"), TextureResult::Done);
}

namespace {

// The static is made on the first call, so the moment of that call decides when it is destroyed at
// exit.
std::unique_ptr<TextureHandle>& HandleKeptPastExit() {
    static std::unique_ptr<TextureHandle> kept;
    return kept;
}

// Runs after every static object made later is gone, the test window (and
// its contexts) included.
void CheckAfterStatics() {
    auto late = TextureManager::Instance().Get("Exit.Late");
    // Ends the process at once with its own code, replacing the one given to std::exit: 0 if the
    // look-up gave the null handle, 3 if not.
    std::_Exit(late->GetName() == "Null" && late->GetId() == 0 ? 0 : 3);
}

}  // namespace

TEST(TextureShutdownDeathTest, HandlesMayBeDestroyedAfterTheTeardownAtExit) {
    // In this style the child process starts the program afresh and runs only this test, so no
    // static object made by an earlier test disturbs the order at exit.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Exit handlers and static destructors run in reverse order of their registration. The check
    // is registered first and so runs last, and the kept handle is made before Manager() is
    // called, so it is destroyed after whatever statics that call creates. Exit code 1 means that
    // the allocation had failed.
    EXPECT_EXIT(
        {
            std::atexit(CheckAfterStatics);
            HandleKeptPastExit();
            TextureManager& manager = Manager();
            if (manager.Allocate("Exit.Kept", 2) != TextureResult::Done) std::exit(1);
            HandleKeptPastExit() = manager.Get("Exit.Kept");
            manager.Shutdown();
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}
