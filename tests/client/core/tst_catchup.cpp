/*
 * Checks how the client handles the catch-up command. Automatic dispatch is turned off, and a
 * CmdCatchUp is put on the bus queue and dispatched by hand. TDm1 must then read the user's
 * permissions and the system settings again from a FakeRemote, in one remote call, and pass the
 * command on to open windows. oneColumn builds canned one-field, one-row answers, and Listener
 * records the message IDs its window receives.
 */
#include <QTest>

#include "boxrecorder.h"
#include "client/core/basefrm.h"
#include "fakeremote.h"

using namespace zn::test;
using namespace zn::client;
using zn::data::FieldDef;
using zn::data::FieldType;
using zn::data::MemDataSet;

namespace {

MemDataSet oneColumn(const char* name, FieldType type, const QVariant& value)
{
    MemDataSet ds;
    FieldDef f;
    f.name = QString::fromLatin1(name);
    f.type = type;
    ds.addField(f);
    ds.appendRow({value});
    return ds;
}

class Listener : public TFrmBase {
public:
    using TFrmBase::TFrmBase;
    // Records each command rather than acting on it.
    void ExecuteCmd(const TCommandInfo& cmd) override { received << cmd.MessageID; }
    QList<int> received;
};

}  // namespace

// The server drops commands from a full queue and sends 1142 instead: the client reads again
// what it keeps of the server's state, and every window hears of it to reload its rows.
class TstCatchUp : public QObject {
    Q_OBJECT
private slots:
    void catchUpReadsPermissionsAndSettingsAgain();
};

void TstCatchUp::catchUpReadsPermissionsAndSettingsAgain()
{
    FakeRemote remote(QStringLiteral("0111"));
    QVERIFY(remote.ok());
    FakeClientHome home(remote);
    BoxRecorder boxes;
    TDm1 dm;
    // With dispatch off, the command runs only when DispatchCommands is called, so the counts
    // below are exact.
    dm.SetDispatchEnabled(false);
    QVERIFY(FakeClientHome::logIn(dm, QStringLiteral("O'Brien")));
    QCOMPARE(CurrentUser().QuanXian, QStringLiteral("0111"));
    // The expected query doubles the quote in the user's name.
    remote.answer(QStringLiteral("select qx from ygzl where ygxm = 'O''Brien'"),
                  oneColumn("qx", FieldType::String, QStringLiteral("0100000001")));
    remote.answer(QStringLiteral("select * from xtsz"), oneColumn("jexsw", FieldType::Int32, 3));
    Listener window(dm);
    // Clears the calls made during login, so the check below counts only the catch-up's single
    // call.
    remote.clearCalls();

    TCommandInfo cmd;
    cmd.MessageID = CmdCatchUp;
    dm.Bus().Queue().AddCommand(cmd);
    // One command was queued, so exactly one must be dispatched.
    QCOMPARE(dm.DispatchCommands(1000), 1);

    QCOMPARE(remote.calls().size(), 1);
    // The reread asks for no permission check.
    QCOMPARE(remote.lastCall().needQx, std::uint8_t(QxNone));
    QCOMPARE(CurrentUser().QuanXian, QStringLiteral("0100000001"));
    QCOMPARE(XtszInfo().JinEXiaoSu, 3);
    QCOMPARE(window.received, QList<int>{CmdCatchUp});
    // A catch-up must raise no message box.
    QVERIFY(boxes.shown.isEmpty());
}

QTEST_MAIN(TstCatchUp)
#include "tst_catchup.moc"
