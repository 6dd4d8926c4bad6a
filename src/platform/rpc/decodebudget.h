#pragma once

#include <atomic>
#include <QtGlobal>

namespace zn::rpc {

// Memory that all connections of a server may spend at once on large payloads: what their
// frames inflate to and decode into. Payloads below the threshold are not counted, so that
// everyday calls never depend on how many large ones are in progress.
class DecodeBudget {
public:
    DecodeBudget(qsizetype total, qsizetype threshold);
    DecodeBudget(const DecodeBudget&) = delete;
    DecodeBudget& operator=(const DecodeBudget&) = delete;

    qsizetype total() const { return m_total; }
    qsizetype threshold() const { return m_threshold; }
    qsizetype inUse() const { return m_inUse; }

    // One payload's share; given back on release() and on destruction. Without a budget every
    // size is granted.
    class Lease {
    public:
        explicit Lease(DecodeBudget* budget = nullptr) : m_budget(budget) {}
        ~Lease() { release(); }
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;

        // Another budget (or none) from now on; what was held is given back.
        void reset(DecodeBudget* budget);
        // True when size bytes are covered. Fails without taking anything when the budget
        // cannot cover the growth.
        [[nodiscard]] bool growTo(qsizetype size);
        void shrinkTo(qsizetype size);
        void release() { shrinkTo(0); }
        qsizetype held() const { return m_held; }

    private:
        DecodeBudget* m_budget;
        qsizetype m_held = 0;
    };

private:
    bool take(qsizetype n);
    void give(qsizetype n) { m_inUse -= n; }

    const qsizetype m_total;
    const qsizetype m_threshold;
    std::atomic<qsizetype> m_inUse{0};
};

}  // namespace zn::rpc
