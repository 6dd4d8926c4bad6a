#include "client/basicdata/basicdatawindows.h"

#include "client/basicdata/frmjibenziliaoguanlibase.h"
#include "client/basicdata/frmsangpinxinxi.h"
#include "client/basicdata/frmsangpinziliaoguanli.h"
#include "client/basicdata/frmwanglaidanweiguanli.h"
#include "client/basicdata/frmwanglaidanweixinxi.h"
#include "client/basicdata/frmyuangonxinxi.h"
#include "client/basicdata/frmyuangonziliaoguanli.h"
#include "client/core/formregistry.h"

namespace zn::client {

namespace {

template <class T>
QDialog* CreateList(const FormRequest& r)
{
    return r.dm ? new T(*r.dm, r.owner) : new T(r.owner);
}

}  // namespace

void RegisterBasicDataWindows()
{
    FormRegistry::RegisterForm(QStringLiteral("TFrmSangPinZiLiaoGuanLi"),
                               CreateList<TFrmSangPinZiLiaoGuanLi>);
    FormRegistry::RegisterForm(QStringLiteral("TFrmWangLaiDanWeiGuanLi"),
                               CreateList<TFrmWangLaiDanWeiGuanLi>);
    FormRegistry::RegisterForm(QStringLiteral("TFrmYuanGonZiLiaoGuanLi"),
                               CreateList<TFrmYuanGonZiLiaoGuanLi>);
    FormRegistry::RegisterForm(QStringLiteral("TFrmSangPinZiLiaoXinXi"),
                               CreateXinXi<TFrmSangPinZiLiaoXinXi>);
    FormRegistry::RegisterForm(QStringLiteral("TFrmWangLaiDanWeiXinXi"),
                               CreateXinXi<TFrmWangLaiDanWeiXinXi>);
    FormRegistry::RegisterForm(QStringLiteral("TFrmYuanGonZiLiaoXinXi"),
                               CreateXinXi<TFrmYuanGonZiLiaoXinXi>);
    TFrmJiBenZiLiaoGuanLiBase::SetXinXiOpener([](TFrmJiBenZiLiaoGuanLiBase& list,
                                                 const XinXiHandOff& h) {
        ShowXinXi(h.className, &list, list.Dm(), h.mode, h.id, h.lbbh, h.lbPath, h.cmdFormHandle);
    });
}

}  // namespace zn::client
