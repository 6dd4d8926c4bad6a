/*
 * Counts the partner changes the receiving window gets in the current round. It times the first
 * and the last arrival and checks each change against the remark expected at its position.
 */
#include "countingform.h"

#include <utility>

#include "partneredits.h"

namespace zn::load {

void CountingForm::expect(Round round)
{
    m_round = std::move(round);
    // Problems are not cleared here; only takeProblems() clears them.
    m_received = 0;
}

QStringList CountingForm::takeProblems()
{
    return std::exchange(m_problems, {});
}

void CountingForm::ExecuteCmd(const TCommandInfo& Cmd)
{
    // A change beyond the round's count, or any command while an empty round is set, is reported
    // like any other stray command.
    if (m_received < m_round.changes && PartnerEdits::isChange(Cmd)) {
        count(Cmd);
        return;
    }
    m_problems << QStringLiteral("unexpected command %1").arg(Cmd.MessageID);
}

void CountingForm::count(const TCommandInfo& Cmd)
{
    const Clock::time_point now = Clock::now();
    if (m_received == 0)
        m_firstAt = now;
    m_lastAt = now;
    const QString want = PartnerEdits::remark(m_round.number, m_received);
    const QString got = PartnerEdits::remarkIn(Cmd);
    if (got != want)
        m_problems << QStringLiteral("change %1 arrived with \"%2\" instead of \"%3\"")
                          .arg(m_received + 1)
                          .arg(got, want);
    if (++m_received == m_round.changes && m_round.onAll)
        m_round.onAll();
}

}  // namespace zn::load
