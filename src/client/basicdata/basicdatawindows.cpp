/*
 * Ties each basic-data menu command to a form class name and a factory. The three lists open
 * directly. The three editors open as new records and first need the add right of their kind. The
 * opener installed on the list base class lets a list open an editor on its own data module, with
 * the record and category it hands over.
 */
#include "client/basicdata/basicdatawindows.h"

#include "client/basicdata/frmjibenziliaoguanlibase.h"
#include "client/basicdata/frmsangpinxinxi.h"
#include "client/basicdata/frmsangpinziliaoguanli.h"
#include "client/basicdata/frmwanglaidanweiguanli.h"
#include "client/basicdata/frmwanglaidanweixinxi.h"
#include "client/basicdata/frmyuangonxinxi.h"
#include "client/basicdata/frmyuangonziliaoguanli.h"
#include "client/core/menucommands.h"
#include "shared/contract.h"

namespace zn::client {

namespace {

template <class T>
QDialog* CreateList(const FormRequest& r)
{
    // A request with a data module shares it with the form; without one, the form is built from
    // its owner alone.
    return r.dm ? new T(*r.dm, r.owner) : new T(r.owner);
}

}  // namespace

void RegisterBasicDataWindows()
{
    using K = OpenKind;
    // The lists carry only a class name, so they open with no kind and no right check.
    RegisterMenuForm(MenuCmd::SangPinZiLiaoGuanLi, {QStringLiteral("TFrmSangPinZiLiaoGuanLi")},
                     CreateList<TFrmSangPinZiLiaoGuanLi>);
    RegisterMenuForm(MenuCmd::WangLaiDanWeiGuanLi, {QStringLiteral("TFrmWangLaiDanWeiGuanLi")},
                     CreateList<TFrmWangLaiDanWeiGuanLi>);
    RegisterMenuForm(MenuCmd::YuanGonZiLiaoGuanLi, {QStringLiteral("TFrmYuanGonZiLiaoGuanLi")},
                     CreateList<TFrmYuanGonZiLiaoGuanLi>);
    // A new record needs the right to add one of its kind before the editor opens.
    RegisterMenuForm(
        MenuCmd::SangPinZiLiaoXinXi,
        {QStringLiteral("TFrmSangPinZiLiaoXinXi"), K::NewRecord, QxBasicDataFrom(QxSangPin).ZlTjQx},
        CreateXinXi<TFrmSangPinZiLiaoXinXi>);
    RegisterMenuForm(MenuCmd::WangLaiDanWeiXinXi,
                     {QStringLiteral("TFrmWangLaiDanWeiXinXi"), K::NewRecord,
                      QxBasicDataFrom(QxWangLaiDanWei).ZlTjQx},
                     CreateXinXi<TFrmWangLaiDanWeiXinXi>);
    RegisterMenuForm(
        MenuCmd::YuanGonZiLiaoXinXi,
        {QStringLiteral("TFrmYuanGonZiLiaoXinXi"), K::NewRecord, QxBasicDataFrom(QxYuanGon).ZlTjQx},
        CreateXinXi<TFrmYuanGonZiLiaoXinXi>);
    // The list becomes the editor's owner and lends it its data module; mode, id, category code,
    // path and command handle pass through unchanged.
    TFrmJiBenZiLiaoGuanLiBase::SetXinXiOpener([](TFrmJiBenZiLiaoGuanLiBase& list,
                                                 const XinXiHandOff& h) {
        ShowXinXi(h.className, &list, list.Dm(), h.mode, h.id, h.lbbh, h.lbPath, h.cmdFormHandle);
    });
}

}  // namespace zn::client
