#include "Common.h"

#include "StandInFixture.h"

#include <atomic>
#include <chrono>
#include <future>
#include <mutex>
#include <pthread.h>

using TestSupport::StandInTest;

namespace {

using WorkerThread = StandInTest;

TEST_F(WorkerThread, NameIsCutToFifteenCharacters)
{
    Lurn::AsioThread worker("ConfigurationLibWorker");
    std::string name;
    std::promise<void> done;
    worker.Post([&] {
        char buffer[32] = {};
        pthread_getname_np(pthread_self(), buffer, sizeof buffer);
        name = buffer;
        done.set_value();
    });
    done.get_future().wait();
    EXPECT_EQ(name, "ConfigurationLi");
}

TEST_F(WorkerThread, JobsRunInOrderOneAtATimeAndDestructionRunsQueuedJobs)
{
    std::vector<int> order;
    std::atomic<int> running{0};
    std::atomic<bool> overlap{false};
    {
        Lurn::AsioThread worker("w");
        for (int i = 0; i < 3; ++i)
            worker.Post([&, i] {
                if (running.fetch_add(1) != 0)
                    overlap = true;
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
                order.push_back(i);
                running.fetch_sub(1);
            });
    }
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2}));
    EXPECT_FALSE(overlap);
}

TEST_F(WorkerThread, ARaisingJobIsLoggedAndLaterJobsStillRun)
{
    bool later = false;
    {
        Lurn::AsioThread worker("w");
        worker.Post([] { throw std::runtime_error("boom"); });
        worker.Post([&] { later = true; });
    }
    EXPECT_TRUE(Logged("Exception in ASIO processing: boom"));
    EXPECT_TRUE(later);
}

} // namespace
