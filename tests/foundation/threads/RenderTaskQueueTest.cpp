// The render task queue with real threads: order and replacement, posts
// during the drain from the draining thread and from others, and tasks that
// fail.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "foundation/threads/RenderTaskQueue.h"
#include "support/LogCapture.h"

namespace {

using Order = std::vector<std::string>;

// Each test posts labelled tasks, drains on the test's own thread and compares the labels in
// `order`. The queue is reached through static calls and so outlives a single test, which is why
// it is drained both before and after: a task left waiting would otherwise run in a later test,
// with a pointer to a fixture that is already gone.
class RenderTaskQueueTest : public ::testing::Test {
protected:
    void SetUp() override { RenderTaskQueue::RunAll(); }
    void TearDown() override { RenderTaskQueue::RunAll(); }

    // A task that records its label when it runs on the draining thread.
    std::function<void()> Record(std::string label) {
        // The label is copied into the task, but the fixture is held by plain pointer, so the task
        // must run before the fixture is destroyed. The drain in TearDown takes care of tasks a
        // test leaves behind.
        return [this, label] { order.push_back(label); };
    }

    // Needs no lock: tasks run inside RunAll, which the tests call on their own thread, even when
    // another thread did the posting.
    Order order;
};

}  // namespace

TEST_F(RenderTaskQueueTest, ReplacedTaskRunsItsNewCallableInItsFirstPlace) {
    RenderTaskQueue::Post(Record("A1"), "Doc::A");
    RenderTaskQueue::Post(Record("B"), "Doc::B");
    // Doc::A is still waiting, so its callable is swapped in place: the queue stays at two entries
    // instead of three, and A2 runs ahead of B although it was posted after it.
    RenderTaskQueue::PostOrReplace(Record("A2"), "Doc::A");
    EXPECT_EQ(RenderTaskQueue::WaitingCount(), 2u);
    EXPECT_EQ(RenderTaskQueue::WaitingNames(), (std::vector<String>{String("Doc::A"), String("Doc::B")}));
    RenderTaskQueue::RunAll();
    EXPECT_EQ(order, (Order{"A2", "B"}));
    EXPECT_TRUE(RenderTaskQueue::WaitingNames().empty());
    EXPECT_EQ(RenderTaskQueue::WaitingCount(), 0u);
}

TEST_F(RenderTaskQueueTest, ReplaceTouchesOnlyTheFrontTaskOfThatName) {
    RenderTaskQueue::Post(Record("X1"), "Doc::X");
    RenderTaskQueue::Post(Record("X2"), "Doc::X");
    // Two tasks share the name here. Replacing changes the first, so X1, X2 becomes X3, X2 and not
    // X1, X3.
    RenderTaskQueue::PostOrReplace(Record("X3"), "Doc::X");
    RenderTaskQueue::PostOrReplace(Record("Y"), "Doc::Y");  // none waiting: appended
    RenderTaskQueue::Post(Record("X4"), "Doc::X");           // Post never merges
    RenderTaskQueue::RunAll();
    EXPECT_EQ(order, (Order{"X3", "X2", "Y", "X4"}));
}

TEST_F(RenderTaskQueueTest, TaskPostedDuringTheDrainRunsInTheSameDrainAfterTheWaitingOnes) {
    RenderTaskQueue::Post(
        [this] {
            order.push_back("A");
            // Posted by the thread that is draining, so this must not wait for the drain to end.
            // The task goes behind B, which is already waiting, and gives A, B, C.
            RenderTaskQueue::Post(Record("C"), "Doc::C");
        },
        "Doc::A");
    RenderTaskQueue::Post(Record("B"), "Doc::B");
    RenderTaskQueue::RunAll();
    EXPECT_EQ(order, (Order{"A", "B", "C"}));
    EXPECT_EQ(RenderTaskQueue::WaitingCount(), 0u);
}

TEST_F(RenderTaskQueueTest, DrainStartedInsideATaskReturnsAtOnceAndTheOuterDrainGoesOn) {
    RenderTaskQueue::Post(
        [this] {
            order.push_back("A");
            RenderTaskQueue::Post(Record("C"), "Doc::C");
            // B and C are both waiting at this point. If the inner call ran them, their labels
            // would come before "A after its drain".
            RenderTaskQueue::RunAll();
            order.push_back("A after its drain");
        },
        "Doc::A");
    RenderTaskQueue::Post(Record("B"), "Doc::B");
    RenderTaskQueue::RunAll();
    EXPECT_EQ(order, (Order{"A", "A after its drain", "B", "C"})) << "nothing runs inside a task";
    EXPECT_EQ(RenderTaskQueue::WaitingCount(), 0u);
}

TEST_F(RenderTaskQueueTest, DrainingIsTrueOnlyOnTheDrainingThreadWhileTasksRun) {
    bool insideTask = false;
    // Starts as true so that the later check for false can pass only if the other thread really
    // stored its answer.
    std::atomic<bool> onOtherThread{true};
    RenderTaskQueue::Post(
        [&] {
            insideTask = RenderTaskQueue::IsDraining();
            // Joined inside the task, so the question is asked while the drain is under way.
            // IsDraining therefore must not wait for the drain to end, or the join would never
            // return.
            std::thread([&] { onOtherThread = RenderTaskQueue::IsDraining(); }).join();
        },
        "Doc::A");
    // Makes the last task of the drain throw, to show that the draining state is cleared on that
    // path too.
    RenderTaskQueue::Post([] { throw std::runtime_error("lost context"); }, "Doc::Fails");
    EXPECT_FALSE(RenderTaskQueue::IsDraining());
    {
        testsupport::LogCapture log;
        RenderTaskQueue::RunAll();
    }
    EXPECT_TRUE(insideTask);
    EXPECT_FALSE(onOtherThread);
    EXPECT_FALSE(RenderTaskQueue::IsDraining()) << "a failing task ends the drain like any other";
    // If the failed task had left the draining state set, the next RunAll would look like a nested
    // one and return at once, leaving `order` empty.
    RenderTaskQueue::Post(Record("next frame"), "Doc::B");
    RenderTaskQueue::RunAll();
    EXPECT_EQ(order, (Order{"next frame"}));
}

TEST_F(RenderTaskQueueTest, TaskThatReplacesItsOwnNameQueuesTheNewRequest) {
    // The running task is no longer waiting: its latest request must not be
    // folded into the callable that is executing, and must not be lost.
    int saves = 0;
    RenderTaskQueue::PostOrReplace(
        [&] {
            ++saves;
            // The new request runs later in the same drain: 1 from the first task plus 10 from
            // this one gives 11. A lost request would leave 1.
            RenderTaskQueue::PostOrReplace([&] { saves += 10; }, "DataSynk::SaveAlignmentInformation");
        },
        "DataSynk::SaveAlignmentInformation");
    RenderTaskQueue::RunAll();
    EXPECT_EQ(saves, 11);
}

TEST_F(RenderTaskQueueTest, PostFromAnotherThreadDuringTheDrainWaitsForItsEnd) {
    std::atomic<bool> aboutToPost{false};
    std::atomic<bool> posted{false};
    // Declared outside the task because it can be joined only after the drain. A join inside the
    // task would wait for a post that is itself waiting for the drain to end.
    std::thread poster;
    RenderTaskQueue::Post(
        [&] {
            order.push_back("A");
            poster = std::thread([&] {
                aboutToPost = true;
                RenderTaskQueue::Post(Record("from other thread"), "Other::Post");
                posted = true;
            });
            while (!aboutToPost) std::this_thread::yield();
            // The flag shows that the thread has reached its post; the pause then gives a post
            // that does not block the time to complete and set `posted`.
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            EXPECT_FALSE(posted) << "the other thread must wait for the drain";
        },
        "Doc::A");
    RenderTaskQueue::Post(Record("B"), "Doc::B");
    RenderTaskQueue::RunAll();
    // Once joined, the post has certainly been queued, so the second drain is bound to find it.
    poster.join();
    EXPECT_TRUE(posted);
    EXPECT_EQ(order, (Order{"A", "B"})) << "its task waits for the next drain";
    RenderTaskQueue::RunAll();
    EXPECT_EQ(order, (Order{"A", "B", "from other thread"}));
}

TEST_F(RenderTaskQueueTest, FailingTaskIsLoggedDroppedAndReleasesTheLock) {
    testsupport::LogCapture log;
    RenderTaskQueue::Post([] { throw std::runtime_error("no texture"); }, "Filter::Apply");
    // A task without a callable counts as a failure like one that throws: it is logged under its
    // name and the drain continues with B.
    RenderTaskQueue::Post(nullptr, "Form::Empty");
    RenderTaskQueue::Post(Record("B"), "Doc::B");
    RenderTaskQueue::RunAll();
    EXPECT_EQ(order, (Order{"B"})) << "the drain goes on after a failure";
    EXPECT_TRUE(log.HasMessage("Crashed: Filter::Apply"));
    EXPECT_TRUE(log.HasMessage("Crashed: Form::Empty"));
    EXPECT_EQ(RenderTaskQueue::WaitingCount(), 0u) << "failed tasks do not run again";

    // Another thread can post at once: the lock was released.
    auto posting = std::async(std::launch::async,
                              [&] { RenderTaskQueue::Post(Record("C"), "Other::Post"); });
    // A lock still held by the finished drain would keep this post waiting. Being ready also means
    // that C is queued before the next RunAll.
    ASSERT_EQ(posting.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    RenderTaskQueue::RunAll();
    EXPECT_EQ(order, (Order{"B", "C"}));
}

TEST_F(RenderTaskQueueTest, PostsFromManyThreadsEachRunOnceInTheirThreadsOrder) {
    constexpr int kThreads = 4;
    constexpr int kPosts = 500;
    // One list per poster, all sized before the threads start. The lists are filled by the
    // draining thread and not by the posters, so they need no lock.
    std::vector<std::vector<int>> seen(kThreads);
    std::atomic<int> done{0};
    std::vector<std::thread> posters;
    for (int t = 0; t < kThreads; ++t)
        posters.emplace_back([&, t] {
            for (int i = 0; i < kPosts; ++i)
                RenderTaskQueue::Post([&seen, t, i] { seen[t].push_back(i); }, "Poster::Post");
            // Counted after the thread's last post, so once `done` reaches 4 all 2000 tasks have
            // been queued.
            ++done;
        });
    // The main thread keeps drawing frames while the posters work.
    while (done < kThreads) RenderTaskQueue::RunAll();
    for (std::thread& poster : posters) poster.join();
    // A poster can queue its last tasks after the loop's final drain and still raise `done` before
    // the loop checks it. This drain picks those up.
    RenderTaskQueue::RunAll();
    for (int t = 0; t < kThreads; ++t) {
        // The size of 500 rules out lost and doubled tasks and keeps the index loop within range;
        // value i at position i then proves the order.
        ASSERT_EQ(seen[t].size(), std::size_t(kPosts)) << "thread " << t;
        for (int i = 0; i < kPosts; ++i) ASSERT_EQ(seen[t][i], i);
    }
}

TEST_F(RenderTaskQueueTest, EmptyQueueDrainsToNothing) {
    // SetUp has drained already, so this call meets an empty queue and must return without waiting
    // for a post.
    RenderTaskQueue::RunAll();
    EXPECT_TRUE(order.empty());
    EXPECT_EQ(RenderTaskQueue::WaitingCount(), 0u);
}
