/*
 * Implements the reconciliation lists on top of TFrmTonJiBase: the base drives "生成报表", and this
 * class supplies the where text, the query, the footers and the sort handling. SetSqlTiaoJian
 * stores the where text in fSqlTiaoJian. OpenDb joins that text with Zbzd's columns, StName and
 * the sort into one statement, and SetJieGuoCap totals SumFields. A sort change from a title click
 * or the sort dialog reruns the stored query, but only once a report has been generated. The two
 * subclasses differ only in what their Configure sets: notes from shdzbst, or lines from shdMxSt.
 */
#include "client/statistics/frmdanjutonjibase.h"

#include <QHBoxLayout>
#include <QPushButton>

#include "client/core/gridactions.h"
#include "client/core/gridlayout.h"
#include "client/core/lbzdsetpro.h"
#include "client/core/listquery.h"
#include "client/documents/frmdanjuxinxibase.h"
#include "platform/grid/datagrid.h"
#include "shared/contract.h"
#include "shared/widgets/my_dlgbox.h"

namespace zn::client {

TFrmDanJuTonJiBase::TFrmDanJuTonJiBase(TDm1& dm, QWidget* parent) : TFrmTonJiBase(dm, parent)
{
    // Set here rather than in Configure, so both lists name the action 对账 in the base's permission
    // refusal.
    QuanXianHouZhui = QStringLiteral("对账");
    btnChaKan = new QPushButton(QStringLiteral("查看单据"), this);
    btnLieXianShi = new QPushButton(QStringLiteral("置列显示"), this);
    btnPaiXu = new QPushButton(QStringLiteral("多列排序"), this);
    btnPaiXu->setToolTip(QStringLiteral("排序方式设置"));
    // Inserted at 0 and 1, ahead of the base's print and Excel buttons. The sort button is added
    // after the base's stretch, so it sits at the right end.
    ToolBar()->insertWidget(0, btnChaKan);
    ToolBar()->insertWidget(1, btnLieXianShi);
    ToolBar()->addWidget(btnPaiXu);
    ShowGridAlone();
    connect(btnChaKan, &QPushButton::clicked, this, &TFrmDanJuTonJiBase::ChaKanDanJu);
    connect(btnLieXianShi, &QPushButton::clicked, this, &TFrmDanJuTonJiBase::ZhiLieXianShi);
    connect(btnPaiXu, &QPushButton::clicked, this, &TFrmDanJuTonJiBase::PaiXuSeZhi);
    connect(DbGrd1, &zn::grid::DataGrid::titleClicked, this, &TFrmDanJuTonJiBase::TitleClicked);
    // A double-click opens the current row's note, just as the view button does. The clicked row
    // argument is ignored in favour of currentRow.
    connect(DbGrd1, &zn::grid::DataGrid::rowDoubleClicked, this, [this](int) { ChaKanDanJu(); });
}

void TFrmDanJuTonJiBase::ShowKind()
{
    // The third condition group is shown only for the line view.
    Panel->SetGroupsVisible(true, true, View == TonJiView::Lines);
    btnPaiXu->setText(SortTypeCaption(Zbzd.SortType));
}

bool TFrmDanJuTonJiBase::SetSqlTiaoJian()
{
    const TonJiConditions c = Panel->Conditions();
    // Computed once here from the panel's conditions and the view. Requery reuses it, so a sort
    // change does not reread the panel.
    fSqlTiaoJian = TonJiSqlTiaoJian(c, View);
    CdsTonJiTiaoJian = TonJiTiaoJianCds(c);
    return true;
}

QString TFrmDanJuTonJiBase::DbGrd1Sql() const
{
    // Traced: Zbzd's column list + " from " + StName + " " + the stored where text + " order by "
    // + the sort part taken from Zbzd.
    return Zbzd.GetSql() + QStringLiteral(" from ") + StName + u' ' + fSqlTiaoJian +
           QStringLiteral(" order by ") + SortPart(Zbzd);
}

bool TFrmDanJuTonJiBase::OpenDb()
{
    if (!QueryInto(DbGrd1Sql()))
        return false;
    // The sort arrows follow Zbzd after every successful load.
    SetDbGrd1Caption();
    return true;
}

void TFrmDanJuTonJiBase::SetJieGuoCap()
{
    SetSumFooters(*DbGrd1, SumFields);
}

void TFrmDanJuTonJiBase::SetDbGrd1Caption()
{
    SetSortArrows(*DbGrd1, Zbzd);
}

void TFrmDanJuTonJiBase::Requery()
{
    SetDbGrd1Caption();
    // fSqlTiaoJian stays empty until the first "生成报表" reaches SetSqlTiaoJian, so a sort change
    // before then only updates the arrows.
    if (!fSqlTiaoJian.isEmpty())
        RunQuery();
}

void TFrmDanJuTonJiBase::TitleClicked(const QString& field)
{
    // ApplyTitleClick changes Zbzd. A non-empty message is shown whether or not a reload follows.
    const TitleClickOutcome outcome = ApplyTitleClick(Zbzd, field);
    if (!outcome.message.isEmpty())
        ShowInfo(outcome.message);
    if (outcome.reload)
        Requery();
}

void TFrmDanJuTonJiBase::PaiXuSeZhi()
{
    const bool saved = EditSortSettings(*this, Zbzd);
    // The caption is refreshed whether or not the dialog was saved.
    btnPaiXu->setText(SortTypeCaption(Zbzd.SortType));
    if (saved)
        Requery();
}

void TFrmDanJuTonJiBase::ZhiLieXianShi()
{
    // Layout() is null until ChuShiZhi has registered the grid layout, so the button does nothing
    // before then.
    if (Layout() != nullptr && Layout()->EditColumns(this)) {
        SetDbGrd1Caption();
        SetJieGuoCap();
    }
}

void TFrmDanJuTonJiBase::ChaKanDanJu()
{
    const int row = DbGrd1->currentRow();
    const int lsh = Cds1.fieldIndex(QStringLiteral("lsh"));
    // Refused with a message when there is no result, no current row, or no lsh column in the
    // result.
    if (Cds1.rowCount() == 0 || row < 0 || lsh < 0) {
        ShowInfo(QStringLiteral("当前没有可供操作的记录！"));
        return;
    }
    // Opens the note read-only (ModeView), keyed by the row's lsh value as text.
    OpenDanJuXinXi(*this, DanJuXinXiClass, DanJuXinXiSname, TFrmDanJuXinXiBase::ModeView,
                   Cds1.value(row, lsh).toString());
}

// ---------------------------------------------------------------- the two lists

TFrmSonHuoDanJuTonJi::TFrmSonHuoDanJuTonJi(TDm1& dm, QWidget* parent)
    : TFrmDanJuTonJiBase(dm, parent)
{
    setWindowTitle(QStringLiteral("送货单据对账"));
}

// Called by the base's ChuShiZhi before the grid layout is registered from ZbzdSetPro, so
// everything the layout needs must be set here.
void TFrmSonHuoDanJuTonJi::Configure()
{
    sName = QStringLiteral("ShdjTjSname");
    StName = QStringLiteral("shdzbst");
    ZbzdSetPro = DanJuZbzdSetPro;
    TonJiQx = QxDuiZang;
    QuanXianQianZui = QStringLiteral("送货单据");
    DanJuMuBanName = QStringLiteral("ShdjTjMb");
    DanJuDaYinClass = QStringLiteral("TFrmSonHuoDanJuDuiZangDaYin");
    DanJuXinXiClass = QStringLiteral("TFrmSonHuoDanXinXi");
    DanJuXinXiSname = QStringLiteral("ShdXxSname");
    View = TonJiView::Documents;
    // The fields whose sums SetJieGuoCap writes into the footer.
    SumFields = {QStringLiteral("djje"),  QStringLiteral("yhje"), QStringLiteral("yinsje"),
                 QStringLiteral("yisje"), QStringLiteral("ysfy"), QStringLiteral("ysye")};
}

TFrmSonHuoMinXiTonJi::TFrmSonHuoMinXiTonJi(TDm1& dm, QWidget* parent)
    : TFrmDanJuTonJiBase(dm, parent)
{
    setWindowTitle(QStringLiteral("送货明细对账"));
}

void TFrmSonHuoMinXiTonJi::Configure()
{
    sName = QStringLiteral("ShMxTjSname");
    StName = QStringLiteral("shdMxSt");
    ZbzdSetPro = DanJuMinXiZbzdSetPro;
    TonJiQx = QxDuiZang;
    QuanXianQianZui = QStringLiteral("送货单据");
    DanJuMuBanName = QStringLiteral("ShMxTjMb");
    DanJuDaYinClass = QStringLiteral("TFrmSonHuoMinXiDaYin");
    DanJuXinXiClass = QStringLiteral("TFrmSonHuoDanXinXi");
    DanJuXinXiSname = QStringLiteral("ShdXxSname");
    View = TonJiView::Lines;
    SumFields = {QStringLiteral("sl"), QStringLiteral("je")};
}

}  // namespace zn::client
