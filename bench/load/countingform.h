#pragma once

#include <chrono>
#include <functional>
#include <QString>
#include <QStringList>

#include "client/core/basefrm.h"

using namespace zn::client;

namespace zn::load {

// The receiving client's one open window. It takes each partner change as a partner list
// does, reading the relayed row, checks that the changes come in the order they were made,
// and notes when the last one of a round arrived.
class CountingForm : public TFrmBase {
public:
    using Clock = std::chrono::steady_clock;

    struct Round {
        int number = 0;
        int changes = 0;
        std::function<void()> onAll;  // called when the last change has arrived
    };

    // Starts counting a round from zero; an empty Round stops counting.
    void expect(Round round);
    void ExecuteCmd(const TCommandInfo& Cmd) override;

    int received() const { return m_received; }
    Clock::time_point firstAt() const { return m_firstAt; }
    Clock::time_point lastAt() const { return m_lastAt; }
    // Since the last call: commands that were no change of a round, and changes out of order
    // or without their row.
    QStringList takeProblems();

private:
    void count(const TCommandInfo& Cmd);

    Round m_round;
    int m_received = 0;
    Clock::time_point m_firstAt;
    Clock::time_point m_lastAt;
    QStringList m_problems;
};

}  // namespace zn::load
