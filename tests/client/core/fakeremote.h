#pragma once

// A remote side for window tests: a real RpcServer on 127.0.0.1 whose handler answers from
// datasets the test chose and records every call, so that a test can assert the SQL a window
// sends (its spacing normalised, see normalSql), in milliseconds and without a database. The
// end-to-end tests keep using the real server.

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <QHostAddress>
#include <QList>
#include <QStringList>
#include <QTemporaryDir>

#include "client/core/appinfo.h"
#include "client/core/clientcontext.h"
#include "client/core/sujumukuai.h"
#include "platform/dataset/datapacket.h"
#include "platform/dataset/memdataset.h"
#include "platform/rpc/rpcserver.h"
#include "shared/contract.h"
#include "shared/gonyoumukuai.h"
#include "shared/remotemethods.h"
#include "shared/sccanshulei.h"
#include "shared/tuser.h"

namespace zn::test {

// Answers the login, the queries (smGetSj, smGetSj2) from results the test registers per
// statement, and the writes (smExCmd, smDjbcA, smDjbcU, smDjSh, smDjZfHf, smDjSc) and
// smGetNewBianHao with success. Every call but the polling (smGetCmd) is recorded. It grants
// every permission position: deciding what an operator may do is the client's business here.
// Thread-safe: the server calls it on its connections' threads.
class FakeRemote : public zn::rpc::RpcHandler {
public:
    struct Call {
        QString method;              // without the class: "smExCmd"
        QStringList statements;      // Sql of a query, ExeSql of a write; normalised
        QStringList openStatements;  // OpenSql, normalised; empty when the client sent 0
        std::uint8_t needQx = 0;
        TCommandInfo cmd;       // the command the client put into its reply record
        QString lsh;            // smDjbcU, smDjSh, smDjZfHf, smDjSc
        QString table;          // StName of smDjbcA, smDjbcU, smGetNewBianHao; Tbname of the others
        bool flag = false;      // IsSenHe of smDjSh, YouXiao of smDjZfHf
        QString operatorName;   // the user the request carried
        QStringList unmatched;  // statements without a registered result
        bool answered = false;  // the method's result
        QString reStr;          // the ReStr of the reply
    };
    // Sees the statement normalised.
    using SqlMatch = std::function<bool(const QString& sql)>;

    static QString sessionId() { return QStringLiteral("FAKESESSION00001"); }
    static QString defaultLsh() { return QStringLiteral("20110227000000001"); }

    // permissions: the operator's permission string as the login hands it out.
    explicit FakeRemote(const QString& permissions = QString(QxCount, QLatin1Char('1')))
        : m_permissions(permissions)
    {
        zn::rpc::RpcServerSettings settings;
        settings.address = QHostAddress::LocalHost;
        settings.port = 0;
        settings.password = QLatin1String(kDefaultConnectionPassword);
        settings.preLoginMethods = zn::remote::PreLoginMethods();
        m_server = std::make_unique<zn::rpc::RpcServer>(*this, settings);
        m_server->start();
    }
    ~FakeRemote() override { m_server->stop(); }
    FakeRemote(const FakeRemote&) = delete;
    FakeRemote& operator=(const FakeRemote&) = delete;

    bool ok() const { return m_server->isRunning(); }
    quint16 port() const { return m_server->port(); }

    void setPermissions(const QString& permissions)
    {
        const std::lock_guard lock(m_mutex);
        m_permissions = permissions;
    }

    // ---- results of statements (queries, and the OpenSql of writes)
    // The result registered last among those that match wins.
    void answer(const QString& sql, const zn::data::MemDataSet& result)
    {
        answer(exactly(sql), result);
    }
    void answer(SqlMatch match, const zn::data::MemDataSet& result)
    {
        const std::lock_guard lock(m_mutex);
        m_answers.append({std::move(match),
                          zn::rpc::WireValue::fromPacket(zn::data::toBinaryPacket(result)),
                          zn::rpc::WireValue(zn::data::toXmlPacket(result))});
    }
    // The value goes back as the statement's packet of either query method as it stands: for
    // replies the client must refuse.
    void answerPacket(const QString& sql, const zn::rpc::WireValue& packet)
    {
        const std::lock_guard lock(m_mutex);
        m_answers.append({exactly(sql), packet, packet});
    }
    // Matches sql however its blanks are spaced.
    static SqlMatch exactly(const QString& sql)
    {
        return [normal = normalSql(sql)](const QString& s) { return s == normal; };
    }

    // A statement as the fake keeps and compares it: every run of blanks outside quoted strings
    // one space, none at the ends. Spacing is no part of a statement's meaning, so that tidying
    // it breaks no test, while a word out of place still does.
    static QString normalSql(const QString& sql)
    {
        QString out;
        out.reserve(sql.size());
        QChar quote;  // the quote that opened the string we are in; null outside one
        bool blank = false;
        for (const QChar c : sql) {
            if (quote.isNull()) {
                if (c.isSpace()) {
                    blank = true;
                    continue;
                }
                if (blank && !out.isEmpty())
                    out += QLatin1Char(' ');
                blank = false;
                if (c == u'\'' || c == u'"')
                    quote = c;
            } else if (c == quote) {
                quote = QChar();
            }
            out += c;
        }
        return out;
    }
    static QStringList normalSql(const QStringList& statements)
    {
        QStringList out;
        for (const QString& sql : statements)
            out << normalSql(sql);
        return out;
    }

    // ---- the next answers
    // The next call of method (any recorded method when empty) answers false with reStr.
    void failNext(const QString& reStr, const QString& method = {})
    {
        const std::lock_guard lock(m_mutex);
        m_failures.append({method, reStr});
    }
    // The serial number smDjbcA answers (defaultLsh() until set).
    void setNextLsh(const QString& lsh)
    {
        const std::lock_guard lock(m_mutex);
        m_nextLsh = lsh;
    }
    void setNewNumber(const QString& number)
    {
        const std::lock_guard lock(m_mutex);
        m_newNumber = number;
    }
    // Handed out by the next polls (smGetCmd), oldest first.
    void queueCommand(const TCommandInfo& cmd)
    {
        const std::lock_guard lock(m_mutex);
        m_commands.append(cmd);
    }

    // ---- what arrived
    QList<Call> calls() const
    {
        const std::lock_guard lock(m_mutex);
        return m_calls;
    }
    QList<Call> callsOf(const QString& method) const
    {
        QList<Call> out;
        for (const Call& c : calls())
            if (c.method == method)
                out.append(c);
        return out;
    }
    // A default Call when nothing was recorded.
    Call lastCall() const
    {
        const std::lock_guard lock(m_mutex);
        return m_calls.isEmpty() ? Call() : m_calls.last();
    }
    void clearCalls()
    {
        const std::lock_guard lock(m_mutex);
        m_calls.clear();
    }

    // ---- RpcHandler
    bool sessionIsLive(const QString& id) override
    {
        const std::lock_guard lock(m_mutex);
        return m_loggedIn && id == sessionId();
    }

    zn::rpc::CallOutcome call(const QString& qualified, const zn::rpc::WireValue& params) override
    {
        const QString prefix = QLatin1String(ServerMethodsClass) + QLatin1Char('.');
        const QString method =
            qualified.startsWith(prefix) ? qualified.mid(prefix.size()) : qualified;
        const std::lock_guard lock(m_mutex);
        if (is<zn::remote::smGetCmd>(method)) {
            const TCommandInfo next =
                m_commands.isEmpty() ? TCommandInfo() : m_commands.takeFirst();
            return success(true, params.at(0), TCommandList::CmdInfoToOle(next));
        }
        Call call;
        call.method = method;
        zn::rpc::CallOutcome outcome;
        try {
            outcome = serve(call, params);
        } catch (const zn::rpc::WireError& e) {
            call.reStr = e.message();
            outcome = zn::rpc::CallOutcome::failure(call.reStr);
        }
        call.answered = outcome.ok && outcome.result.toBool();
        m_calls.append(call);
        return outcome;
    }

private:
    struct Answer {
        SqlMatch match;
        zn::rpc::WireValue binary;
        zn::rpc::WireValue xml;
    };
    struct Failure {
        QString method;
        QString reStr;
    };

    template <class M>
    static bool is(const QString& method)
    {
        return method == QLatin1String(M::Name);
    }

    // The statements of a request, normalised: what is recorded and matched.
    static QStringList texts(const zn::rpc::WireValue& list)
    {
        QStringList out;
        if (list.isArray())
            for (std::int32_t i = list.lowBound(); i <= list.highBound(); ++i)
                out << normalSql(list.at(i).toString());
        return out;
    }
    static QString operatorOf(const zn::rpc::WireValue& user)
    {
        TUser u;
        u.FromOle(user);
        return u.Name;
    }
    static zn::rpc::CallOutcome success(bool result, const zn::rpc::WireValue& in,
                                        const zn::rpc::WireValue& out)
    {
        return zn::rpc::CallOutcome::success(zn::rpc::WireValue::fromBool(result),
                                             zn::rpc::WireValue::array(0, {in, out}));
    }

    const Answer* answerFor(const QString& sql) const
    {
        for (auto it = m_answers.crbegin(); it != m_answers.crend(); ++it)
            if (it->match(sql))
                return &*it;
        return nullptr;
    }
    // The ReStr of a failure the test asked for, taken off the list.
    std::optional<QString> takeFailure(const QString& method)
    {
        for (qsizetype i = 0; i < m_failures.size(); ++i) {
            if (m_failures[i].method.isEmpty() || m_failures[i].method == method)
                return m_failures.takeAt(i).reStr;
        }
        return std::nullopt;
    }

    zn::rpc::CallOutcome serve(Call& call, const zn::rpc::WireValue& params)
    {
        const zn::rpc::WireValue in = params.at(0);
        const QString& m = call.method;
        if (is<zn::remote::smDlYz>(m))
            return logIn(call, in, params.at(1));
        if (is<zn::remote::smGetSj>(m) || is<zn::remote::smGetSj2>(m))
            return query(call, in, is<zn::remote::smGetSj>(m));
        if (is<zn::remote::smGetNewBianHao>(m)) {
            const auto r = UnpackRecord<TsmGetNewBianHao_in>(in);
            call.table = r.StName;
            const std::optional<QString> failure = takeFailure(m);
            call.reStr = failure.value_or(m_newNumber);
            return success(!failure, in, PackRecord(TsmGetNewBianHao_Out{call.reStr}));
        }
        if (is<zn::remote::smExCmd>(m)) {
            const auto r = UnpackRecord<TsmExCmd_in>(in);
            call.statements = texts(r.ExeSql);
            return write(call, in, params.at(1), r.User, r.NeedQx, r.OpenSql);
        }
        if (is<zn::remote::smDjbcA>(m)) {
            const auto r = UnpackRecord<TsmDjbcA_in>(in);
            call.statements = texts(r.ExeSql);
            call.table = r.StName;
            return write(call, in, params.at(1), r.User, r.NeedQx, r.OpenSql);
        }
        if (is<zn::remote::smDjbcU>(m)) {
            const auto r = UnpackRecord<TsmDjbcU_in>(in);
            call.statements = texts(r.ExeSql);
            call.table = r.StName;
            call.lsh = r.Lsh;
            return write(call, in, params.at(1), r.User, r.NeedQx, r.OpenSql);
        }
        if (is<zn::remote::smDjSh>(m)) {
            const auto r = UnpackRecord<TsmDjSh_in>(in);
            call.lsh = r.Lsh;
            call.table = r.Tbname;
            call.flag = r.IsSenHe;
            return write(call, in, params.at(1), r.User, r.NeedQx, r.OpenSql);
        }
        if (is<zn::remote::smDjZfHf>(m)) {
            const auto r = UnpackRecord<TsmDjZfHf_in>(in);
            call.lsh = r.Lsh;
            call.table = r.Tbname;
            call.flag = r.YouXiao;
            return write(call, in, params.at(1), r.User, r.NeedQx, r.OpenSql);
        }
        if (is<zn::remote::smDjSc>(m)) {
            const auto r = UnpackRecord<TsmDjSc_in>(in);
            call.lsh = r.Lsh;
            call.table = r.Tbname;
            return write(call, in, params.at(1), r.User, r.NeedQx, {});
        }
        call.reStr = QStringLiteral("FakeRemote does not serve %1").arg(m);
        return zn::rpc::CallOutcome::failure(call.reStr);
    }

    zn::rpc::CallOutcome logIn(Call& call, const zn::rpc::WireValue& in,
                               const zn::rpc::WireValue& primed)
    {
        auto out = UnpackRecord<TsmDlYz_Out>(primed);
        TUser user;
        user.FromOle(out.YhOle);
        call.operatorName = user.Name;
        out.Id = sessionId();
        if (const std::optional<QString> failure = takeFailure(call.method)) {
            out.ReStr = call.reStr = *failure;
            return success(false, in, PackRecord(out));
        }
        user.ID = QStringLiteral("1");
        user.QuanXian = m_permissions;
        out.YhOle = user.ToOle();
        m_loggedIn = true;
        zn::rpc::CallOutcome outcome = success(true, in, PackRecord(out));
        outcome.sessionEstablished = out.Id;
        return outcome;
    }

    zn::rpc::CallOutcome query(Call& call, const zn::rpc::WireValue& in, bool binary)
    {
        const auto r = UnpackRecord<TsmGetSj_in>(in);
        call.statements = texts(r.Sql);
        call.needQx = r.NeedQx;
        call.operatorName = operatorOf(r.User);
        TsmGetSj_Out out;
        QList<zn::rpc::WireValue> packets;
        for (const QString& sql : std::as_const(call.statements)) {
            if (const Answer* a = answerFor(sql))
                packets.append(binary ? a->binary : a->xml);
            else
                call.unmatched.append(sql);
        }
        const std::optional<QString> failure = takeFailure(call.method);
        if (failure)
            out.ReStr = *failure;
        else if (!call.unmatched.isEmpty())
            out.ReStr = QStringLiteral("FakeRemote has no result for: ") + call.unmatched.first();
        const bool ok = out.ReStr.isEmpty();
        out.JgData = ok ? zn::rpc::WireValue::array(0, packets) : zn::rpc::WireValue();
        call.reStr = out.ReStr;
        return success(ok, in, PackRecord(out));
    }

    // Writes answer with the client's command, its content read with the OpenSql results as
    // the server fills it; a refresh statement without a result gives command -1, as the
    // server answers when a refresh fails.
    zn::rpc::CallOutcome write(Call& call, const zn::rpc::WireValue& in,
                               const zn::rpc::WireValue& primed, const zn::rpc::WireValue& user,
                               std::uint8_t needQx, const zn::rpc::WireValue& openSql)
    {
        call.needQx = needQx;
        call.operatorName = operatorOf(user);
        call.openStatements = texts(openSql);
        const bool isNew = is<zn::remote::smDjbcA>(call.method);
        TCommandInfo cmd;
        QString reStr;
        if (isNew) {
            const auto out = UnpackRecord<TsmDjbcA_out>(primed);
            cmd = out.Cmd;
            reStr = out.ReStr;
        } else {
            const auto out = UnpackRecord<TsmExCmd_Out>(primed);
            cmd = out.Cmd;
            reStr = out.ReStr;
        }
        call.cmd = cmd;
        const std::optional<QString> failure = takeFailure(call.method);
        if (failure) {
            reStr = *failure;
        } else {
            QList<zn::rpc::WireValue> contents;
            for (const QString& sql : std::as_const(call.openStatements)) {
                // The server skips blank refresh statements.
                const Answer* a = sql.isEmpty() ? nullptr : answerFor(sql);
                if (a == nullptr && !sql.isEmpty())
                    call.unmatched.append(sql);
                contents.append(a ? a->xml : zn::rpc::WireValue());
            }
            cmd.NeiRon =
                openSql.isArray() ? zn::rpc::WireValue::array(0, contents) : zn::rpc::WireValue();
            if (!call.unmatched.isEmpty())
                cmd.MessageID = -1;
        }
        call.reStr = reStr;
        const zn::rpc::WireValue out =
            isNew ? PackRecord(TsmDjbcA_out{failure ? QString() : m_nextLsh, reStr, cmd})
                  : PackRecord(TsmExCmd_Out{reStr, cmd});
        return success(!failure, in, out);
    }

    mutable std::mutex m_mutex;
    QString m_permissions;
    QList<Answer> m_answers;
    QList<Failure> m_failures;
    QList<TCommandInfo> m_commands;
    QList<Call> m_calls;
    QString m_nextLsh = defaultLsh();
    QString m_newNumber = QStringLiteral("No.20110227001");
    bool m_loggedIn = false;
    std::unique_ptr<zn::rpc::RpcServer> m_server;
};

// A fresh client run against a FakeRemote: its files in a temporary home, the connection
// settings pointing at the fake, one account set chosen, no operator yet.
class FakeClientHome {
public:
    explicit FakeClientHome(const FakeRemote& remote)
    {
        using namespace zn::client;
        SetAppInfo(m_dir.path());
        AppInfo().HostName = QStringLiteral("127.0.0.1");
        AppInfo().LianJieLeiXin = ConIp;
        AppInfo().SuJuFuWuDuanKou = remote.port();
        const QString folder = QStringLiteral("fake01");
        const QString local = AppInfo().DataPath + folder + QLatin1Char('/');
        ZtInfo() =
            TZtInfo{QStringLiteral("测试帐套"), local, folder, local + QStringLiteral("Set.Ini")};
        CurrentUser() = TUser();
        XtszInfo() = TXtszInfo();
    }
    QString path() const { return m_dir.path(); }

    static QString defaultOperator() { return QStringLiteral("默认员工"); }

    // Logs dm in as the operator name; the fake hands out its permission string.
    static bool logIn(zn::client::TDm1& dm, const QString& name = defaultOperator())
    {
        QString reStr;
        return dm.dmDenLuYanZen(name, Md5Hex(QString()), reStr, nullptr);
    }

private:
    QTemporaryDir m_dir;
};

}  // namespace zn::test
