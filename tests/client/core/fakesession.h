#pragma once

// The set-up every window test shares: a recording fake server, a client home pointing at it,
// a recorder for message boxes and a data module logged in. A test class derives from it next
// to QObject, starts a session in init() and ends it in cleanup() once its windows are gone;
// the destructor ends a session a failed test left open.

#include <memory>
#include <optional>
#include <QString>

#include "boxrecorder.h"
#include "client/core/sujumukuai.h"
#include "fakeremote.h"
#include "shared/contract.h"
#include "shared/sccanshulei.h"
#include "shared/widgets/my_dlgbox.h"

namespace zn::test {

struct FakeSessionOptions {
    // The permission string the fake's login hands out.
    QString permissions = QString(QxCount, QLatin1Char('1'));
    // Logged in as this operator; empty leaves the data module logged out.
    QString operatorName = FakeClientHome::defaultOperator();
    // The answer of every message box; none lets boxes show as they would.
    std::optional<int> boxAnswer = kIdOk;
};

class FakeSession {
public:
    FakeSession() = default;
    ~FakeSession() { endSession(); }
    FakeSession(const FakeSession&) = delete;
    FakeSession& operator=(const FakeSession&) = delete;

    // False when the fake did not start or the login failed. The login's call is not kept.
    [[nodiscard]] bool startSession(const FakeSessionOptions& options = {})
    {
        endSession();
        remote = std::make_unique<FakeRemote>(options.permissions);
        if (!remote->ok())
            return false;
        home = std::make_unique<FakeClientHome>(*remote);
        if (options.boxAnswer)
            boxes = std::make_unique<BoxRecorder>(*options.boxAnswer);
        dm = std::make_unique<zn::client::TDm1>();
        // Commands reach the windows only when a test dispatches them.
        dm->Bus().SetDispatchEnabled(false);
        if (!options.operatorName.isEmpty() && !FakeClientHome::logIn(*dm, options.operatorName))
            return false;
        remote->clearCalls();
        return true;
    }

    // In the reverse order of the start: the data module before the home it reads.
    void endSession()
    {
        dm.reset();
        boxes.reset();
        home.reset();
        remote.reset();
    }

    // The data module's command queue, for tests that queue or deliver commands by hand.
    TCommandList& commands() { return dm->Bus().Queue(); }
    int dispatchCommands(int budgetMs = 1000) { return dm->Bus().DispatchCommands(budgetMs); }

    std::unique_ptr<FakeRemote> remote;
    std::unique_ptr<FakeClientHome> home;
    std::unique_ptr<BoxRecorder> boxes;
    std::unique_ptr<zn::client::TDm1> dm;
};

}  // namespace zn::test
