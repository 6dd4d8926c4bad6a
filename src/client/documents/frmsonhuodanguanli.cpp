#include "client/documents/frmsonhuodanguanli.h"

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
    DanJuDaYinClass = QStringLiteral("TFrmSonHuoDanDaYin");
    DanJuXinXiSname = QStringLiteral("ShdXxSname");
}

void TFrmSonHuoDanGuanLi::SetHeJiRow()
{
    DbGrdEhCb->clearFooters();
    bool labelled = false;
    for (const QString& field : DbGrdEhCb->columnOrder()) {
        if (field.compare(QStringLiteral("sl"), Qt::CaseInsensitive) == 0 ||
            field.compare(QStringLiteral("je"), Qt::CaseInsensitive) == 0) {
            DbGrdEhCb->setFooterSum(field);
        } else if (!labelled && DbGrdEhCb->isColumnVisible(field)) {
            DbGrdEhCb->setFooterText(field, QStringLiteral("合计"), Qt::AlignCenter);
            labelled = true;
        }
    }
    DbGrdEhCb->setFooterSumsActive(true);
}

}  // namespace zn::client
