// A backup taken while clients keep saving over the wire, restored into another data folder.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <QSet>
#include <thread>
#include <vector>

#include "platform/db/services.h"
#include "platform/rpc/rpcclient.h"
#include "remotelogin.h"
#include "server/accountsetbackup.h"
#include "server/serverclass.h"
#include "server/tservercontainer1.h"
#include "serverfixture.h"
#include "shared/contract.h"
#include "shared/sccanshulei.h"

using namespace zn::server;
using zn::rpc::RpcClient;
using zn::rpc::WireValue;

namespace {

using Clock = std::chrono::steady_clock;

// Folder name of the one account set both data folders get; the backup file, the restore target
// and the database paths below are all addressed by it.
const QString kShop = QStringLiteral("shop01");

// One save the server confirmed: the Lsh from its reply and the steady-clock time the reply
// arrived, which is compared with the backup's start to decide whether the note must be in the
// copy.
struct Acknowledged {
    QString lsh;
    Clock::time_point at;
};

// A client saving notes of one line through smDjbcA until told to stop; what the server
// acknowledged, with when.
class SavingClient {
public:
    // The thread starts in the initializer list, and m_thread is declared last, so the vector,
    // counter and failure text are already constructed when run begins.
    SavingClient(quint16 port, std::atomic<bool>& stop)
        : m_thread([this, port, &stop] { run(port, stop); })
    {
    }
    // Joining here keeps run from outliving the members it writes; run only returns once stop is
    // set or a save fails, so stop must be set before any client is destroyed.
    ~SavingClient() { join(); }
    void join()
    {
        if (m_thread.joinable())
            m_thread.join();
    }
    // Atomic so the test thread can poll it while run increments it; the acknowledgement list is
    // read by the test only after join.
    int saved() const { return m_saved.load(); }
    const std::vector<Acknowledged>& acknowledged() const { return m_acks; }
    const QString& failure() const { return m_failure; }

private:
    // Logs in once, then repeats the same save until stop is seen; the first failed connect, login
    // or save records its text and ends the thread for good.
    void run(quint16 port, std::atomic<bool>& stop)
    {
        RpcClient client;
        TsmDlYz_Out who;
        if (!client.connectToServer(QStringLiteral("127.0.0.1"), port,
                                    QLatin1String(kDefaultConnectionPassword)) ||
            !zn::test::logInAsDefaultEmployee(client, kShop, &who)) {
            m_failure = QStringLiteral("no login");
            return;
        }
        // The head row into shdzb and one line into shdcb, sent unchanged on every save; the Lsh
        // the reply carries back is what the test later looks for in shdzb.
        const QStringList note = {
            QStringLiteral("insert into shdzb (lsh, djbh, jsr, yx) values ('||L|S|H||', "
                           "'||D|J|B|H||', '默认员工', 1)"),
            QStringLiteral(
                "insert into shdcb (lsh, xh, spmc, sl) values ('||L|S|H||', 1, '货品', 2)")};
        while (!stop.load()) {
            const TsmDjbcA_in in{who.Id,      who.YhOle,
                                 QxDjTianJia, WireValue::stringArray(note),
                                 WireValue(), QStringLiteral("shdzbst")};
            // Parameters are the in record followed by an empty out record; the reply's params
            // slot 1 is unpacked as the filled out record.
            const auto reply =
                client.call(QualifiedMethodName("smDjbcA"),
                            WireValue::array(0, {PackRecord(in), PackRecord(TsmDjbcA_out{})}));
            // A save counts only when the call succeeded and the result is true; otherwise ReStr
            // from the out record becomes the failure text.
            if (!reply.ok || reply.result != WireValue::fromBool(true)) {
                m_failure = UnpackRecord<TsmDjbcA_out>(reply.params.at(1)).ReStr;
                return;
            }
            // The time is taken after the reply, so an acknowledgement stamped before the backup
            // began was fully confirmed before it.
            m_acks.push_back({UnpackRecord<TsmDjbcA_out>(reply.params.at(1)).Lsh, Clock::now()});
            ++m_saved;
        }
    }

    std::vector<Acknowledged> m_acks;
    std::atomic<int> m_saved{0};
    QString m_failure;
    std::thread m_thread;
};

// Settings carry only the user and password from the service secrets in the folder's ini file;
// every other field keeps its default.
zn::db::ConnectionSettings owner(const TServerPaths& paths)
{
    const TServiceSecrets secrets = ReadServiceSecrets(paths.IniFile);
    zn::db::ConnectionSettings s;
    s.user = secrets.DbUser;
    s.password = secrets.DbPassword;
    return s;
}

}  // namespace

TEST(OnlineBackup, EveryNoteAcknowledgedBeforeTheBackupIsInItsRestoredCopy)
{
    zn::test::DataFolder live;
    live.addAccountSet(QStringLiteral("一号店"), kShop);
    const TServerPaths paths(live.path());
    TServerClassGroup sessions(paths.LogFile);
    TServerContainer1 container(paths, sessions);
    container.SetAddress(QHostAddress::LocalHost);
    ASSERT_TRUE(container.Start(0)) << container.ErrorText().toStdString();
    ASSERT_NE(container.Host(), nullptr);

    std::atomic<bool> stop{false};
    std::vector<std::unique_ptr<SavingClient>> clients;
    for (int i = 0; i < 4; ++i)
        clients.push_back(std::make_unique<SavingClient>(container.Port(), stop));
    // A client that failed counts as done, so the waits below cannot spin forever on a dead
    // thread; its failure is reported after join.
    const auto everyoneSaved = [&](int n) {
        for (const auto& c : clients)
            if (c->saved() < n && c->failure().isEmpty())
                return false;
        return true;
    };
    // Five saves from each of four clients before the backup gives the 20 acknowledgements checked
    // at the end, unless a client failed.
    while (!everyoneSaved(5))
        std::this_thread::sleep_for(std::chrono::milliseconds(5));

    const QString file = QDir(live.path()).filePath(QStringLiteral("shop01.VkBak"));
    // Taken before Make starts, so any acknowledgement earlier than this preceded the whole
    // backup.
    const Clock::time_point began = Clock::now();
    const BackupOutcome made =
        AccountSetBackup(paths, owner(paths), container.Host()).Make(kShop, file);
    // The clients go on saving after the backup too, then stop.
    const int savedAtEnd = [&] {
        int n = 0;
        for (const auto& c : clients)
            n += c->saved();
        return n;
    }();
    // Waits for saves past the backup: with 60 saved when Make returned, every client must reach
    // 17, so the live set ends with more notes than the copy.
    while (!everyoneSaved(savedAtEnd / 4 + 2))
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    stop = true;
    for (const auto& c : clients) {
        c->join();
        EXPECT_TRUE(c->failure().isEmpty()) << c->failure().toStdString();
    }
    ASSERT_TRUE(made.ok) << made.message.toStdString() << " " << made.detail.toStdString();

    zn::test::DataFolder fresh;
    fresh.addAccountSet(QStringLiteral("一号店"), kShop);
    const TServerPaths freshPaths(fresh.path());
    const BackupOutcome restored =
        AccountSetBackup(freshPaths, owner(freshPaths), nullptr).Restore(kShop, file, [] {
            return true;
        });
    ASSERT_TRUE(restored.ok) << restored.message.toStdString();

    const QString database = QDir(fresh.path()).filePath(QStringLiteral("shop01/data.mdb"));
    EXPECT_EQ(zn::db::validateDatabase({}, database), QString());
    const auto rows =
        fresh.query(QStringLiteral("shop01/data.mdb"), QStringLiteral("select lsh from shdzb"));
    QSet<QString> present;
    for (int r = 0; r < rows.rowCount(); ++r)
        present.insert(rows.value(r, 0).toString());
    // The restored copy holds exactly as many distinct Lsh values as Make reported writing.
    EXPECT_EQ(qint64(present.size()), made.notes);
    int before = 0;
    for (const auto& c : clients)
        for (const Acknowledged& a : c->acknowledged())
            if (a.at < began) {
                ++before;
                EXPECT_TRUE(present.contains(a.lsh)) << a.lsh.toStdString();
            }
    EXPECT_GE(before, 20);
    // Saves acknowledged after the backup are not in it, and the live account set has them all.
    const auto liveCount =
        live.query(QStringLiteral("shop01/data.mdb"), QStringLiteral("select count(*) from shdzb"));
    EXPECT_GT(liveCount.value(0, 0).toLongLong(), made.notes);
}
