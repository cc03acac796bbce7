#pragma once
// The reader-writer lock over what a load rebuilds and the saver reads: the
// id maps, the device paths and the project root. A load holds it
// exclusively while it rebuilds them; readers take the shared side, so that
// they never wait for the project lock (which an export stream or an import
// holds for its whole life).
//
// Both sides are re-entrant for the thread of a running rebuild: a reader
// or a nested rebuild on that thread goes on without waiting for itself.

#include <atomic>
#include <mutex>
#include <shared_mutex>
#include <thread>

namespace Lurn {

class ProjectMapsLock {
public:
    // Held by a load while it rebuilds the maps.
    class Rebuild {
    public:
        explicit Rebuild(ProjectMapsLock& lock) : lock(lock)
        {
            if (lock.writer.load() == std::this_thread::get_id())
                return; // nested in a rebuild of this thread
            guard = std::unique_lock(lock.mutex);
            lock.writer = std::this_thread::get_id();
        }
        ~Rebuild()
        {
            if (guard.owns_lock())
                lock.writer = std::thread::id();
        }
        Rebuild(const Rebuild&) = delete;
        Rebuild& operator=(const Rebuild&) = delete;

    private:
        ProjectMapsLock& lock;
        std::unique_lock<std::shared_mutex> guard;
    };

    // Held while the maps are read; waits only for a rebuild on another thread.
    std::shared_lock<std::shared_mutex> Read() const
    {
        if (writer.load() == std::this_thread::get_id())
            return {};
        return std::shared_lock(mutex);
    }

private:
    mutable std::shared_mutex mutex;
    std::atomic<std::thread::id> writer{};
};

} // namespace Lurn
