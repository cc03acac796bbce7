#pragma once
// The reader-writer lock over what the saver reads and a load rebuilds: the
// id maps, the device paths, the project root and, while a load or a clear
// rebuilds it, the object model.
//
// One discipline for all of them: whoever changes them holds the project
// lock first and then this lock exclusively (a load or a clear for its
// whole run, the file creator and deleter around each change of the maps).
// So either lock alone is enough to read them: the save hooks read under
// the project lock; GetObjectPath reads under the shared side of this one,
// because it must never wait for the project lock (an export stream or an
// import holds that for its whole life, and the platform calls
// GetObjectPath from its own threads and from inside a save hook).
//
// Both sides are re-entrant for the thread of a running rebuild: a reader
// or a nested rebuild on that thread goes on without waiting for itself.

#include <atomic>
#include <cstdint>
#include <mutex>
#include <shared_mutex>
#include <thread>

namespace Lurn {

class ProjectMapsLock {
public:
    // Held, after the project lock, by every change of what this lock guards.
    class Rebuild {
    public:
        explicit Rebuild(ProjectMapsLock& lock) : lock(lock)
        {
            if (lock.writer.load() != std::this_thread::get_id()) { // else nested in a rebuild of this thread
                guard = std::unique_lock(lock.mutex);
                lock.writer = std::this_thread::get_id();
            }
            ++lock.generation;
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

    // Counts the rebuilds begun, nested ones too: what was derived from the
    // guarded state (such as the project root opened) holds while it stays.
    std::uint64_t Generation() const { return generation.load(); }

private:
    mutable std::shared_mutex mutex;
    std::atomic<std::thread::id> writer{};
    std::atomic<std::uint64_t> generation{0};
};

} // namespace Lurn
