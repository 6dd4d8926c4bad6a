/*
 * Builds the shared statistics window and drives its generate, print and export flow. The
 * constructor lays out a splitter: on the left the scrollable condition panel with a hide button,
 * on the right the toolbar, the title and a content area. The grid is created but is placed by the
 * subclass, through ShowGridAlone or Content. ChuShiZhi must run before the layout is used: it
 * calls the subclass's Configure, then registers the grid layout. SengChengBaoBiao checks the
 * permission and the conditions, then calls SetSqlTiaoJian, and RunQuery calls OpenDb and
 * SetJieGuoCap; if any step fails, the previous Cds1 stays.
 */
#include "client/statistics/frmtonjibase.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollArea>
#include <QSplitter>
#include <QTabWidget>
#include <QVBoxLayout>

#include "client/core/busypanel.h"
#include "client/core/clientcontext.h"
#include "client/core/gridactions.h"
#include "client/core/sujumukuai.h"
#include "client/documents/printflow.h"
#include "client/statistics/tonjitiaojian.h"
#include "platform/grid/datagrid.h"
#include "shared/tuser.h"
#include "shared/widgets/my_dlgbox.h"

namespace zn::client {

TFrmTonJiBase::TFrmTonJiBase(TDm1& dm, QWidget* parent) : TFrmBase(dm, parent)
{
    Panel = new TonJiTiaoJianPanel(dm, this);
    auto* scroll = new QScrollArea(this);
    scroll->setWidget(Panel);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    PgcTiaoJian = new QTabWidget(this);
    PgcTiaoJian->addTab(scroll, QStringLiteral("查询条件"));
    // The tab gets at least the panel's preferred width plus 30 pixels.
    PgcTiaoJian->setMinimumWidth(Panel->sizeHint().width() + 30);

    btnHideLeft = new QPushButton(QStringLiteral("<"), this);
    btnHideLeft->setObjectName(QStringLiteral("btnHideLeft"));
    btnHideLeft->setFixedWidth(16);
    // autoDefault is off so that pressing Enter in the window does not press this button.
    btnHideLeft->setAutoDefault(false);
    btnHideLeft->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);

    auto* right = new QWidget(this);
    auto* rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    fToolBar = new QHBoxLayout;
    btnDaYin = new QPushButton(QStringLiteral("打印报表"), right);
    btnExcel = new QPushButton(QStringLiteral("保存Excel"), right);
    fToolBar->addWidget(btnDaYin);
    fToolBar->addWidget(btnExcel);
    fToolBar->addStretch(1);
    rightLayout->addLayout(fToolBar);
    LblTitle = new QLabel(right);
    LblTitle->setAlignment(Qt::AlignCenter);
    QFont title = LblTitle->font();
    title.setPointSizeF(title.pointSizeF() * 1.5);
    title.setBold(true);
    LblTitle->setFont(title);
    rightLayout->addWidget(LblTitle);
    fContent = new QVBoxLayout;
    rightLayout->addLayout(fContent, 1);
    // Parented to the right side but not added to any layout here. It stays unplaced until the
    // subclass adds it.
    DbGrd1 = new zn::grid::DataGrid(right);
    DbGrd1->setFooterVisible(true);

    auto* left = new QWidget(this);
    auto* leftLayout = new QHBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    leftLayout->setSpacing(0);
    leftLayout->addWidget(PgcTiaoJian, 1);
    leftLayout->addWidget(btnHideLeft);
    fSplitter = new QSplitter(this);
    fSplitter->addWidget(left);
    fSplitter->addWidget(right);
    fSplitter->setStretchFactor(1, 1);
    // Neither side can be dragged to zero width. The conditions are hidden only through
    // ToggleLeft.
    fSplitter->setChildrenCollapsible(false);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(fSplitter);
    resize(1100, 720);

    connect(Panel, &TonJiTiaoJianPanel::generateRequested, this, &TFrmTonJiBase::SengChengBaoBiao);
    connect(btnHideLeft, &QPushButton::clicked, this, &TFrmTonJiBase::ToggleLeft);
    connect(btnDaYin, &QPushButton::clicked, this, &TFrmTonJiBase::DaYinBaoBiao);
    connect(btnExcel, &QPushButton::clicked, this, &TFrmTonJiBase::BaoCunExcel);
}

TFrmTonJiBase::~TFrmTonJiBase() = default;

void TFrmTonJiBase::ChuShiZhi()
{
    Configure();
    // Configure must come first, because AddGridLayout reads the ZbzdSetPro that Configure sets.
    fLayout = &AddGridLayout(Zbzd, *DbGrd1, ZbzdSetPro, QStringLiteral("_db1.db"));
}

void TFrmTonJiBase::ShowGridAlone()
{
    fContent->addWidget(DbGrd1);
}

void TFrmTonJiBase::OnShown()
{
    LblTitle->setText(windowTitle());
    // The panel is set up with the periods Configure chose before ShowKind picks the visible
    // groups.
    Panel->SetUp(Periods, InitialPeriod, DateSnap);
    ShowKind();
}

bool TFrmTonJiBase::FirstLoad()
{
    LoadGridLayouts();
    PgcTiaoJian->setFocus();
    // Nothing is read before "生成报表".
    return true;
}

void TFrmTonJiBase::ToggleLeft()
{
    // The current visibility decides: a visible page is hidden and the button then shows ">".
    const bool hide = PgcTiaoJian->isVisible();
    PgcTiaoJian->setVisible(!hide);
    btnHideLeft->setText(hide ? QStringLiteral(">") : QStringLiteral("<"));
}

bool TFrmTonJiBase::BeforetonJiCheck()
{
    const QString refusal = CheckTonJiConditions(Panel->Conditions());
    if (refusal.isEmpty())
        return true;
    ShowInfo(refusal);
    return false;
}

bool TFrmTonJiBase::SengChengBaoBiao()
{
    // The grid shows nothing while the result is replaced, and the old result again when a
    // step fails.
    DbGrd1->setDataSet(nullptr);
    // The guard reattaches Cds1 on every return path, including the refusals below.
    const auto reattach = qScopeGuard([this] { DbGrd1->setDataSet(&Cds1); });
    if (!CurrentUser().GetQuanXian(TonJiQx)) {
        // For the delivery-note lists this reads 当前用户没有“送货单据对账”的权限: the prefix and the suffix come
        // from the configuration.
        ShowInfo(QStringLiteral("当前用户没有“") + QuanXianQianZui + QuanXianHouZhui +
                 QStringLiteral("”的权限"));
        return false;
    }
    // Short-circuits, so a refused check or a failed condition step never reaches the query and
    // leaves Cds1 untouched.
    return BeforetonJiCheck() && SetSqlTiaoJian() && RunQuery();
}

bool TFrmTonJiBase::RunQuery()
{
    DbGrd1->setDataSet(nullptr);
    // OpenDb may replace Cds1 through QueryInto, so the grid stays detached while Cds1 changes.
    const auto reattach = qScopeGuard([this] { DbGrd1->setDataSet(&Cds1); });
    {
        // The busy scope closes before the grid is reattached and the footers are set.
        const BusyScope busy = Busy();
        if (!OpenDb())
            return false;
    }
    // Reattached explicitly so that SetJieGuoCap works on a grid bound to the new result. The
    // guard attaches it once more on return.
    DbGrd1->setDataSet(&Cds1);
    SetJieGuoCap();
    return true;
}

bool TFrmTonJiBase::QueryInto(const QString& sql)
{
    const BusyScope busy = Busy();
    QList<zn::data::MemDataSet> out;
    // Queries with TonJiQx as the permission. An empty list of results counts as a failure and
    // leaves Cds1 as it was.
    if (!Dm().dmQuery({sql}, out, busy.TiShi(), TonJiQx) || out.isEmpty())
        return false;
    // Only the first returned data set is used.
    Cds1 = std::move(out.front());
    Zbzd.FormatCds(Cds1);
    return true;
}

bool TFrmTonJiBase::DaYinBaoBiao()
{
    // An empty result has nothing to print.
    if (Cds1.rowCount() == 0) {
        ShowInfo(QStringLiteral("当前没有可供操作的记录！"));
        return false;
    }
    const TemplateChoice choice = ChooseTemplate(Dm(), this, DanJuMuBanName);
    if (!choice.Chosen())
        return false;
    // The print window receives both the result and the conditions it was made with.
    return PrintBaoBiao(Dm(), this, DanJuDaYinClass, choice, Cds1, CdsTonJiTiaoJian);
}

bool TFrmTonJiBase::BaoCunExcel()
{
    return SaveGridExcel(*this, *DbGrd1);
}

}  // namespace zn::client
