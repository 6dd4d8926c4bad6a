// Calls as a logged-in client could send them, fed to the server's dispatcher with a real
// account set behind it: whatever the parameters, the answer is a reply or a fault.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "platform/rpc/wirecodec.h"
#include "server/dbfiles.h"
#include "server/serverclass.h"
#include "server/tservermethods1.h"
#include "shared/gonyoumukuai.h"
#include "shared/remotemethods.h"
#include "shared/tuser.h"

using namespace zn::server;

namespace {

using zn::rpc::WireValue;

const QStringList& methodNames()
{
    static const QStringList names = [] {
        QStringList n;
        zn::remote::ForEachMethod(
            [&n](auto method) { n << zn::remote::Qualified<decltype(method)>(); });
        return n;
    }();
    return names;
}

struct Server {
    QTemporaryDir dir;
    std::unique_ptr<TServerClassGroup> sessions;
    std::unique_ptr<TServerMethods1> methods;
    QString id;
    WireValue user;

    Server()
    {
        QString error;
        if (!zn::server::ensureDatabases(dir.path(), {}, &error))
            std::abort();
        QDir(dir.path()).mkdir(QStringLiteral("fuzz"));
        QFile::copy(dir.filePath(QStringLiteral("data.mdb")),
                    dir.filePath(QStringLiteral("fuzz/data.mdb")));
        exec(QStringLiteral("main.mdb"),
             QStringLiteral("insert into ztlb (ztm, ztdir, bz) values ('fuzz', 'fuzz', '')"));
        exec(QStringLiteral("fuzz/data.mdb"),
             QStringLiteral("insert into ygzl(id, ygxm, kdl, qx) values ('1', '默认员工', 1, '%1')")
                 .arg(QString(67, QLatin1Char('1'))));
        sessions = std::make_unique<TServerClassGroup>(dir.filePath(QStringLiteral("Log.txt")));
        ServerContext ctx;
        ctx.dataDir = dir.path();
        ctx.logFile = dir.filePath(QStringLiteral("Log.txt"));
        ctx.sessions = sessions.get();
        ctx.limits.statementSeconds = 2;
        methods = std::make_unique<TServerMethods1>(ctx);
        TsmDlYz_Out primed;
        TUser u;
        u.Name = QStringLiteral("默认员工");
        u.Pass = Md5Hex(QString());
        primed.YhOle = u.ToOle();
        WireValue out = PackRecord(primed);
        if (!methods->Serve<zn::remote::smDlYz>(PackRecord(TsmDlYz_In{QStringLiteral("fuzz")}),
                                                out))
            std::abort();
        const auto who = UnpackRecord<TsmDlYz_Out>(out);
        id = who.Id;
        user = who.YhOle;
    }
    void exec(const QString& file, const QString& sql)
    {
        zn::db::ConnectionSettings s;
        s.database = dir.filePath(file);
        zn::db::Connection con = zn::db::Connection::attach(s);
        zn::db::Transaction tra(con);
        zn::db::execute(tra, sql);
        tra.commit();
    }
};

Server& server()
{
    static Server* s = new Server;  // lives for the process: the fuzzer never returns
    return *s;
}

// "@id" and "@user" stand for the live session and its user array, so that inputs get past
// the session check and into the methods.
WireValue withSession(const WireValue& v, int depth = 0)
{
    if (depth > 8)
        return v;
    if (v.kind() == zn::rpc::WireKind::String) {
        const QString s = v.toString();
        if (s == QLatin1String("@id"))
            return WireValue(server().id);
        if (s == QLatin1String("@user"))
            return server().user;
        return v;
    }
    if (!v.isArray())
        return v;
    QList<WireValue> items;
    for (std::int32_t i = v.lowBound(); i <= v.highBound(); ++i)
        items << withSession(v.at(i), depth + 1);
    return WireValue::array(v.lowBound(), std::move(items));
}

}  // namespace

// The database engine is not instrumented and keeps threads and memory of its own to the end of
// the process, which leak checking takes for leaks (and its tracer trips over).
extern "C" const char* __asan_default_options()
{
    return "detect_leaks=0";
}

// Input: a wire value [method number, parameters].
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    zn::rpc::WireLimits limits;
    limits.maxPayload = 64 * 1024;
    limits.maxFrameLength = 64 * 1024;
    limits.maxValues = 4096;
    WireValue value;
    if (!zn::rpc::decodeValue(QByteArrayView(reinterpret_cast<const char*>(data), qsizetype(size)),
                              value, nullptr, limits))
        return 0;
    if (!value.isArray() || value.count() != 2)
        return 0;
    try {
        const auto n = static_cast<std::size_t>(methodNames().size());
        const auto index = static_cast<std::size_t>(value.at(value.lowBound()).toInt64()) % n;
        const WireValue params = withSession(value.at(value.lowBound() + 1));
        server().methods->call(methodNames().at(qsizetype(index)), params);
    } catch (const std::exception&) {
        // A fault for the caller; the process goes on.
    }
    return 0;
}
