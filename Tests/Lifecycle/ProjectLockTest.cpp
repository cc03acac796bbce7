/*
 * Pins down the project lock: holds are counted, nest on one thread, and are guard objects that
 * can be moved, or released on another thread. Since the lock is re-entrant, a thread cannot see
 * itself blocked, so blocking is shown with helper threads. A wait of 100 ms that times out means
 * blocked, and one that finishes within 2 s means the lock was obtained.
 */
#include "Core/FileModificationAccess.h"

#include <chrono>
#include <future>
#include <gtest/gtest.h>
#include <optional>
#include <thread>

using Lurn::FileModificationAccess;
using namespace std::chrono_literals;

namespace {

// True when another thread can take the lock within a short time.
bool FreeForOthers(FileModificationAccess& lock)
{
    // The future from std::async waits for its thread when destroyed, so on a timeout this
    // function still does not return before the helper gets the lock. Call it where the lock is
    // expected to be free.
    auto taken = std::async(std::launch::async, [&] { auto guard = lock.GetLockGuard(); });
    return taken.wait_for(2s) == std::future_status::ready;
}

TEST(ProjectLock, NestedHoldsOnOneThread)
{
    FileModificationAccess lock;
    EXPECT_FALSE(lock.IsLocked());
    {
        auto outer = lock.GetLockGuard();
        {
            auto inner = lock.GetLockGuard(); // re-entrant, no wait
            EXPECT_EQ(lock.HoldCount(), 2u);
        }
        EXPECT_TRUE(lock.IsLocked());
        EXPECT_EQ(lock.HoldCount(), 1u);
    }
    EXPECT_FALSE(lock.IsLocked());
}

TEST(ProjectLock, TryUnlockFreesForOtherThreadsAndLockTakesItBack)
{
    FileModificationAccess lock;
    // With no hold there is nothing to give up, which TryUnlock reports as false.
    EXPECT_FALSE(lock.TryUnlock());
    auto guard = lock.GetLockGuard();
    EXPECT_TRUE(lock.TryUnlock());
    EXPECT_FALSE(lock.IsLocked());
    EXPECT_TRUE(FreeForOthers(lock));
    lock.Lock();
    EXPECT_TRUE(lock.IsLocked());
    // The guard's release is the one hold that Lock took back.
}

TEST(ProjectLock, MovedGuardReleasesOnce)
{
    FileModificationAccess lock;
    std::optional<FileModificationAccess::LockGuard> receiver;
    {
        auto guard = lock.GetLockGuard();
        // The moved-from guard dies at the end of this block and must release nothing, or the
        // count would reach 0 while receiver still owns the hold.
        receiver.emplace(std::move(guard));
    }
    EXPECT_TRUE(lock.IsLocked());
    receiver.reset();
    EXPECT_FALSE(lock.IsLocked());
    EXPECT_EQ(lock.HoldCount(), 0u);
}

TEST(ProjectLock, HoldTakenOnOneThreadIsReleasedOnAnother)
{
    FileModificationAccess lock;
    std::optional<FileModificationAccess::LockGuard> held;
    // The thread has ended after join, so the hold outlives the thread that took it.
    std::thread([&] { held.emplace(lock.GetLockGuard()); }).join();
    EXPECT_TRUE(lock.IsLocked());

    // Another thread waits while the hold exists ...
    auto waiter = std::async(std::launch::async, [&] { auto guard = lock.GetLockGuard(); });
    EXPECT_EQ(waiter.wait_for(100ms), std::future_status::timeout);
    // ... and gets it once a third thread releases the hold.
    std::thread([&] { held.reset(); }).join();
    EXPECT_EQ(waiter.wait_for(2s), std::future_status::ready);
    EXPECT_FALSE(lock.IsLocked());
}

TEST(ProjectLock, AdoptedHoldIsReentrantOnTheNewThread)
{
    FileModificationAccess lock;
    std::optional<FileModificationAccess::LockGuard> held;
    std::thread([&] { held.emplace(lock.GetLockGuard()); }).join();
    auto nested = std::async(std::launch::async, [&] {
        // Without adoption GetLockGuard would wait here, because the hold belongs to a finished
        // thread. With it, the adopted hold and the nested one count as 2, read before the nested
        // guard goes.
        held->AdoptCurrentThread();
        auto again = lock.GetLockGuard();
        return lock.HoldCount();
    });
    ASSERT_EQ(nested.wait_for(2s), std::future_status::ready);
    EXPECT_EQ(nested.get(), 2u);
    held.reset();
    EXPECT_FALSE(lock.IsLocked());
}

TEST(ProjectLock, ActivationLetsSaveHooksPassAndKeepsWholeDirectoryWorkOut)
{
    FileModificationAccess lock;
    auto held = lock.GetLockGuard();
    // Kept in an optional so that it can end before the hold does. While it lives and the lock is
    // given up, GetLockGuard succeeds, TryGetLockGuard comes back empty at once, and
    // GetLockGuardAfterActivation waits.
    std::optional<FileModificationAccess::Activation> activation(std::in_place, lock);
    ASSERT_TRUE(lock.TryUnlock());
    // A save hook passes, the others are refused or wait ...
    EXPECT_TRUE(FreeForOthers(lock));
    EXPECT_FALSE(std::async(std::launch::async, [&] { return lock.TryGetLockGuard().has_value(); }).get());
    auto restore = std::async(std::launch::async, [&] { auto guard = lock.GetLockGuardAfterActivation(); });
    EXPECT_EQ(restore.wait_for(100ms), std::future_status::timeout);
    // ... also once the activation has taken the lock back, until the hold ends.
    lock.Lock();
    activation.reset();
    EXPECT_EQ(restore.wait_for(100ms), std::future_status::timeout);
    held.Release();
    EXPECT_EQ(restore.wait_for(2s), std::future_status::ready);
    EXPECT_TRUE(lock.TryGetLockGuard().has_value());
    EXPECT_FALSE(lock.IsLocked());
}

} // namespace
