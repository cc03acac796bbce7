#pragma once
// A named background thread with its own event queue. Jobs posted to
// ioContext run one after the other on this thread.

#include "AmoLog.h"

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>
#include <string>
#include <pthread.h>
#include <thread>

namespace Lurn {

class AsioThread {
public:
    explicit AsioThread(std::string name);
    // Lets the queued jobs run, then joins the thread.
    ~AsioThread();
    // The same as the destructor's first part; later posts are never run.
    void Stop();
    AsioThread(const AsioThread&) = delete;
    AsioThread& operator=(const AsioThread&) = delete;

    template <class Job>
    void Post(Job&& job)
    {
        boost::asio::post(ioContext, std::forward<Job>(job));
    }

    boost::asio::io_context ioContext;

private:
    void Body();

    boost::asio::executor_work_guard<boost::asio::io_context::executor_type> workGuard;
    std::string threadName;
    std::thread thread;
};

inline AsioThread::AsioThread(std::string name)
    : workGuard(boost::asio::make_work_guard(ioContext)), threadName(std::move(name).substr(0, 15)),
      thread([this] { Body(); })
{
    pthread_setname_np(thread.native_handle(), threadName.c_str());
}

inline AsioThread::~AsioThread()
{
    Stop();
}

inline void AsioThread::Stop()
{
    workGuard.reset();
    if (!thread.joinable())
        return;
    if (thread.get_id() == std::this_thread::get_id())
        thread.detach(); // stopped from one of its own jobs
    else
        thread.join();
}

inline void AsioThread::Body()
{
    // A job that raises is logged and the queue goes on with the next job,
    // so that one failing command does not silently disable all later ones.
    for (;;) {
        try {
            ioContext.run();
            return;
        } catch (const std::exception& e) {
            if (AmoLoggingStateIsActive(3))
                AmoLog(3, std::string("Exception in ASIO processing: ") + e.what(), "Body", "Common.h", __LINE__);
        } catch (...) {
            if (AmoLoggingStateIsActive(3))
                AmoLog(3, "Exception in ASIO processing: unknown exception", "Body", "Common.h", __LINE__);
        }
    }
}

} // namespace Lurn
