// The task queue on its own: first in, first out for every poster, a taker
// that sleeps until something is posted, and queued tasks dropped unrun when
// the queue goes.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "foundation/support/ThreadTestSupport.h"
#include "foundation/threads/TaskQueue.h"

namespace {

// The test takes while the posters are still pushing. Each name carries its poster and index, and
// `next` holds the index due from each poster, so posters may interleave freely but none may be
// out of order.
TEST(TaskQueue, TakesTasksInPostingOrderOfEveryPoster) {
    constexpr int kPosters = 4;
    constexpr int kPerPoster = 500;
    TaskQueue queue;
    std::vector<std::thread> posters;
    for (int p = 0; p < kPosters; ++p) {
        posters.emplace_back([&queue, p] {
            for (int i = 0; i < kPerPoster; ++i) {
                // The body can be null because these tasks are taken and never run.
                queue.Push({String(p) + "::" + String(i), nullptr});
            }
        });
    }
    std::vector<int> next(kPosters, 0);
    for (int taken = 0; taken < kPosters * kPerPoster; ++taken) {
        const NamedTask task = queue.Take();
        // Splitting "2::17" at each colon gives "2", an empty part and "17", so the index is in
        // the third part.
        const std::vector<String> parts = task.name.Split(':');
        ASSERT_EQ(parts.size(), 3u) << task.name;
        const int poster = parts[0].ToInt();
        ASSERT_EQ(parts[2].ToInt(), next[poster]) << "poster " << poster;
        ++next[poster];
    }
    for (std::thread& poster : posters) poster.join();
    EXPECT_EQ(next, std::vector<int>(kPosters, kPerPoster));
}

TEST(TaskQueue, TakeWaitsForATaskPostedLater) {
    TaskQueue queue;
    Semaphore taken(0);
    String name;
    std::thread taker([&] {
        // Stored before the release and read by the test after the join, so `name` needs no lock.
        name = queue.Take().name;
        taken.Release();
    });
    EXPECT_FALSE(taken.Wait(50)) << "Take returned with nothing queued";
    queue.Push({"Later::Task", [] {}});
    EXPECT_TRUE(taken.Wait(threadtest::kPatienceMilliseconds));
    taker.join();
    EXPECT_EQ(name, "Later::Task");
}

TEST(TaskQueue, DestructionDropsQueuedTasksWithoutRunningThem) {
    auto state = std::make_shared<int>(0);
    bool ran = false;
    {
        TaskQueue queue;
        for (int i = 0; i < 3; ++i) queue.Push({"Queued::Task", [state, &ran] { ran = true; }});
        // Three queued closures each hold a copy beside the test's own: 1 + 3 = 4. Falling back to
        // 1 later proves that the closures were destroyed with the queue.
        EXPECT_EQ(state.use_count(), 4);
    }
    EXPECT_FALSE(ran);
    EXPECT_EQ(state.use_count(), 1);
}

}  // namespace
