#pragma once

#include <QtCore/qnamespace.h>

#include <functional>
#include <optional>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>

class QTreeWidget;
class QTreeWidgetItem;

namespace zn::data {
class MemDataSet;
}

namespace zn::client {

// What a category node carries: ID is the category code lbbh, empty for the root "(所有)".
// Code and BeiZu are kept for the record's shape; nothing here reads them. The record lives
// in the item's data (TvDataRole), so it goes with its item and needs no disposing.
struct TTvData_vk {
    QString ID;
    QString Code;
    QString BeiZu;
};

// Functions over a category tree view. A node without a record (the search node of the
// basic-data lists) is no category: it matches no code and has no code.
namespace TTreeViewZenQiang {

inline constexpr int TvDataRole = Qt::UserRole + 1;

void SetNodeData(QTreeWidgetItem& node, const TTvData_vk& data);
// nullopt for nodes without a record (and for nullptr).
std::optional<TTvData_vk> NodeData(const QTreeWidgetItem* node);
// The node's category code; empty for the root, for nodes without a record and for nullptr.
QString NodeCode(const QTreeWidgetItem* node);

// The first node in tree order (depth first, children in order) whose record has ID Code;
// nullptr when none.
QTreeWidgetItem* FindNodeByCode(const QTreeWidget& tv, const QString& Code);
// The node, then each child followed by its own subtree (pre-order). Empty for nullptr.
QList<QTreeWidgetItem*> GetSubtreeNodes(QTreeWidgetItem* node);
// The codes of GetSubtreeNodes(node), in the same order.
QStringList SubtreeCodes(QTreeWidgetItem* node);
// (所有)\食品\饮料: the texts from the root down to the node, separated by backslashes.
QString GetNodePath(const QTreeWidgetItem* node);

// Deletes node with its subtree without announcing a change of the current node. When the
// current node was among them no node is current afterwards, rather than a neighbour nobody
// chose; true then.
bool DeleteSubtree(QTreeWidget& tv, QTreeWidgetItem* node);

// Replaces the contents of tv with the category tree of rows (fields lbbh, lbmc, flbh, in
// ascending depth): the root "(所有)" with an empty record, each row as the last child of its
// flbh's node when that code was already placed, else of the root. A row that comes before its
// parent therefore lands under the root, as does one whose parent is missing. RowPlaced is
// called after each row with the number placed so far. The root is expanded and returned.
QTreeWidgetItem* FillCategoryTree(QTreeWidget& tv, const zn::data::MemDataSet& rows,
                                  const std::function<void(int placed)>& RowPlaced = {});

}  // namespace TTreeViewZenQiang

}  // namespace zn::client

Q_DECLARE_METATYPE(zn::client::TTvData_vk)
