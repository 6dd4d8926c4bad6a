#pragma once

// Internal plumbing over the Firebird OO API: the master interfaces, a status that throws, owning
// handles that close what they hold, and the translation of Firebird failures into DbError.

#include <firebird/Interface.h>

#include <QByteArray>
#include <utility>

#include "platform/db/dberror.h"

namespace zn::db::fb {

Firebird::IMaster* master();
Firebird::IUtil* util();

// One status vector with its wrapper: ThrowStatusWrapper throws FbException on failure,
// CheckStatusWrapper only records it (for cleanup paths).
template <class Wrapper>
class BasicStatus {
public:
    BasicStatus() : m_status(master()->getStatus()), m_wrapper(m_status) {}
    ~BasicStatus() { m_status->dispose(); }
    BasicStatus(const BasicStatus&) = delete;
    BasicStatus& operator=(const BasicStatus&) = delete;

    Wrapper* get() { return &m_wrapper; }
    bool failed() const { return (m_wrapper.getState() & Firebird::IStatus::STATE_ERRORS) != 0; }

private:
    Firebird::IStatus* m_status;
    Wrapper m_wrapper;
};

using Status = BasicStatus<Firebird::ThrowStatusWrapper>;
using QuietStatus = BasicStatus<Firebird::CheckStatusWrapper>;

DbError toDbError(const Firebird::FbException& e);

// Runs f and turns a Firebird failure into DbError.
template <class F>
decltype(auto) guarded(F&& f)
{
    try {
        return std::forward<F>(f)();
    } catch (const Firebird::FbException& e) {
        throw toDbError(e);
    }
}

// Best-effort ends for cleanup paths: they never throw, and release the interface when the
// proper end (rollback, detach, free, close) fails.
void close(Firebird::IAttachment* p);
void close(Firebird::ITransaction* p);
void close(Firebird::IStatement* p);
void close(Firebird::IResultSet* p);
void close(Firebird::IBlob* p);
void close(Firebird::IReferenceCounted* p);
void close(Firebird::IXpbBuilder* p);

// Owns one interface until it is ended properly (then call forget()) or dropped.
template <class T>
class Handle {
public:
    Handle() = default;
    explicit Handle(T* p) : m_p(p) {}
    ~Handle() { reset(); }
    Handle(Handle&& o) noexcept : m_p(std::exchange(o.m_p, nullptr)) {}
    Handle& operator=(Handle&& o) noexcept
    {
        if (this != &o) {
            reset();
            m_p = std::exchange(o.m_p, nullptr);
        }
        return *this;
    }

    T* get() const { return m_p; }
    T* operator->() const { return m_p; }
    explicit operator bool() const { return m_p != nullptr; }
    // The interface was ended by a call that also released it (commit, detach, free, close).
    void forget() { m_p = nullptr; }
    void reset()
    {
        if (m_p)
            close(std::exchange(m_p, nullptr));
    }

private:
    T* m_p = nullptr;
};

// A parameter block (DPB, TPB, BPB) from a list of tags and values.
class ParamBlock {
public:
    explicit ParamBlock(unsigned kind);
    ParamBlock& tag(unsigned char tag);
    ParamBlock& text(unsigned char tag, const QByteArray& value);
    ParamBlock& number(unsigned char tag, int value);
    unsigned length();
    const unsigned char* data();

private:
    Status m_status;
    Handle<Firebird::IXpbBuilder> m_builder;
};

}  // namespace zn::db::fb
