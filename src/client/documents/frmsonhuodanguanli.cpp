/*
 * The delivery-note list window. ChuShiZhi fills the list base with delivery-note settings: the
 * settings section, the column procedures, the header and line table and view names, the
 * permission ids and prefix, and the class names of the info and print windows. SetHeJiRow adds
 * sum footers for the sl and je line columns.
 */
#include "client/documents/frmsonhuodanguanli.h"

#include "client/core/gridactions.h"
#include "client/core/lbzdsetpro.h"
#include "platform/grid/datagrid.h"
#include "shared/contract.h"

namespace zn::client {

TFrmSonHuoDanGuanLi::TFrmSonHuoDanGuanLi(TDm1& dm, QWidget* parent)
    : TFrmDanJuGuanLiBase(dm, parent)
{
    setWindowTitle(QStringLiteral("送货单管理"));
}

void TFrmSonHuoDanGuanLi::ChuShiZhi()
{
    sName = QStringLiteral("ShdGlSname");
    ZbzdSetPro = DanJuZbzdSetPro;
    CbzdSetPro = DanJuCbzdSetPro;
    ZTb = QStringLiteral("shdzb");
    ZSt = QStringLiteral("shdzbst");
    // The lines use one name, shdcb, for both table and view, while the header reads from the
    // separate shdzbst.
    CTb = CSt = QStringLiteral("shdcb");
    DjTjQx = QxDjTianJia;
    DjXgQx = QxDjXiuGai;
    DjZfQx = QxDjZuoFei;
    DjHfQx = QxDjHuiFu;
    DjScQx = QxDjSanCu;
    DjShQx = QxDjSenHe;
    DjFsQx = QxDjFanSen;
    DjDyQx = QxDjDaYin;
    DjSkQx = QxDjSouKuan;
    DjYhQx = QxDjYouHui;
    DjPljzQx = QxDjPiLiangJieZang;
    QuanXianQianZui = QStringLiteral("送货单");
    DanJuMuBanName = QStringLiteral("ShdMb");
    DanJuXinXiClass = QStringLiteral("TFrmSonHuoDanXinXi");
    // This is the name CreateDaYinForm maps to its own TFrmSonHuoDanDaYin subclass.
    DanJuDaYinClass = QStringLiteral("TFrmSonHuoDanDaYin");
    DanJuXinXiSname = QStringLiteral("ShdXxSname");
}

void TFrmSonHuoDanGuanLi::SetHeJiRow()
{
    SetSumFooters(*DbGrdEhCb, {QStringLiteral("sl"), QStringLiteral("je")});
}

}  // namespace zn::client
