/*
 * Provides the shared document-list window. A toolbar holds the document commands. A left panel
 * holds three state boxes, two view filters and a date tree. A master grid sits above a
 * collapsible detail grid in the vertical splitter splCb. Changes in the left panel call
 * FilterChanged. FilterCondition reads the widgets into a DocumentConditions, builds the where
 * text with SqlTiaoJian and keeps it in fSqlTiaoJian. Page loads and row changes call LoadLines,
 * which fetches the current lsh's lines from CSt. The detail layout, its stored height and its
 * loading act only when CSt is non-empty. The date tree spans the ywrq range of ZSt and grows as
 * merged rows bring new years.
 */
#include "client/documents/frmdanjuguanlibase.h"

#include <QAction>
#include <QCheckBox>
#include <QDate>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSplitter>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "client/basicdata/frmcakanxuanzebase.h"
#include "client/core/gridlayout.h"
#include "client/core/pagedlist.h"
#include "client/core/searchbar.h"
#include "client/core/sujumukuai.h"
#include "client/documents/documentconditions.h"
#include "platform/grid/datagrid.h"
#include "shared/contract.h"
#include "shared/sqltext.h"
#include "shared/widgets/my_dlgbox.h"

namespace zn::client {

namespace {

// Caption of the tree's single top node; selecting that node means no date filter.
const QString kRootNode = QStringLiteral("(所有日期)");
const QString kKeyCbHeight = QStringLiteral("DbGrdCbHeight");
constexpr int kLeftMinWidth = 186;
// Year and month of a date node; 0 for the root, the search node and a year's own month 0.
constexpr int kYearRole = Qt::UserRole + 1;
constexpr int kMonthRole = Qt::UserRole + 2;

// Builds a year node with twelve month children. Both levels carry the year, but only months carry
// kMonthRole, so a year node reads month 0 and filters the whole year.
QTreeWidgetItem* YearNode(int year)
{
    auto* node = new QTreeWidgetItem({QString::number(year) + QStringLiteral("年")});
    node->setData(0, kYearRole, year);
    for (int month = 1; month <= 12; ++month) {
        auto* m = new QTreeWidgetItem(node, {QString::number(month) + QStringLiteral("月")});
        m->setData(0, kYearRole, year);
        m->setData(0, kMonthRole, month);
    }
    return node;
}

}  // namespace

// The widgets are built here, so they exist once this base constructor returns.
TFrmDanJuGuanLiBase::TFrmDanJuGuanLiBase(TDm1& dm, QWidget* parent) : TFrmListBase(dm, parent)
{
    BuildUi();
}

TFrmDanJuGuanLiBase::~TFrmDanJuGuanLiBase() = default;

// ---------------------------------------------------------------- building

void TFrmDanJuGuanLiBase::BuildUi()
{
    // Wraps AddToolButton so that each button calls a member slot through a pointer-to-member.
    const auto button = [this](const char* caption, const char* name,
                               void (TFrmDanJuGuanLiBase::*slot)()) {
        QPushButton* b = AddToolButton(caption, name, [this, slot] { (this->*slot)(); });
        // As wide as the caption: ten buttons at the style's minimum leave the search no room.
        b->setMaximumWidth(b->fontMetrics().horizontalAdvance(b->text()) + 24);
        return b;
    };
    const auto gap = [this] { Toolbar()->addSpacing(10); };
    btnChaKan = button("查看", "btnChaKan", &TFrmDanJuGuanLiBase::ChaKan);
    btnTianJia = button("添加", "btnTianJia", &TFrmDanJuGuanLiBase::TianJia);
    btnXiuGai = button("修改", "btnXiuGai", &TFrmDanJuGuanLiBase::XiuGai);
    gap();
    btnZuoFei = button("作废", "btnZuoFei", &TFrmDanJuGuanLiBase::ZuoFei);
    btnHuiFu = button("恢复", "btnHuiFu", &TFrmDanJuGuanLiBase::HuiFu);
    btnShanChu = button("删除", "btnShanChu", &TFrmDanJuGuanLiBase::ShanChu);
    gap();
    btnSenHe = button("审核", "btnSenHe", &TFrmDanJuGuanLiBase::SenHe);
    btnFanSen = button("反审", "btnFanSen", &TFrmDanJuGuanLiBase::FanSen);
    gap();
    btnPiLiangJieZang =
        button("批量结账", "btnPiLiangJieZang", &TFrmDanJuGuanLiBase::PiLiangJieZang);
    gap();
    btnDaYin = button("打印", "btnDaYin", &TFrmDanJuGuanLiBase::DaYin);
    // This button gets its menu in BuildMenus, which needs btnSheZhi to exist already.
    btnSheZhi = AddMenuButton("设置", "btnSheZhi");
    AddSearchBar(LogicalSearch::Number);

    BuildLeftPanel();
    BuildList(kLeftMinWidth, QWIDGETSIZE_MAX, kLeftMinWidth);
    splLeft->setCollapsible(0, false);
    tvRiQi = FilterTree();
    tvRiQi->setObjectName(QStringLiteral("tvRiQi"));
    DbGrdEhZb = ListGrid();
    DbGrdEhZb->setObjectName(QStringLiteral("DbGrdEhZb"));
    // The lsh column is the list's key, which CurrentLsh reads back through CurrentKey.
    List().KeyField = QStringLiteral("lsh");

    // The master grid and a lower box holding the hide button and the detail grid go into splCb,
    // which then becomes the list area. Stretch 1 on the master grid gives it the extra height.
    auto* right = DbGrdEhZb->parentWidget();
    DbGrdEhCb = new zn::grid::DataGrid(right);
    DbGrdEhCb->setObjectName(QStringLiteral("DbGrdEhCb"));
    DbGrdEhCb->setFooterVisible(true);
    // The ∨ caption marks the detail as shown; ToggleDetail flips it to ∧.
    btnHideCb = new QPushButton(QStringLiteral("∨"), right);
    btnHideCb->setObjectName(QStringLiteral("btnHideCb"));
    btnHideCb->setFixedHeight(14);
    btnHideCb->setAutoDefault(false);
    auto* lower = new QWidget(right);
    auto* lowerLayout = new QVBoxLayout(lower);
    lowerLayout->setContentsMargins(0, 0, 0, 0);
    lowerLayout->setSpacing(0);
    lowerLayout->addWidget(btnHideCb);
    lowerLayout->addWidget(DbGrdEhCb, 1);
    splCb = new QSplitter(Qt::Vertical, right);
    splCb->setObjectName(QStringLiteral("splCb"));
    splCb->addWidget(DbGrdEhZb);
    splCb->addWidget(lower);
    splCb->setStretchFactor(0, 1);
    SetListArea(splCb);

    BuildMenus();

    connect(btnHideCb, &QPushButton::clicked, this, &TFrmDanJuGuanLiBase::ToggleDetail);
    connect(DbGrdEhZb, &zn::grid::DataGrid::rowDoubleClicked, this, &TFrmDanJuGuanLiBase::ChaKan);
    connect(DbGrdEhZb, &zn::grid::DataGrid::contextMenuRequested, this,
            &TFrmDanJuGuanLiBase::GridMenu);
    // Every page load refreshes the detail lines for the new current row.
    connect(&List(), &PagedList::PageLoaded, this, &TFrmDanJuGuanLiBase::LoadLines);
}

void TFrmDanJuGuanLiBase::BuildLeftPanel()
{
    QVBoxLayout* layout = LeftPanel();

    // Each state row: its box, and two radio buttons that exclude only each other.
    const auto stateRow = [this, layout](const char* title, const char* first, const char* second,
                                         QCheckBox*& chk, QRadioButton*& a, QRadioButton*& b,
                                         bool firstSelected) {
        // The radios start disabled and follow the box's checked state. Toggling the box, or
        // selecting either radio, calls FilterChanged. The radio losing its check does not, so
        // switching between the two radios refreshes once.
        chk = new QCheckBox(QString::fromUtf8(title), pnlLeft);
        auto* radios = new QWidget(pnlLeft);
        auto* row = new QHBoxLayout(radios);
        row->setContentsMargins(18, 0, 0, 0);
        a = new QRadioButton(QString::fromUtf8(first), radios);
        b = new QRadioButton(QString::fromUtf8(second), radios);
        (firstSelected ? a : b)->setChecked(true);
        row->addWidget(a);
        row->addWidget(b);
        row->addStretch();
        layout->addWidget(chk);
        layout->addWidget(radios);
        a->setEnabled(false);
        b->setEnabled(false);
        connect(chk, &QCheckBox::toggled, this, [this, a, b](bool on) {
            a->setEnabled(on);
            b->setEnabled(on);
            FilterChanged();
        });
        connect(a, &QRadioButton::toggled, this, [this](bool on) {
            if (on)
                FilterChanged();
        });
        connect(b, &QRadioButton::toggled, this, [this](bool on) {
            if (on)
                FilterChanged();
        });
    };
    stateRow("审核状态", "已审核", "未审核", ChkSenHe, RBtnYiSenHe, RBtnWeiSenHe, true);
    stateRow("账款状态", "已结清", "未结清", ChkJieQing, RBtnYiJieQing, RBtnWeiJieQing, true);
    // Unlike the first two rows, this one starts with its second radio selected.
    stateRow("单据状态", "已作废", "未作废", ChkZuoFei, RBtnYiZuoFei, RBtnWeiZuoFei, false);
    ChkSenHe->setObjectName(QStringLiteral("ChkSenHe"));
    ChkJieQing->setObjectName(QStringLiteral("ChkJieQing"));
    ChkZuoFei->setObjectName(QStringLiteral("ChkZuoFei"));
    {
        // The void box starts checked with its radios enabled, and the blocker keeps this from
        // calling FilterChanged during construction. With the second radio selected, the first
        // condition has voided false, which gives the clause (yx = 1).
        const QSignalBlocker blocker(ChkZuoFei);
        ChkZuoFei->setChecked(true);
        RBtnYiZuoFei->setEnabled(true);
        RBtnWeiZuoFei->setEnabled(true);
    }

    BuildViewFilter(KeHu, QStringLiteral("按客户查看"), QStringLiteral("名称"));
    BuildViewFilter(JinSouRen, QStringLiteral("按经手人查看"), QStringLiteral("姓名"));

    layout->addWidget(new QLabel(QStringLiteral("按业务日期查看"), pnlLeft));
}

void TFrmDanJuGuanLiBase::BuildViewFilter(ViewFilter& f, const QString& title,
                                          const QString& nameCaption)
{
    auto* layout = static_cast<QVBoxLayout*>(pnlLeft->layout());
    f.Chk = new QCheckBox(title, pnlLeft);
    auto* box = new QWidget(pnlLeft);
    auto* grid = new QGridLayout(box);
    grid->setContentsMargins(18, 0, 0, 0);
    grid->setVerticalSpacing(2);
    f.RBtnMinCen = new QRadioButton(nameCaption, box);
    f.RBtnFenLei = new QRadioButton(QStringLiteral("分类"), box);
    // The name option starts selected. Only ChooseView changes these displays, copying the
    // dialog's choice into them.
    f.RBtnMinCen->setChecked(true);
    f.EdtMinCen = new QLineEdit(box);
    f.EdtLbPath = new QLineEdit(box);
    f.ChkHzfl = new QCheckBox(QStringLiteral("含子分类"), box);
    f.btnGenGai = new QPushButton(QStringLiteral("更改"), box);
    f.btnGenGai->setAutoDefault(false);
    for (QLineEdit* e : {f.EdtMinCen, f.EdtLbPath})
        e->setReadOnly(true);
    // Displays of what the view-mode dialog chose: only "更改" changes them.
    for (QWidget* w : std::initializer_list<QWidget*>{f.RBtnMinCen, f.RBtnFenLei, f.ChkHzfl}) {
        w->setAttribute(Qt::WA_TransparentForMouseEvents);
        w->setFocusPolicy(Qt::NoFocus);
    }
    grid->addWidget(f.RBtnMinCen, 0, 0);
    grid->addWidget(f.EdtMinCen, 0, 1);
    grid->addWidget(f.RBtnFenLei, 1, 0);
    grid->addWidget(f.EdtLbPath, 1, 1);
    grid->addWidget(f.ChkHzfl, 2, 0);
    grid->addWidget(f.btnGenGai, 2, 1, Qt::AlignRight);
    layout->addWidget(f.Chk);
    layout->addWidget(box);
    // A new box is unchecked, so all of the filter's parts start disabled.
    UpdateViewFilterEnabled(f);
    const bool byCustomer = &f == &KeHu;
    // clicked fires only for user clicks, not for setChecked, so ViewFilterToggled unchecking the
    // box does not re-enter this handler.
    connect(f.Chk, &QCheckBox::clicked, this,
            [this, &f, byCustomer] { ViewFilterToggled(f, byCustomer); });
    // The list refreshes only when the dialog returns a selection.
    connect(f.btnGenGai, &QPushButton::clicked, this, [this, &f, byCustomer] {
        if (ChooseView(f, byCustomer))
            FilterChanged();
    });
}

// Every part, the change button included, is enabled only while the box is checked.
void TFrmDanJuGuanLiBase::UpdateViewFilterEnabled(ViewFilter& f)
{
    const bool on = f.Chk->isChecked();
    for (QWidget* w : std::initializer_list<QWidget*>{f.RBtnMinCen, f.RBtnFenLei, f.EdtMinCen,
                                                      f.EdtLbPath, f.ChkHzfl, f.btnGenGai})
        w->setEnabled(on);
}

void TFrmDanJuGuanLiBase::BuildMenus()
{
    auto* pmSheZhi = new QMenu(this);
    actZbLie = pmSheZhi->addAction(QStringLiteral("主表列显示设置"));
    actCbLie = pmSheZhi->addAction(QStringLiteral("明细列显示设置"));
    btnSheZhi->setMenu(pmSheZhi);
    // Sort arrows are redrawn only when the column editor reports a change.
    connect(actZbLie, &QAction::triggered, this, [this] {
        if (ListLayout() != nullptr && ListLayout()->EditColumns(this))
            List().ShowSortArrows();
    });
    // fCbLayout exists only after ReadOwnSettings has run with a non-empty CSt.
    connect(actCbLie, &QAction::triggered, this, [this] {
        if (fCbLayout != nullptr)
            fCbLayout->EditColumns(this);
    });
}

// Builds a new menu on each right click. It lives on the stack, so exec blocks and the menu is
// deleted when it returns. The row argument is unused.
void TFrmDanJuGuanLiBase::GridMenu(int /*row*/, const QPoint& globalPos)
{
    QMenu menu(this);
    const auto add = [this, &menu](const char* caption, void (TFrmDanJuGuanLiBase::*slot)()) {
        connect(menu.addAction(QString::fromUtf8(caption)), &QAction::triggered, this, slot);
    };
    add("查看单据", &TFrmDanJuGuanLiBase::ChaKan);
    add("打印单据", &TFrmDanJuGuanLiBase::DaYin);
    menu.addSeparator();
    add("添加单据", &TFrmDanJuGuanLiBase::TianJia);
    add("修改单据", &TFrmDanJuGuanLiBase::XiuGai);
    menu.addSeparator();
    add("作废单据", &TFrmDanJuGuanLiBase::ZuoFei);
    add("恢复单据", &TFrmDanJuGuanLiBase::HuiFu);
    menu.addSeparator();
    add("删除单据", &TFrmDanJuGuanLiBase::ShanChu);
    menu.addSeparator();
    add("审核单据", &TFrmDanJuGuanLiBase::SenHe);
    add("反审单据", &TFrmDanJuGuanLiBase::FanSen);
    menu.addSeparator();
    add("修改已收金额", &TFrmDanJuGuanLiBase::XiuGaiYiSouJinE);
    add("修改优惠金额", &TFrmDanJuGuanLiBase::XiuGaiYouHuiJinE);
    menu.addSeparator();
    add("批量结账", &TFrmDanJuGuanLiBase::PiLiangJieZang);
    menu.exec(globalPos);
}

// ---------------------------------------------------------------- opening

void TFrmDanJuGuanLiBase::ReadOwnSettings()
{
    // The detail layout is created once, and only when there is a detail table; its settings are
    // kept under the _db2.db name.
    if (fCbLayout == nullptr && !CSt.isEmpty())
        fCbLayout = &AddGridLayout(Cbzd, *DbGrdEhCb, CbzdSetPro, QStringLiteral("_db2.db"));
    // Without a detail table, the lower part of the splitter is hidden and no height is read.
    if (CSt.isEmpty()) {
        splCb->widget(1)->hide();
        return;
    }
    // A stored detail height is kept only within 50 to height − 100; otherwise half the splitter
    // is used. For example, with height 600 a stored 520 exceeds 500, so the detail and master
    // each get 300. qMax keeps the master at least 1.
    const int height = splCb->height();
    int cb = ReadSetting(kKeyCbHeight, height / 2);
    if (cb < 50 || cb > height - 100)
        cb = height / 2;
    splCb->setSizes({qMax(1, height - cb), cb});
}

void TFrmDanJuGuanLiBase::WriteOwnSettings()
{
    if (!CSt.isEmpty() && splCb->widget(1)->isVisible())
        WriteSetting(kKeyCbHeight, splCb->sizes().value(1));
}

// ---------------------------------------------------------------- the date tree

bool TFrmDanJuGuanLiBase::FillLeft()
{
    // Asks for the newest and oldest ywrq in ZSt. A failed query leaves the tree untouched and
    // returns false.
    QList<zn::data::MemDataSet> out;
    {
        const BusyScope busy = Busy();
        if (!Dm().dmQuery(
                {QStringLiteral("select max(ywrq) as maxVar, min(ywrq) as MinVar from ") + ZSt},
                out, busy.TiShi(), QxNone))
            return false;
    }
    // The newest year is never earlier than the current year. A missing or pre-1900 oldest date
    // collapses the range to the newest year. For example, an empty table gives both years 0, so
    // newest becomes the current year and oldest follows it: one year node.
    const int thisYear = QDate::currentDate().year();
    int newest = thisYear;
    int oldest = thisYear;
    const zn::data::MemDataSet& range = out.first();
    if (range.rowCount() > 0 && range.fieldCount() >= 2) {
        const QDate max = range.value(0, 0).toDate();
        const QDate min = range.value(0, 1).toDate();
        newest = max.isValid() ? max.year() : 0;
        oldest = min.isValid() ? min.year() : 0;
    }
    if (newest < thisYear)
        newest = thisYear;
    if (oldest < 1900)
        oldest = newest;
    tvRiQi->clear();
    // Years go newest first under the root. The root starts current, so the first load has no date
    // filter.
    auto* root = new QTreeWidgetItem(tvRiQi, {kRootNode});
    for (int year = newest; year >= oldest; --year)
        root->addChild(YearNode(year));
    root->setExpanded(true);
    tvRiQi->setCurrentItem(root);
    return true;
}

// Extends the tree to cover year, relying on FillLeft's order: the first child is the newest year
// and the last is the oldest. With years N down to N−2, year N−4 appends N−3 and N−4 at the
// bottom, and year N+1 inserts one node on top. Year 0 is ignored.
void TFrmDanJuGuanLiBase::AddYearNodes(int year)
{
    QTreeWidgetItem* root = tvRiQi->topLevelItemCount() > 0 ? tvRiQi->topLevelItem(0) : nullptr;
    if (year <= 0 || root == nullptr || root->childCount() == 0)
        return;
    const int newest = root->child(0)->data(0, kYearRole).toInt();
    const int oldest = root->child(root->childCount() - 1)->data(0, kYearRole).toInt();
    for (int y = oldest - 1; y >= year; --y)
        root->addChild(YearNode(y));
    // Newer years go first, the newest on top.
    for (int y = newest + 1; y <= year; ++y)
        root->insertChild(0, YearNode(y));
}

// ---------------------------------------------------------------- conditions

bool TFrmDanJuGuanLiBase::SetSqlTiaoJian()
{
    // Always reports success.
    SetFilter();
    return true;
}

QString TFrmDanJuGuanLiBase::FilterCondition()
{
    // A clear box gives no condition. A checked box gives whether its first radio is selected,
    // matching the true meanings in DocumentConditions.
    const auto state = [](const QCheckBox* box, const QRadioButton* first) {
        return box->isChecked() ? std::optional<bool>(first->isChecked()) : std::nullopt;
    };
    // Name, code and set are all copied; SqlTiaoJian uses only the one that matches by.
    const auto view = [](const ViewFilter& f) {
        DocumentViewFilter out;
        if (!f.Chk->isChecked())
            return out;
        out.by = f.RBtnMinCen->isChecked() ? DocumentViewFilter::By::Name
                 : f.ChkHzfl->isChecked()  ? DocumentViewFilter::By::CategoryTree
                                           : DocumentViewFilter::By::Category;
        out.name = f.EdtMinCen->text();
        out.code = f.Lbbh;
        out.set = f.FlQuan;
        return out;
    };
    DocumentConditions c;
    c.audited = state(ChkSenHe, RBtnYiSenHe);
    c.settled = state(ChkJieQing, RBtnYiJieQing);
    c.voided = state(ChkZuoFei, RBtnYiZuoFei);
    c.customer = view(KeHu);
    c.handler = view(JinSouRen);

    // No current node, or the root, leaves year 0 (all dates). A year node leaves month 0 because
    // only month nodes carry kMonthRole.
    QTreeWidgetItem* node = tvRiQi->currentItem();
    if (node != nullptr && node != RootNode()) {
        c.year = node->data(0, kYearRole).toInt();
        c.month = node->data(0, kMonthRole).toInt();
    }
    fSqlTiaoJian = SqlTiaoJian(c);
    return fSqlTiaoJian;
}

void TFrmDanJuGuanLiBase::ViewFilterToggled(ViewFilter& f, bool byCustomer)
{
    // Checking the box opens the chooser at once. Cancelling it unchecks the box again without a
    // refresh, since the filter never became active. Unchecking refreshes without asking.
    if (f.Chk->isChecked() && !ChooseView(f, byCustomer)) {
        f.Chk->setChecked(false);
        UpdateViewFilterEnabled(f);
        return;
    }
    UpdateViewFilterEnabled(f);
    FilterChanged();
}

bool TFrmDanJuGuanLiBase::ChooseView(ViewFilter& f, bool byCustomer)
{
    // The dialog is seeded with the current choice, including the hidden Lbbh code and FlQuan set.
    // The choice is copied back only when HadSelect is true, so cancelling leaves every display
    // and field as it was.
    TFrmCaKanXuanZeBase dialog(Dm(), this);
    dialog.GuaLiClass = byCustomer ? QStringLiteral("TFrmWangLaiDanWeiGuanLi")
                                   : QStringLiteral("TFrmYuanGonZiLiaoGuanLi");
    dialog.ZlFdName = byCustomer ? QStringLiteral("dwmc") : QStringLiteral("ygxm");
    dialog.FlTb = byCustomer ? QStringLiteral("wldwfl") : QStringLiteral("ygfl");
    (f.RBtnMinCen->isChecked() ? dialog.RBtnMinCen : dialog.RBtnFenLei)->setChecked(true);
    dialog.EdtMinCen->setText(f.EdtMinCen->text());
    dialog.EdtLbbh->setText(f.Lbbh);
    dialog.EdtLbPath->setText(f.EdtLbPath->text());
    dialog.EdtFlQuan->setText(f.FlQuan);
    dialog.ChkHzfl->setChecked(f.ChkHzfl->isChecked());
    dialog.exec();
    if (!dialog.HadSelect)
        return false;
    (dialog.RBtnMinCen->isChecked() ? f.RBtnMinCen : f.RBtnFenLei)->setChecked(true);
    f.EdtMinCen->setText(dialog.EdtMinCen->text());
    f.Lbbh = dialog.EdtLbbh->text();
    f.EdtLbPath->setText(dialog.EdtLbPath->text());
    f.FlQuan = dialog.EdtFlQuan->text();
    f.ChkHzfl->setChecked(dialog.ChkHzfl->isChecked());
    return true;
}

// Opens the chooser for one filter directly; unlike the change button, it does not refresh the
// list.
bool TFrmDanJuGuanLiBase::KeHuXuanZe()
{
    return ChooseView(KeHu, true);
}

bool TFrmDanJuGuanLiBase::JinSouRenXuanZe()
{
    return ChooseView(JinSouRen, false);
}

// ---------------------------------------------------------------- loading

void TFrmDanJuGuanLiBase::CurrentRowChanged()
{
    LoadLines();
}

void TFrmDanJuGuanLiBase::LoadLines()
{
    // Nothing loads without a detail table or while the detail grid is hidden; ToggleDetail calls
    // this again when the grid is shown.
    if (CSt.isEmpty() || !DbGrdEhCb->isVisibleTo(this))
        return;
    const QString lsh = CurrentLsh();
    // With no current row, the grid is detached before its data set is cleared, so it never shows
    // rows from a dropped set.
    if (lsh.isEmpty()) {
        DbGrdEhCb->setDataSet(nullptr);
        ClientDataSetCb = zn::data::MemDataSet();
        return;
    }
    QList<zn::data::MemDataSet> out;
    bool ok = false;
    {
        const BusyScope busy = Busy();
        ok = Dm().dmQuery({Cbzd.GetSql() + QStringLiteral(" from ") + CSt +
                           QStringLiteral(" where lsh = ") + zn::sql::Quoted(lsh)},
                          out, busy.TiShi(), QxNone);
    }
    if (!ok) {
        ShowInfo(QStringLiteral("取得单据详情时出错！"));
        return;
    }
    // The grid is detached before ClientDataSetCb is replaced, since the grid holds that member's
    // address. FormatCds runs before reattaching, and the totals row is set last.
    DbGrdEhCb->setDataSet(nullptr);
    ClientDataSetCb = std::move(out.first());
    Cbzd.FormatCds(ClientDataSetCb);
    DbGrdEhCb->setDataSet(&ClientDataSetCb);
    SetHeJiRow();
}

QString TFrmDanJuGuanLiBase::CurrentLsh() const
{
    return List().CurrentKey();
}

QVariant TFrmDanJuGuanLiBase::CurrentField(const QString& name) const
{
    // Reads the master data set at the grid's current row. An unknown field, or no current row,
    // gives a null QVariant.
    const int row = DbGrdEhZb->currentRow();
    const int col = ClientDataSetZb().fieldIndex(name);
    return row < 0 || col < 0 ? QVariant() : ClientDataSetZb().value(row, col);
}

// Selects the master columns of a single document by its lsh, quoted with zn::sql::Quoted.
QStringList TFrmDanJuGuanLiBase::OpenSqlFor(const QString& lsh) const
{
    return {Zbzd.GetSql() + QStringLiteral(" from ") + ZSt + QStringLiteral(" where lsh = ") +
            zn::sql::Quoted(lsh)};
}

// ---------------------------------------------------------------- panels

void TFrmDanJuGuanLiBase::ToggleDetail()
{
    // Only the grid is hidden; the button stays visible so it can show the grid again.
    const bool show = !DbGrdEhCb->isVisible();
    DbGrdEhCb->setVisible(show);
    btnHideCb->setText(show ? QStringLiteral("∨") : QStringLiteral("∧"));
    if (show)
        LoadLines();
}

// ---------------------------------------------------------------- sync commands

int TFrmDanJuGuanLiBase::YearOfRows(const zn::data::MemDataSet& rows) const
{
    // Year of the first merged row's ywrq. It is 0 when the column is missing, no rows came, or
    // the date is invalid; AddYearNodes ignores 0.
    const int col = rows.fieldIndex(QStringLiteral("ywrq"));
    return col < 0 || rows.rowCount() == 0 ? 0 : rows.value(0, col).toDate().year();
}

void TFrmDanJuGuanLiBase::RowsMerged(const TCommandInfo& Cmd, const zn::data::MemDataSet& rows)
{
    // Detail lines reload when a record was deleted or the command came from this window's own
    // handle; other changes only extend the date tree.
    if (Cmd.MessageID == CmdRecordDeleted || Cmd.CtrlFormHandle == Handle())
        LoadLines();
    AddYearNodes(YearOfRows(rows));
}

void TFrmDanJuGuanLiBase::RefreshOwnDecimals()
{
    // Decimals are refreshed only once the detail layout exists; the grid is repainted either way.
    if (fCbLayout != nullptr)
        fCbLayout->RefreshDecimals(&ClientDataSetCb);
    DbGrdEhCb->refresh();
}

}  // namespace zn::client
