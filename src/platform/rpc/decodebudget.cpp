/*
 * Shares a byte budget through a lock-free counter. A Lease grows and shrinks its share and counts
 * nothing while the payload stays below the threshold.
 */
#include "platform/rpc/decodebudget.h"

namespace zn::rpc {

DecodeBudget::DecodeBudget(qsizetype total, qsizetype threshold)
    : m_total(total), m_threshold(threshold)
{
}

bool DecodeBudget::take(qsizetype n)
{
    qsizetype used = m_inUse.load();
    // On failure, compare_exchange_weak reloads used, so the check repeats against the latest
    // count. Comparing n with total minus used keeps used + n from ever passing total.
    do {
        if (n > m_total - used)
            return false;
    } while (!m_inUse.compare_exchange_weak(used, used + n));
    return true;
}

void DecodeBudget::Lease::reset(DecodeBudget* budget)
{
    release();
    m_budget = budget;
}

bool DecodeBudget::Lease::growTo(qsizetype size)
{
    if (!m_budget || size <= m_held)
        return true;
    if (m_held == 0 && size < m_budget->threshold())
        return true;
    if (!m_budget->take(size - m_held))
        return false;
    m_held = size;
    return true;
}

void DecodeBudget::Lease::shrinkTo(qsizetype size)
{
    if (!m_budget || size >= m_held)
        return;
    // A payload that ended up small no longer counts at all.
    const qsizetype keep = size < m_budget->threshold() ? 0 : size;
    m_budget->give(m_held - keep);
    m_held = keep;
}

}  // namespace zn::rpc
