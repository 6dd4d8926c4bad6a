/*
 * Builds the print window for a class name. The delivery-note window has its own subclass. Each
 * report window is one TFrmBaoBiaoDaYin configured from a static table row holding the class name,
 * caption, column procedure and an optional rows dataset name. CreateDaYinForm matches the name,
 * constructs the form and calls ChuShiZhi on it before returning it. An unmatched name returns
 * null.
 */
#include "client/documents/frmdayinwindows.h"

#include "client/core/lbzdsetpro.h"

namespace zn::client {

void TFrmSonHuoDanDaYin::FuChuZhi()
{
    sName = QStringLiteral("FrmSonHuoDanDaYin");
    setWindowTitle(QStringLiteral("送货单打印"));
    // Unlike the report kinds, this window sets both the ZbzdSetPro and CbzdSetPro procedures and
    // turns HasConBiao on.
    ZbzdSetPro = DanJuZbzdSetPro;
    CbzdSetPro = DanJuCbzdSetPro;
    HasConBiao = true;
}

TFrmBaoBiaoDaYin::TFrmBaoBiaoDaYin(const Kind& kind, TDm1& dm, QWidget* parent)
    : TFrmBaoBiaoDaYinBase(dm, parent), fKind(kind)
{
}

void TFrmBaoBiaoDaYin::FuChuZhi()
{
    // The settings section is the class name without its "T".
    sName = fKind.className.mid(1);
    setWindowTitle(fKind.caption);
    ZbzdSetPro = fKind.columns;
    // An empty rowsName leaves ZbName as the base class has it. In the table below only
    // "TFrmSonHuoMinXiDaYin" sets one.
    if (!fKind.rowsName.isEmpty())
        ZbName = fKind.rowsName;
}

namespace {

const QList<TFrmBaoBiaoDaYin::Kind>& ReportKinds()
{
    // A function-local static, so the table is built once, on the first call, and shared by every
    // later lookup.
    static const QList<TFrmBaoBiaoDaYin::Kind> kinds{
        {QStringLiteral("TFrmSonHuoDanJuDuiZangDaYin"),
         QStringLiteral("送货单对账打印"),
         DanJuZbzdSetPro,
         {}},
        {QStringLiteral("TFrmSonHuoMinXiDaYin"), QStringLiteral("送货明细打印"),
         DanJuMinXiZbzdSetPro, QStringLiteral("明细表")},
        {QStringLiteral("TFrmxiaoSouMinXitonJiDaYinAnRiQi"),
         QStringLiteral("销售明细情况报表打印"),
         XiaoSouMinXiAnRiQiZbzdSetPro,
         {}},
        {QStringLiteral("TFrmXiaoSouMinXiTonJiAnKehuDaYin"),
         QStringLiteral("销售明细情况客户报表"),
         XiaoSouMinXiAnKeHuZbzdSetPro,
         {}},
        {QStringLiteral("TFrmXiaoSouMinXiTonJiDaYinAnJinSouRen"),
         QStringLiteral("销售明细情况报表打印"),
         XiaoSouMinXiAnJinSouRenZbzdSetPro,
         {}},
        {QStringLiteral("TFrmXiaoSouMinXiTonJiDaYinAnSangPin"),
         QStringLiteral("销售明细情况报表打印"),
         XiaoSouMinXiAnSangPinZbzdSetPro,
         {}},
        {QStringLiteral("TFrmxiaoSouZenTitonJiDaYinAnRiQi"),
         QStringLiteral("销售整体情况报表打印"),
         XiaoSouZenTiAnRiQiZbzdSetPro,
         {}},
        {QStringLiteral("TFrmXiaoSouZenTitonJiDaYinAnKeHu"),
         QStringLiteral("销售整体情况报表打印"),
         XiaoSouZenTiAnKeHuZbzdSetPro,
         {}},
        {QStringLiteral("TFrmXiaoSouZenTiTonJiDanYinAnJinSouRen"),
         QStringLiteral("销售整体情况报表打印"),
         XiaoSouZenTiAnJinSouRenZbzdSetPro,
         {}},
    };
    return kinds;
}

}  // namespace

std::unique_ptr<TFrmDaYinBase> CreateDaYinForm(const QString& className, TDm1& dm, QWidget* owner)
{
    std::unique_ptr<TFrmDaYinBase> form;
    if (className == u"TFrmSonHuoDanDaYin") {
        form = std::make_unique<TFrmSonHuoDanDaYin>(dm, owner);
    } else {
        // The loop does not break, but the class names in the table are distinct, so at most one
        // row matches.
        for (const TFrmBaoBiaoDaYin::Kind& k : ReportKinds()) {
            if (k.className == className)
                form = std::make_unique<TFrmBaoBiaoDaYin>(k, dm, owner);
        }
    }
    // ChuShiZhi runs only when a form was made, so an unknown name returns an empty pointer.
    if (form)
        form->ChuShiZhi();
    return form;
}

}  // namespace zn::client
