/*
 * Shows the category tree of FlTb in a dialog and lets the user pick one node. FirstLoad calls
 * FillTree, which reads the categories through the data module, builds the tree and preselects
 * SelectedFenLei, falling back to the root. "确定" works only with a selected node: it stores that
 * node's code set in ChildFenLeiJi and sets HadSelected before closing. ChooseCategory wraps the
 * dialog: it seeds FlTb and the current code, runs it modally, refuses the root, whose code is
 * empty, and returns the chosen node's path, code and subtree codes.
 */
#include "client/basicdata/frmfenleixuanze.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "client/basicdata/categorysql.h"
#include "client/basicdata/ttreeviewzenqiang.h"
#include "client/core/sujumukuai.h"
#include "platform/dataset/memdataset.h"
#include "shared/contract.h"
#include "shared/widgets/my_dlgbox.h"

namespace zn::client {

namespace tvz = TTreeViewZenQiang;

TfrmFenLeiXuanZe::TfrmFenLeiXuanZe(QWidget* parent) : TFrmBase(parent)
{
    BuildUi();
}

TfrmFenLeiXuanZe::TfrmFenLeiXuanZe(TDm1& dm, QWidget* parent) : TFrmBase(dm, parent)
{
    BuildUi();
}

void TfrmFenLeiXuanZe::BuildUi()
{
    sName = QStringLiteral("FrmFenLeiXuanZe");
    setWindowTitle(QStringLiteral("分类选择"));
    resize(320, 440);

    lblTitle = new QLabel(this);
    lblTitle->setObjectName(QStringLiteral("lblTitle"));
    QFont titleFont = lblTitle->font();
    titleFont.setBold(true);
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.4);
    lblTitle->setFont(titleFont);
    lblTitle->setAlignment(Qt::AlignCenter);

    tv1 = new QTreeWidget(this);
    tv1->setObjectName(QStringLiteral("tv1"));
    tv1->setHeaderHidden(true);
    tv1->setColumnCount(1);

    btnQueDing = new QPushButton(QStringLiteral("确定"), this);
    btnQueDing->setObjectName(QStringLiteral("btnQueDing"));
    btnQueDing->setDefault(true);
    btnQuXiao = new QPushButton(QStringLiteral("取消"), this);
    btnQuXiao->setObjectName(QStringLiteral("btnQuXiao"));

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnQueDing);
    buttons->addWidget(btnQuXiao);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblTitle);
    layout->addWidget(tv1, 1);
    layout->addLayout(buttons);

    connect(btnQueDing, &QPushButton::clicked, this, &TfrmFenLeiXuanZe::BtnQueDingClick);
    connect(btnQuXiao, &QPushButton::clicked, this, &TfrmFenLeiXuanZe::BtnQuXiaoClick);
}

bool TfrmFenLeiXuanZe::FirstLoad()
{
    // A failed read leaves an empty tree: "确定" then asks for a category, "取消" leaves, and
    // the callers act only on HadSelected.
    FillTree();
    return true;
}

bool TfrmFenLeiXuanZe::FillTree()
{
    tv1->clear();
    const BusyScope busy = Busy();
    QList<zn::data::MemDataSet> out;
    // The read counts only when the query succeeds and yields exactly one dataset; any other count
    // is treated as a failure.
    const bool read =
        Dm().dmQuery({CategoryChoiceSql(FlTb)}, out, busy.TiShi(), QxNone) && out.size() == 1;
    if (read) {
        // The busy panel may not be a QLabel; the cast then gives null and the progress callback
        // does nothing.
        auto* panel = qobject_cast<QLabel*>(busy.TiShi());
        // The tree is filled in one pass, so the panel is repainted after each count of placed
        // nodes to show progress before control returns to the event loop.
        QTreeWidgetItem* root = tvz::FillCategoryTree(*tv1, out.first(), [panel](int placed) {
            if (panel == nullptr)
                return;
            panel->setText(QStringLiteral("正在取得分类树，已到到（%1）个分类。").arg(placed));
            if (panel->isVisible())
                panel->repaint();
        });
        // An empty SelectedFenLei, or a code no longer in the tree, falls back to the root.
        QTreeWidgetItem* selected =
            SelectedFenLei.isEmpty() ? nullptr : tvz::FindNodeByCode(*tv1, SelectedFenLei);
        if (selected == nullptr)
            selected = root;
        // Only the direct parent is expanded, so the preselected node is visible; the root has no
        // parent and needs nothing.
        if (selected->parent() != nullptr)
            selected->parent()->setExpanded(true);
        tv1->setCurrentItem(selected);
        tv1->scrollToItem(selected);
    }
    lblTitle->setText(windowTitle());
    return read;
}

QString TfrmFenLeiXuanZe::ChildFenLeiJiOf(QTreeWidgetItem* node)
{
    return CategoryCodeSet(tvz::SubtreeCodes(node) << tvz::NodeCode(node));
}

void TfrmFenLeiXuanZe::BtnQueDingClick()
{
    QTreeWidgetItem* node = tv1->currentItem();
    // A current item can exist without being selected, so both tests are needed before the choice
    // is accepted.
    if (node == nullptr || !node->isSelected()) {
        ShowInfo(QStringLiteral("请选择一个类别"));
        return;
    }
    ChildFenLeiJi = ChildFenLeiJiOf(node);
    HadSelected = true;
    accept();
}

void TfrmFenLeiXuanZe::BtnQuXiaoClick()
{
    HadSelected = false;
    reject();
}

std::optional<CategoryChoice> ChooseCategory(TDm1& dm, QWidget* owner, const QString& flTb,
                                             const QString& current)
{
    // The dialog lives on this stack frame, so its tree is still valid after exec() and can be
    // read below.
    TfrmFenLeiXuanZe dialog(dm, owner);
    dialog.FlTb = flTb;
    dialog.SelectedFenLei = current;
    dialog.exec();
    if (!dialog.HadSelected)
        return std::nullopt;
    QTreeWidgetItem* node = dialog.tv1->currentItem();
    // Only the root carries an empty code. Refusing it keeps the condition the caller already had.
    if (tvz::NodeCode(node).isEmpty()) {
        ShowInfo(
            QStringLiteral("所选择分类为：(所有) ，请选择一个有效的分类，在为所有分类时，"
                           "则无须选择按分类查看！"));
        return std::nullopt;
    }
    // Unlike ChildFenLeiJiOf, the set here is built from the subtree codes alone, without the
    // node's own code appended again.
    return CategoryChoice{tvz::GetNodePath(node), tvz::NodeCode(node),
                          CategoryCodeSet(tvz::SubtreeCodes(node))};
}

}  // namespace zn::client
