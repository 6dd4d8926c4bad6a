#pragma once

#include <QObject>
#include <QThread>
#include <utility>

namespace zn::load {

// A thread of its own for objects that must stay on one thread (an RpcClient): it runs the
// functions handed to it one after another, and is ended and waited for when it goes out of
// scope. The functions must not throw.
class WorkerThread {
public:
    WorkerThread()
    {
        m_context.moveToThread(&m_thread);
        m_thread.start();
    }
    ~WorkerThread()
    {
        m_thread.quit();
        m_thread.wait();
    }
    WorkerThread(const WorkerThread&) = delete;
    WorkerThread& operator=(const WorkerThread&) = delete;

    // Runs f there and waits until it has returned.
    template <class F>
    void run(F&& f)
    {
        QMetaObject::invokeMethod(&m_context, std::forward<F>(f), Qt::BlockingQueuedConnection);
    }
    // Runs f there later and returns at once.
    template <class F>
    void post(F&& f)
    {
        QMetaObject::invokeMethod(&m_context, std::forward<F>(f), Qt::QueuedConnection);
    }

private:
    QThread m_thread;
    QObject m_context;
};

}  // namespace zn::load
