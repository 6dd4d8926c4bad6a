#pragma once

#include <optional>
#include <QString>

#include "client/core/basefrm.h"

class QLabel;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace zn::client {

// The category choice dialog: shows the category tree of FlTb and lets the user pick one
// category (the root "(所有)" included, whose code is empty).
//
// The caller creates it, sets FlTb and SelectedFenLei, runs exec() and, when HadSelected, reads
// the selected node of tv1 (TTreeViewZenQiang::GetNodePath, NodeCode) and ChildFenLeiJi.
class TfrmFenLeiXuanZe : public TFrmBase {
    Q_OBJECT
public:
    explicit TfrmFenLeiXuanZe(QWidget* parent = nullptr);
    explicit TfrmFenLeiXuanZe(TDm1& dm, QWidget* parent = nullptr);

    QString FlTb;  // spfl, wldwfl or ygfl
    bool HadSelected = false;
    QString ChildFenLeiJi;   // 'A','B','C','A': the chosen subtree's codes, then the chosen one
    QString SelectedFenLei;  // code to preselect; may be empty

    QLabel* lblTitle = nullptr;
    QTreeWidget* tv1 = nullptr;
    QPushButton* btnQueDing = nullptr;
    QPushButton* btnQuXiao = nullptr;

    // Reads the categories and builds the tree, preselecting SelectedFenLei (the root when it
    // is not there). A failed read leaves the tree empty and returns false; the data module has
    // shown why.
    bool FillTree();
    // "确定": without a selected node asks for one and stays open; else fills ChildFenLeiJi,
    // sets HadSelected and closes.
    void BtnQueDingClick();
    // "取消"
    void BtnQuXiaoClick();

    // The quoted codes of node's subtree, each followed by ",", then node's own code again.
    static QString ChildFenLeiJiOf(QTreeWidgetItem* node);

protected:
    bool FirstLoad() override;

private:
    void BuildUi();
};

// A category chosen for a condition: its path as the user reads it, its code, and the quoted
// codes of its subtree (the chosen one first) for an in-list.
struct CategoryChoice {
    QString path;
    QString code;
    QString set;
};

// The category dialog of flTb over owner, preselecting current. The root "(所有)" is refused
// with its message. Empty when nothing valid was chosen: the caller's condition stays.
std::optional<CategoryChoice> ChooseCategory(TDm1& dm, QWidget* owner, const QString& flTb,
                                             const QString& current);

}  // namespace zn::client
