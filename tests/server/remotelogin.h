#pragma once

// What a client sends to log in and to query, for tests that talk to a real server.

#include "platform/rpc/rpcclient.h"
#include "shared/gonyoumukuai.h"
#include "shared/sccanshulei.h"
#include "shared/tuser.h"

namespace zn::test {

// Logs a connected client in to the account set in folder as the default employee; its
// session in *who.
inline bool logInAsDefaultEmployee(zn::rpc::RpcClient& client, const QString& folder,
                                   TsmDlYz_Out* who)
{
    TsmDlYz_Out primed;
    TUser u;
    u.Name = QStringLiteral("默认员工");
    u.Pass = Md5Hex(QString());
    primed.YhOle = u.ToOle();
    const auto login = client.call(QualifiedMethodName("smDlYz"),
                                   zn::rpc::WireValue::array(0, {folder, PackRecord(primed)}));
    if (!login.ok || login.result != zn::rpc::WireValue::fromBool(true))
        return false;
    *who = UnpackRecord<TsmDlYz_Out>(login.params.at(1));
    return true;
}

// The parameters of smGetSj/smGetSj2 for the statements sql, under the "view" permission.
inline zn::rpc::WireValue queryParams(const TsmDlYz_Out& who, const QStringList& sql)
{
    const TsmGetSj_in in{who.Id, who.YhOle, 2, zn::rpc::WireValue::stringArray(sql)};
    return zn::rpc::WireValue::array(0, {PackRecord(in), zn::rpc::WireValue()});
}

}  // namespace zn::test
