/*
 * Serves as the shared list form for one kind of basic data. Configure, called by each subclass,
 * sets the tables, permissions and editor class. FillLeft builds the category tree, and
 * FilterCondition turns the selected node into the list's filter. Category changes go out as SQL
 * with a sync command; the tree itself changes only in ApplyCategoryCommand, when such a command
 * arrives through ExecuteOtherCmd, including one whose CtrlFormHandle is this list's own. Record
 * actions check rows and permissions first, then either open the editor through OpenXinXi or, for
 * deletion, run the SQL here. In selection mode, XuanZe copies the current row into fSelected and
 * closes.
 */
#include "client/basicdata/frmjibenziliaoguanlibase.h"

#include <QAction>
#include <QCheckBox>
#include <QDateTime>
#include <QMenu>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSplitter>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "client/basicdata/categorysql.h"
#include "client/basicdata/frmjibenziliaoguanliqitasezhi.h"
#include "client/basicdata/ttreeviewzenqiang.h"
#include "client/core/clientcontext.h"
#include "client/core/formregistry.h"
#include "client/core/gridlayout.h"
#include "client/core/pagedlist.h"
#include "client/core/searchbar.h"
#include "client/core/sujumukuai.h"
#include "platform/grid/datagrid.h"
#include "shared/vkerror.h"
#include "shared/widgets/my_dlgbox.h"

namespace zn::client {

namespace tvz = TTreeViewZenQiang;

namespace {

// These are the settings keys for the "包含子分类" box and for the option that loads the category tree.
const QString kKeyZiFenLei = QStringLiteral("ChkZiFenLei");
const QString kKeyLoadTree = QStringLiteral("IsLoadFenLeiSu");
// This is the maximum length of a category name, passed to InputText on both create and rename.
constexpr int kCategoryNameLength = 10;

// Category codes and record ids: the local time to the millisecond.
QString NewCode()
{
    // Gives 17 digits: four for the year, two each for month, day, hour, minute and second, then
    // three for milliseconds.
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddhhmmsszzz"));
}

// Without an opener the editor comes from the form registry, whose request carries only the
// mode and the list's handle: the program installs an opener that hands over the rest.
TFrmJiBenZiLiaoGuanLiBase::XinXiOpener& Opener()
{
    // This function-local static is shared by every list instance, so a single SetXinXiOpener call
    // changes how all lists open editors.
    static TFrmJiBenZiLiaoGuanLiBase::XinXiOpener opener;
    return opener;
}

}  // namespace

TFrmJiBenZiLiaoGuanLiBase::TFrmJiBenZiLiaoGuanLiBase(QWidget* parent) : TFrmListBase(parent)
{
    BuildUi();
}

TFrmJiBenZiLiaoGuanLiBase::TFrmJiBenZiLiaoGuanLiBase(TDm1& dm, QWidget* parent)
    : TFrmListBase(dm, parent)
{
    BuildUi();
}

TFrmJiBenZiLiaoGuanLiBase::~TFrmJiBenZiLiaoGuanLiBase() = default;

void TFrmJiBenZiLiaoGuanLiBase::SetXinXiOpener(XinXiOpener opener)
{
    Opener() = std::move(opener);
}

// ---------------------------------------------------------------- building

void TFrmJiBenZiLiaoGuanLiBase::BuildUi()
{
    btnFenLei = AddMenuButton("分类操作", "btnFenLei");
    btnChaKan = AddToolButton("查看", "btnChaKan", [this] { ChaKan(); });
    btnTianJia = AddToolButton("添加", "btnTianJia", [this] { TianJia(); });
    btnXiuGai = AddToolButton("修改", "btnXiuGai", [this] { XiuGai(); });
    btnShanChu = AddToolButton("删除", "btnShanChu", [this] { ShanChu(); });
    btnDaYin = AddToolButton("打印", "btnDaYin");
    btnDaYin->hide();
    btnSheZhi = AddMenuButton("设置", "btnSheZhi");
    btnExcel = AddToolButton("保存Excel", "btnExcel", [this] { List().SaveExcel(); });
    AddSearchBar(LogicalSearch::Mark);
    btnXuanZe = AddToolButton("选择", "btnXuanZe", [this] { XuanZe(); });
    btnXuanZe->hide();

    ChkZiFenLei = new QCheckBox(QStringLiteral("包含子分类"), pnlLeft);
    ChkZiFenLei->setObjectName(QStringLiteral("ChkZiFenLei"));
    // Checked is only the starting state; ReadOwnSettings replaces it with the saved value.
    ChkZiFenLei->setChecked(true);
    LeftPanel()->addWidget(ChkZiFenLei);
    BuildList(180, 500, 185);
    // The tree and grid are taken from what BuildList set up, so these lines come after it.
    tv1 = FilterTree();
    tv1->setObjectName(QStringLiteral("tv1"));
    DbGrd1 = ListGrid();
    DbGrd1->setObjectName(QStringLiteral("DbGrd1"));
    SetListArea(DbGrd1);
    // CurrentId reads the current row's key, which is this id field; the editor hand-off and
    // record deletion both rely on it.
    List().KeyField = QStringLiteral("id");
    fFocusGridOnLoad = true;

    BuildMenus();

    connect(ChkZiFenLei, &QCheckBox::clicked, this, &TFrmJiBenZiLiaoGuanLiBase::ChkZiFenLeiClick);
    connect(DbGrd1, &zn::grid::DataGrid::rowDoubleClicked, this,
            &TFrmJiBenZiLiaoGuanLiBase::GridDoubleClicked);
    // In management mode Enter does nothing here; it selects only when "选择" is visible in
    // selection mode.
    connect(DbGrd1, &zn::grid::DataGrid::returnPressed, this, [this] {
        if (fIsShowModal && btnXuanZe->isVisible())
            XuanZe();
    });
    connect(DbGrd1, &zn::grid::DataGrid::contextMenuRequested, this,
            &TFrmJiBenZiLiaoGuanLiBase::GridMenu);
}

void TFrmJiBenZiLiaoGuanLiBase::BuildMenus()
{
    pmFenLei = new QMenu(this);
    actXinJianTonJi = pmFenLei->addAction(QStringLiteral("新建同级分类"));
    actXinJianXiaJi = pmFenLei->addAction(QStringLiteral("新建下级分类"));
    pmFenLei->addSeparator();
    actXiuGaiFenLei = pmFenLei->addAction(QStringLiteral("修改分类名称"));
    actShanChuFenLei = pmFenLei->addAction(QStringLiteral("删除选中分类"));
    btnFenLei->setMenu(pmFenLei);
    connect(actXinJianTonJi, &QAction::triggered, this,
            &TFrmJiBenZiLiaoGuanLiBase::XinJianTonJiFenLei);
    connect(actXinJianXiaJi, &QAction::triggered, this,
            &TFrmJiBenZiLiaoGuanLiBase::XinJianXiaJiFenLei);
    connect(actXiuGaiFenLei, &QAction::triggered, this, &TFrmJiBenZiLiaoGuanLiBase::XiuGaiFenLei);
    connect(actShanChuFenLei, &QAction::triggered, this, &TFrmJiBenZiLiaoGuanLiBase::ShanChuFenLei);
    // Rights are re-read each time the menu opens. Both create actions use the category-add right,
    // rename uses the category-modify right, and delete uses the record-delete right.
    connect(pmFenLei, &QMenu::aboutToShow, this, [this] {
        const TUser& user = CurrentUser();
        actXinJianTonJi->setEnabled(user.GetQuanXian(Qx.FlTjQx));
        actXinJianXiaJi->setEnabled(user.GetQuanXian(Qx.FlTjQx));
        actXiuGaiFenLei->setEnabled(user.GetQuanXian(Qx.FlXgQx));
        actShanChuFenLei->setEnabled(user.GetQuanXian(Qx.ZlScQx));
    });

    pmSheZhi = new QMenu(this);
    actLieSheZhi = pmSheZhi->addAction(QStringLiteral("列显示设置"));
    pmSheZhi->addSeparator();
    actQiTaSheZhi = pmSheZhi->addAction(QStringLiteral("其他设置"));
    btnSheZhi->setMenu(pmSheZhi);
    connect(actLieSheZhi, &QAction::triggered, this, &TFrmJiBenZiLiaoGuanLiBase::LieSheZhi);
    connect(actQiTaSheZhi, &QAction::triggered, this, &TFrmJiBenZiLiaoGuanLiBase::QiTaSheZhi);
}

void TFrmJiBenZiLiaoGuanLiBase::LieSheZhi()
{
    // Sort arrows are redrawn only when the column editor reports a change.
    if (ListLayout() != nullptr && ListLayout()->EditColumns(this))
        List().ShowSortArrows();
}

void TFrmJiBenZiLiaoGuanLiBase::QiTaSheZhi()
{
    TFrmJiBenZiLiaoGuanLiQiTaSeZhi dialog(this);
    // The dialog starts from the value in memory, not the stored one, so an unsaved change would
    // show here.
    dialog.ChkIsLoadFenLeiSu->setChecked(fIsLoadFenLeiSu);
    dialog.exec();
    // Takes effect when the list next opens: the tree is not built or taken away now.
    if (dialog.HadSave)
        WriteSetting(kKeyLoadTree, dialog.ChkIsLoadFenLeiSu->isChecked());
}

void TFrmJiBenZiLiaoGuanLiBase::GridMenu(int /*row*/, const QPoint& globalPos)
{
    QMenu menu(this);
    // "选择记录" is offered only when the list runs as a picker.
    if (fIsShowModal) {
        connect(menu.addAction(QStringLiteral("选择记录")), &QAction::triggered, this,
                &TFrmJiBenZiLiaoGuanLiBase::XuanZe);
        menu.addSeparator();
    }
    connect(menu.addAction(QStringLiteral("空白添加")), &QAction::triggered, this,
            &TFrmJiBenZiLiaoGuanLiBase::TianJia);
    connect(menu.addAction(QStringLiteral("复制添加")), &QAction::triggered, this,
            &TFrmJiBenZiLiaoGuanLiBase::FuZhiTianJia);
    menu.addSeparator();
    connect(menu.addAction(QStringLiteral("查看记录")), &QAction::triggered, this,
            &TFrmJiBenZiLiaoGuanLiBase::ChaKan);
    menu.addSeparator();
    connect(menu.addAction(QStringLiteral("修改记录")), &QAction::triggered, this,
            &TFrmJiBenZiLiaoGuanLiBase::XiuGai);
    connect(menu.addAction(QStringLiteral("删除记录")), &QAction::triggered, this,
            &TFrmJiBenZiLiaoGuanLiBase::ShanChu);
    menu.exec(globalPos);
}

void TFrmJiBenZiLiaoGuanLiBase::Configure(const Kind& kind)
{
    setWindowTitle(kind.caption);
    // Management and selection mode keep separate settings sections, so fIsShowModal must already
    // be set when this runs.
    sName = fIsShowModal ? kind.sNameXz : kind.sNameGl;
    // The reading and writing tables start out equal. ExecuteOtherCmd matches commands against
    // FlSt, while ExcCategory sends FlTb.
    ZlSt = ZlTb = kind.zlTb;
    FlSt = FlTb = kind.flTb;
    Qx = QxBasicDataFrom(kind.firstQx);
    QuanXianQianZui = kind.quanXianQianZui;
    XinXiFrmClass = kind.xinXiFrmClass;
    LbzdSetPro = kind.lbzdSetPro;
    btnXuanZe->setVisible(fIsShowModal);
}

// ---------------------------------------------------------------- opening

void TFrmJiBenZiLiaoGuanLiBase::ReadOwnSettings()
{
    fIsLoadFenLeiSu = ReadSetting(kKeyLoadTree, true);
    {
        // Restoring the saved state this way emits no signal from the box, so no refiltering is
        // triggered.
        const QSignalBlocker blocker(ChkZiFenLei);
        ChkZiFenLei->setChecked(ReadSetting(kKeyZiFenLei, true));
    }
    ChuShiUi();
}

void TFrmJiBenZiLiaoGuanLiBase::ChuShiUi()
{
    pnlLeft->setVisible(fIsLoadFenLeiSu);
    btnHideLeft->setVisible(fIsLoadFenLeiSu);
    btnFenLei->setVisible(fIsLoadFenLeiSu);
    // This is the splitter handle beside the left panel; hiding it keeps the hidden panel from
    // being dragged open.
    splLeft->handle(1)->setVisible(fIsLoadFenLeiSu);
}

void TFrmJiBenZiLiaoGuanLiBase::WriteOwnSettings()
{
    WriteSetting(kKeyZiFenLei, ChkZiFenLei->isChecked());
}

// ---------------------------------------------------------------- tree and filter

bool TFrmJiBenZiLiaoGuanLiBase::FillLeft()
{
    // With the tree switched off there is nothing to read, and opening carries on as a success.
    if (!fIsLoadFenLeiSu)
        return true;
    const BusyScope busy = Busy(QStringLiteral("正在填充分类树。。。"));
    QList<zn::data::MemDataSet> out;
    if (!Dm().dmQuery({CategoryTreeSql(FlSt)}, out, busy.TiShi(), QxNone) || out.size() != 1)
        return false;
    tvz::FillCategoryTree(*tv1, out.first());
    return true;
}

QTreeWidgetItem* TFrmJiBenZiLiaoGuanLiBase::SelectedNode() const
{
    // When the tree is not loaded this returns null even though tv1 exists. Every caller treats
    // null as "no category chosen".
    return fIsLoadFenLeiSu ? tv1->currentItem() : nullptr;
}

QString TFrmJiBenZiLiaoGuanLiBase::FilterCondition()
{
    QTreeWidgetItem* node = SelectedNode();
    // The root, the search-result node and no selection all mean no category filter, so every
    // record of the table is listed.
    if (node == nullptr || node == RootNode() || node == SearchNode())
        return QString();
    // With the box checked, the node and its descendants are matched as a set; without it, only
    // records of this exact code are matched.
    return ChkZiFenLei->isChecked() ? CategorySetCondition(tvz::SubtreeCodes(node))
                                    : CategoryCondition(tvz::NodeCode(node));
}

void TFrmJiBenZiLiaoGuanLiBase::ChkZiFenLeiClick()
{
    // Without a chosen category (its node was deleted) the rows shown stay until one is chosen.
    if (SearchNode() != nullptr || (fIsLoadFenLeiSu && SelectedNode() == nullptr))
        return;
    FilterChanged();
}

// ---------------------------------------------------------------- categories

bool TFrmJiBenZiLiaoGuanLiBase::ExcCategory(const QString& sql, const QString& reread,
                                            std::int32_t cmd, const QString& par1,
                                            const QString& successText, const QString& failText,
                                            bool uniqueMeansDuplicate)
{
    TCommandInfo info;
    info.MessageID = cmd;
    // Par1 is the parent code for an add, or the category's own code for a rename or delete. Par2
    // is the category table, which receiving lists compare with their FlSt.
    info.Par1 = WireValue(par1);
    info.Par2 = WireValue(FlTb);
    info.CtrlFormHandle = Handle();
    QString reStr;
    bool ok = false;
    {
        const BusyScope busy = Busy();
        // The reread query returns the new or renamed row to travel with the command, where
        // ApplyCategoryCommand gets it through PagedList::CommandRows. Every category operation is
        // checked against the category-add right here.
        ok = Dm().dmExcSql({sql}, reread.isEmpty() ? QStringList() : QStringList{reread}, reStr,
                           busy.TiShi(), info, Qx.FlTjQx);
    }
    if (ok)
        ShowInfo(successText);
    else if (uniqueMeansDuplicate &&
             reStr.contains(QStringLiteral("UNIQUE KEY"), Qt::CaseInsensitive))
        ShowInfo(QStringLiteral("同级分类下已存在相同的类别名称！"));
    else
        ShowInfo(failText + reStr);
    return ok;
}

void TFrmJiBenZiLiaoGuanLiBase::NewCategory(QTreeWidgetItem* parent, int depth)
{
    QString name;
    // Cancelling the input leaves without a change, and so does a name that is blank after
    // trimming.
    if (!InputText(QStringLiteral("请输入分类名："), name, QChar(), kCategoryNameLength))
        return;
    name = name.trimmed();
    if (name.isEmpty())
        return;
    const QString code = NewCode();
    // A null parent gives a top-level category with an empty parent code. ApplyCategoryCommand
    // then places it under the root.
    const QString parentCode = parent == nullptr ? QString() : tvz::NodeCode(parent);
    ExcCategory(NewCategorySql(FlTb, code, name, parentCode, depth), CategoryRowSql(FlTb, code),
                CmdCategoryAdded, parentCode, QStringLiteral("分类添加成功！"),
                QStringLiteral("添加分类失败！"), true);
}

namespace {
// Counts ancestors: the root is level 0, a top-level category 1, and its child 2.
int Level(const QTreeWidgetItem* node)
{
    int level = 0;
    for (const QTreeWidgetItem* p = node->parent(); p != nullptr; p = p->parent())
        ++level;
    return level;
}
}  // namespace

void TFrmJiBenZiLiaoGuanLiBase::XinJianTonJiFenLei()
{
    QTreeWidgetItem* node = SelectedNode();
    if (node == nullptr)
        return;
    // Only the root has no parent; it is the system node "(所有)".
    if (node->parent() == nullptr)
        return ShowInfo(QStringLiteral("此为系统分类，不可添加同级分类！"));
    // A parent that is the root gives a top-level category.
    QTreeWidgetItem* parent = node->parent()->parent() == nullptr ? nullptr : node->parent();
    NewCategory(parent, Level(node));
}

void TFrmJiBenZiLiaoGuanLiBase::XinJianXiaJiFenLei()
{
    QTreeWidgetItem* node = SelectedNode();
    if (node == nullptr)
        return;
    if (node == SearchNode())
        return ShowInfo(QStringLiteral("此为查找结果，不可添加下级分类！"));
    // Under the root the new category becomes top-level, with depth 1 and an empty parent code.
    NewCategory(node == RootNode() ? nullptr : node, Level(node) + 1);
}

void TFrmJiBenZiLiaoGuanLiBase::XiuGaiFenLei()
{
    QTreeWidgetItem* node = SelectedNode();
    if (node == nullptr)
        return;
    if (node->parent() == nullptr)
        return ShowInfo(QStringLiteral("此为系统分类，不可修改！"));
    const QString old = node->text(0);
    QString name = old;
    if (!InputText(QStringLiteral("请输入新分类名："), name, QChar(), kCategoryNameLength))
        return;
    name = name.trimmed();
    // An empty or unchanged name sends no SQL and no command.
    if (name.isEmpty() || name == old)
        return;
    const QString code = tvz::NodeCode(node);
    ExcCategory(RenameCategorySql(FlTb, code, name), CategoryRowSql(FlTb, code), CmdCategoryRenamed,
                code, QStringLiteral("分类修改成功！"), QStringLiteral("修改分类失败！"), true);
}

void TFrmJiBenZiLiaoGuanLiBase::ShanChuFenLei()
{
    QTreeWidgetItem* node = SelectedNode();
    if (node == nullptr)
        return;
    if (node->parent() == nullptr)
        return ShowInfo(QStringLiteral("此为系统分类，不可删除！"));
    if (AskYesNo(QStringLiteral("执行此操作将删除所选中的分类、其子分类及对应分类下的所有资料，"
                                "请谨慎操作！！！")) != kIdYes)
        return;
    const QString code = tvz::NodeCode(node);
    // Deletion carries no reread row: receivers need only the code to remove the node and its
    // subtree.
    ExcCategory(DeleteCategorySql(FlTb, code), QString(), CmdCategoryDeleted, code,
                QStringLiteral("分类删除成功！"), QStringLiteral("删除分类失败！"), false);
}

// ---------------------------------------------------------------- records

bool TFrmJiBenZiLiaoGuanLiBase::HasRows() const
{
    // Only the rows loaded in the client dataset are counted.
    return ClientDataSetZb().rowCount() > 0;
}

QString TFrmJiBenZiLiaoGuanLiBase::CurrentId() const
{
    return List().CurrentKey();
}

bool TFrmJiBenZiLiaoGuanLiBase::CheckQx(std::uint8_t position, const QString& action) const
{
    if (CurrentUser().GetQuanXian(position))
        return true;
    ShowInfo(QStringLiteral("当前用户没有“") + QuanXianQianZui + action +
             QStringLiteral("”权限！"));
    return false;
}

QString TFrmJiBenZiLiaoGuanLiBase::SelectedCode() const
{
    QTreeWidgetItem* node = SelectedNode();
    return node == nullptr || node == SearchNode() ? QString() : tvz::NodeCode(node);
}

void TFrmJiBenZiLiaoGuanLiBase::OpenXinXi(int mode)
{
    XinXiHandOff handOff;
    handOff.className = XinXiFrmClass;
    handOff.mode = mode;
    handOff.cmdFormHandle = Handle();
    // Add gets no id. Add and copy-add carry the selected category, so the new record starts in
    // it.
    if (mode != 2)
        handOff.id = CurrentId();
    if (mode == 2 || mode == 3) {
        handOff.lbbh = SelectedCode();
        QTreeWidgetItem* node = SelectedNode();
        // The path is taken only for a real tree node. For the search node and without a tree,
        // lbbh and lbPath stay empty.
        if (node != nullptr && node != SearchNode())
            handOff.lbPath = tvz::GetNodePath(node);
    }
    // An installed opener takes the whole hand-off. The registry fallback passes only the mode and
    // this list's handle, dropping the id and category.
    if (Opener()) {
        Opener()(*this, handOff);
        return;
    }
    FormRequest request;
    request.owner = this;
    request.dm = &Dm();
    request.modal = true;
    request.displayMode = mode;
    request.cmdFormHandle = Handle();
    FormRegistry::ExecModal(XinXiFrmClass, request);
}

void TFrmJiBenZiLiaoGuanLiBase::ChaKan()
{
    if (!HasRows())
        return ShowInfo(QStringLiteral("当前没有记录供操作！"));
    OpenXinXi(1);
}

void TFrmJiBenZiLiaoGuanLiBase::TianJia()
{
    // Add needs only the right, not rows; copy-add checks the right first, then needs a row to
    // copy.
    if (!CheckQx(Qx.ZlTjQx, QStringLiteral("添加")))
        return;
    OpenXinXi(2);
}

void TFrmJiBenZiLiaoGuanLiBase::FuZhiTianJia()
{
    if (!CheckQx(Qx.ZlTjQx, QStringLiteral("添加")))
        return;
    if (!HasRows())
        return ShowInfo(QStringLiteral("当前没有记录供复制！"));
    OpenXinXi(3);
}

void TFrmJiBenZiLiaoGuanLiBase::XiuGai()
{
    // Rows are checked before the right, so an empty list reports that first.
    if (!HasRows())
        return ShowInfo(QStringLiteral("当前没有记录供操作！"));
    if (!CheckQx(Qx.ZlXgQx, QStringLiteral("修改")))
        return;
    OpenXinXi(4);
}

void TFrmJiBenZiLiaoGuanLiBase::ShanChu()
{
    if (!HasRows())
        return ShowInfo(QStringLiteral("当前没有记录供操作！"));
    if (!CheckQx(Qx.ZlScQx, QStringLiteral("删除")))
        return;
    if (AskYesNo(QStringLiteral("此操作将彻底删除本记录！")) != kIdYes)
        return;
    const QString id = CurrentId();
    TCommandInfo info;
    // The command names the reading table and the record id, so other open lists can drop the row.
    info.MessageID = CmdRecordDeleted;
    info.Par1 = WireValue(ZlSt);
    info.Par2 = WireValue(id);
    info.CtrlFormHandle = Handle();
    QString reStr;
    bool ok = false;
    {
        const BusyScope busy = Busy();
        ok = Dm().dmExcSql({DeleteRecordSql(ZlTb, id)}, {}, reStr, busy.TiShi(), info, Qx.ZlScQx);
    }
    if (ok)
        ShowInfo(QStringLiteral("删除成功！"));
    else if (reStr.contains(QStringLiteral("CtrlMemberCanNotDelete")))
        ShowInfo(
            QStringLiteral("此员工为操作员类型，不能被删除，如果需要删除，"
                           "请先从操作员管理中删除该员工！"));
    else
        ShowInfo(QStringLiteral("删除失败！") + reStr);
}

void TFrmJiBenZiLiaoGuanLiBase::XuanZe()
{
    // A row index below zero means the grid has no current row even though rows exist.
    const int row = DbGrd1->currentRow();
    if (!HasRows() || row < 0)
        return ShowInfo(QStringLiteral("没有可供选择的记录！"));
    // Copying the whole dataset first keeps its fields; clearing it and appending one row leaves
    // exactly the chosen record, with the cursor placed on it by first().
    fSelected = ClientDataSetZb();
    fSelected.clearRows();
    fSelected.appendRowFrom(ClientDataSetZb(), row);
    fSelected.first();
    fHadSelect = true;
    accept();
}

void TFrmJiBenZiLiaoGuanLiBase::GridDoubleClicked()
{
    // Double-click selects when the list runs as a picker and views the record otherwise.
    if (fIsShowModal && btnXuanZe->isVisible())
        XuanZe();
    else
        ChaKan();
}

// ---------------------------------------------------------------- sync commands

void TFrmJiBenZiLiaoGuanLiBase::ExecuteOtherCmd(const TCommandInfo& Cmd)
{
    const bool category = Cmd.MessageID == CmdCategoryAdded ||
                          Cmd.MessageID == CmdCategoryRenamed ||
                          Cmd.MessageID == CmdCategoryDeleted;
    // Only category commands for the same category table are taken, and only when the tree was
    // actually built; record commands are left to the base list.
    if (category && fIsLoadFenLeiSu && RootNode() != nullptr && SameName(Cmd.Par2.toString(), FlSt))
        ApplyCategoryCommand(Cmd);
}

void TFrmJiBenZiLiaoGuanLiBase::ApplyCategoryCommand(const TCommandInfo& Cmd)
{
    const QString code = Cmd.Par1.toString();
    // A deleted code not found in the tree is ignored, and the root is never removed.
    if (Cmd.MessageID == CmdCategoryDeleted) {
        // The grid keeps its rows until the user chooses a category, even when the category
        // shown was deleted: no neighbour is chosen on the user's behalf.
        if (QTreeWidgetItem* node = tvz::FindNodeByCode(*tv1, code);
            node != nullptr && node != RootNode())
            tvz::DeleteSubtree(*tv1, node);
        return;
    }
    zn::data::MemDataSet rows;
    // Without rows in the command there is nothing to add or rename, so it returns silently.
    if (!PagedList::CommandRows(Cmd, rows))
        return;
    const bool added = Cmd.MessageID == CmdCategoryAdded;
    const int lbbh = rows.fieldIndex(QStringLiteral("lbbh"));
    const int lbmc = rows.fieldIndex(QStringLiteral("lbmc"));
    // For an add, code is the parent's code, with empty meaning the root. For a rename, it is the
    // category's own code.
    QTreeWidgetItem* node = added ? (code.isEmpty() ? RootNode() : tvz::FindNodeByCode(*tv1, code))
                                  : tvz::FindNodeByCode(*tv1, code);
    if (node == nullptr || rows.rowCount() < 1 || lbbh < 0 || lbmc < 0) {
        ShowErrorAndLog(added ? QStringLiteral("有新分类加入，但在更新分类树时出错！")
                              : QStringLiteral("有分类被修改，但在更新分类树时出错！"),
                        QStringLiteral("分类%1不在分类树中或内容不全").arg(code), AppInfo().LogFile,
                        201010060932);
        return;
    }
    if (!added) {
        node->setText(0, rows.value(0, lbmc).toString());
        return;
    }
    // The child is appended after its siblings, not sorted in among them.
    auto* child = new QTreeWidgetItem(node);
    child->setText(0, rows.value(0, lbmc).toString());
    // Only the code is stored on the node; the other two node data fields stay empty.
    tvz::SetNodeData(*child, TTvData_vk{rows.value(0, lbbh).toString(), {}, {}});
    // Only the list that made the change expands the parent; other lists keep their tree as the
    // user left it.
    if (Cmd.CtrlFormHandle == Handle())
        node->setExpanded(true);
}

bool TFrmJiBenZiLiaoGuanLiBase::CategoryShown(const QString& lbbh) const
{
    QTreeWidgetItem* node = SelectedNode();
    // Without a tree every category counts as shown. With a tree but no selection, nothing does.
    if (node == nullptr)  // without a tree: as if the root were selected
        return !fIsLoadFenLeiSu;
    if (!ChkZiFenLei->isChecked())
        return lbbh == tvz::NodeCode(node);
    // Under the root with subcategories, an empty code or any code already in the tree counts. A
    // code the tree does not hold yet, for example one just added elsewhere, does not.
    if (node == RootNode())
        return lbbh.isEmpty() || tvz::FindNodeByCode(*tv1, lbbh) != nullptr;
    return tvz::SubtreeCodes(node).contains(lbbh);
}

bool TFrmJiBenZiLiaoGuanLiBase::TakesCommand(std::int32_t messageId) const
{
    // A changed record is updated even among the search results; an added one joins only the
    // category shown.
    if (messageId != CmdRecordAdded)
        return true;
    // An added record is taken only while a real node is selected or there is no tree; with the
    // search node or no selection it is left out.
    return !fIsLoadFenLeiSu || (SelectedNode() != nullptr && SelectedNode() != SearchNode());
}

bool TFrmJiBenZiLiaoGuanLiBase::AddedRowShown(const zn::data::MemDataSet& rows, int row) const
{
    const int lbbh = rows.fieldIndex(QStringLiteral("lbbh"));
    // A row without an lbbh field is judged as having an empty code, which only the root with
    // subcategories, or a missing tree, accepts.
    return CategoryShown(lbbh < 0 ? QString() : rows.value(row, lbbh).toString());
}

}  // namespace zn::client
