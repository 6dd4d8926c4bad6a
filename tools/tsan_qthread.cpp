// Linked into every program of the ThreadSanitizer build (ZELMOR_TSAN), with the linker's
// --wrap for the Qt functions below.
//
// Qt is not built with the sanitizer and its mutex is a bare futex, so the sanitizer cannot see
// that QThread::wait() or isFinished() returning true orders everything the thread did before
// what the caller does next: once the thread has ended, wait() only reads a flag under that
// mutex. Every object a thread leaves behind for its owner then looks raced. For threads made
// by QThread::create() this file restores the ordering: the thread's body ends with a release,
// and a wait() or isFinished() that reports the thread finished acquires it.
//
// The same holds for a functor handed to another thread by QMetaObject::invokeMethod(): Qt's
// event queue passes it on under that mutex, and its reference count lives in Qt's atomics.
// Each such functor goes out wrapped in a slot object that acquires before it runs or is freed
// and releases after.

#include <sanitizer/tsan_interface.h>

#include <future>
#include <memory>
#include <mutex>
#include <QDeadlineTimer>
#include <QMetaObject>
#include <QThread>
#include <unordered_map>

extern "C" {
QThread* __real__ZN7QThread16createThreadImplEOSt6futureIvE(std::future<void>&& future);
bool __real__ZN7QThread4waitE14QDeadlineTimer(QThread* thread, QDeadlineTimer deadline);
bool __real__ZNK7QThread10isFinishedEv(const QThread* thread);
bool __real__ZN11QMetaObject16invokeMethodImplEP7QObjectPN9QtPrivate15QSlotObjectBaseEN2Qt14ConnectionTypeEPv(
    QObject* object, QtPrivate::QSlotObjectBase* slot, Qt::ConnectionType type, void* ret);
}

namespace {

// One sync address per thread made by create(); a QThread at a reused address gets a new one.
std::mutex registryMutex;
std::unordered_map<const QThread*, std::shared_ptr<char>>& registry()
{
    static auto* map = new std::unordered_map<const QThread*, std::shared_ptr<char>>;
    return *map;
}

void acquireEnd(const QThread* thread)
{
    std::shared_ptr<char> end;
    {
        std::lock_guard lock(registryMutex);
        auto it = registry().find(thread);
        if (it == registry().end())
            return;
        end = it->second;
    }
    __tsan_acquire(end.get());
}

struct ReleaseAtEnd {
    std::shared_ptr<char> end;
    ~ReleaseAtEnd() { __tsan_release(end.get()); }
};

class SyncedSlot : public QtPrivate::QSlotObjectBase {
public:
    explicit SyncedSlot(QtPrivate::QSlotObjectBase* inner) : QSlotObjectBase(&impl), m_inner(inner)
    {
        __tsan_release(this);
    }

private:
    static void impl(int which, QSlotObjectBase* base, QObject* receiver, void** args, bool* ret)
    {
        auto* self = static_cast<SyncedSlot*>(base);
        __tsan_acquire(self);
        switch (which) {
            case Destroy:
                self->m_inner->destroyIfLastRef();
                delete self;
                return;
            case Call:
                self->m_inner->call(receiver, args);
                break;
            case Compare:
                *ret = self->m_inner->compare(args);
                break;
        }
        __tsan_release(self);
    }

    QtPrivate::QSlotObjectBase* m_inner;
};

}  // namespace

extern "C" {

QThread* __wrap__ZN7QThread16createThreadImplEOSt6futureIvE(std::future<void>&& future)
{
    auto end = std::make_shared<char>();
    auto body = [future = std::move(future), end]() mutable {
        ReleaseAtEnd release{end};
        future.get();
    };
    QThread* thread = __real__ZN7QThread16createThreadImplEOSt6futureIvE(
        std::async(std::launch::deferred, std::move(body)));
    std::lock_guard lock(registryMutex);
    registry()[thread] = std::move(end);
    return thread;
}

bool __wrap__ZN7QThread4waitE14QDeadlineTimer(QThread* thread, QDeadlineTimer deadline)
{
    const bool finished = __real__ZN7QThread4waitE14QDeadlineTimer(thread, deadline);
    if (finished)
        acquireEnd(thread);
    return finished;
}

bool __wrap__ZN11QMetaObject16invokeMethodImplEP7QObjectPN9QtPrivate15QSlotObjectBaseEN2Qt14ConnectionTypeEPv(
    QObject* object, QtPrivate::QSlotObjectBase* slot, Qt::ConnectionType type, void* ret)
{
    return __real__ZN11QMetaObject16invokeMethodImplEP7QObjectPN9QtPrivate15QSlotObjectBaseEN2Qt14ConnectionTypeEPv(
        object, new SyncedSlot(slot), type, ret);
}

bool __wrap__ZNK7QThread10isFinishedEv(const QThread* thread)
{
    const bool finished = __real__ZNK7QThread10isFinishedEv(thread);
    if (finished)
        acquireEnd(thread);
    return finished;
}

}  // extern "C"
