/*
 * Checks the category tree helpers against a QTreeWidget. FillCategoryTree builds a tree from a
 * dataset of category rows, under a root named "(所有)", and the other helpers find a node by code,
 * list a subtree in pre-order, read a node's record and build a backslash-joined path. Categories
 * turns "code:name:parent" strings into that dataset, and Dump flattens the widget into a single
 * string that one comparison can check. Each test fills its own widget, so no state carries over
 * between tests.
 */
#include <QTest>
#include <QTreeWidget>

#include "client/basicdata/ttreeviewzenqiang.h"
#include "platform/dataset/memdataset.h"

using namespace zn::client;
using namespace zn::client::TTreeViewZenQiang;
using zn::data::FieldDef;
using zn::data::MemDataSet;

namespace {

// "code:name:parent" per row, an empty parent meaning null, in the order the server sends them.
MemDataSet Categories(const QStringList& rows)
{
    MemDataSet ds;
    for (const char* name : {"lbbh", "lbmc", "flbh", "cc"}) {
        FieldDef f;
        f.name = QString::fromLatin1(name);
        // Only "cc" starts with 'c', so it is the one Int32 field and the three code and name
        // fields are strings.
        f.type = name[0] == 'c' ? zn::data::FieldType::Int32 : zn::data::FieldType::String;
        ds.addField(f);
    }
    for (const QString& row : rows) {
        const QStringList p = row.split(QLatin1Char(':'));
        // Each row must contain two colons, because p[2] is read. The cc column is always 0.
        ds.appendRow({p[0], p[1], p[2].isEmpty() ? QVariant() : QVariant(p[2]), 0});
    }
    return ds;
}

// The tree as text: name, its code after '#' when the code is no name's, children in brackets.
QString Dump(const QTreeWidgetItem* node)
{
    QString out = node->text(0);
    const std::optional<TTvData_vk> data = NodeData(node);
    // A node without a record dumps as "#none". A node whose code equals its lower-cased name gets
    // no suffix, so "a:A:" dumps as plain "A".
    if (!data)
        out += QStringLiteral("#none");
    else if (data->ID != node->text(0).toLower())
        out += QLatin1Char('#') + data->ID;
    if (node->childCount() > 0) {
        QStringList children;
        for (int i = 0; i < node->childCount(); ++i)
            children << Dump(node->child(i));
        out += QLatin1Char('[') + children.join(QLatin1Char(',')) + QLatin1Char(']');
    }
    return out;
}

QString Dump(const QTreeWidget& tv)
{
    QStringList top;
    for (int i = 0; i < tv.topLevelItemCount(); ++i)
        top << Dump(tv.topLevelItem(i));
    // Top-level nodes are joined by spaces, so a widget that holds only the root dumps as "(所有)#".
    return top.join(QLatin1Char(' '));
}

QStringList Texts(const QList<QTreeWidgetItem*>& nodes)
{
    QStringList out;
    for (const QTreeWidgetItem* n : nodes)
        out << n->text(0);
    return out;
}

}  // namespace

class TstTTreeViewZenQiang : public QObject {
    Q_OBJECT
private slots:
    void fillCategoryTree_data();
    void fillCategoryTree();
    void fillingAgainReplacesTheTree();
    void subtreeIsPreOrder();
    void nodePath_data();
    void nodePath();
    void findNodeByCode();
};

void TstTTreeViewZenQiang::fillCategoryTree_data()
{
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QString>("tree");

    // The root's code is empty, so it dumps as "(所有)#"; a category's code is its lower-case
    // name.
    QTest::newRow("root only") << QStringList() << QStringLiteral("(所有)#");
    QTest::newRow("nested by parent") << QStringList{"a:A:", "b:B:a", "c:C:a", "d:D:", "b1:B1:b"}
                                      << QStringLiteral("(所有)#[A[B[B1],C],D]");
    // B's parent "a" has not been placed when B arrives, so B goes under the root ahead of A
    // instead of under A.
    QTest::newRow("child before its parent lands under the root")
        << QStringList{"b:B:a", "a:A:"} << QStringLiteral("(所有)#[B,A]");
    // X names a parent that never arrives, so it goes under the root. Y comes after X, so it still
    // nests under X.
    QTest::newRow("missing parent lands under the root")
        << QStringList{"a:A:", "x:X:gone", "y:Y:x"} << QStringLiteral("(所有)#[A,X[Y]]");
    QTest::newRow("own code as parent") << QStringList{"a:A:a"} << QStringLiteral("(所有)#[A]");
}

void TstTTreeViewZenQiang::fillCategoryTree()
{
    QFETCH(QStringList, rows);
    QFETCH(QString, tree);
    QTreeWidget tv;
    QList<int> progress;

    QTreeWidgetItem* root =
        FillCategoryTree(tv, Categories(rows), [&](int placed) { progress << placed; });

    QCOMPARE(Dump(tv), tree);
    QCOMPARE(root, tv.topLevelItem(0));
    QVERIFY(root->isExpanded());
    QCOMPARE(progress.size(), rows.size());
    // With no rows there is no callback call at all, so there is no last value to compare.
    if (!progress.isEmpty())
        QCOMPARE(progress.last(), rows.size());
}

void TstTTreeViewZenQiang::fillingAgainReplacesTheTree()
{
    QTreeWidget tv;
    FillCategoryTree(tv, Categories({"a:A:", "b:B:a"}));
    // The second fill must leave nothing of the first: A and B disappear and only C remains under
    // a new root.
    FillCategoryTree(tv, Categories({"c:C:"}));
    QCOMPARE(Dump(tv), QStringLiteral("(所有)#[C]"));
}

void TstTTreeViewZenQiang::subtreeIsPreOrder()
{
    QTreeWidget tv;
    FillCategoryTree(tv, Categories({"a:A:", "b:B:a", "c:C:a", "d:D:", "b1:B1:b"}));

    QCOMPARE(Texts(GetSubtreeNodes(FindNodeByCode(tv, QStringLiteral("a")))),
             (QStringList{"A", "B", "B1", "C"}));
    QCOMPARE(Texts(GetSubtreeNodes(FindNodeByCode(tv, QStringLiteral("d")))), QStringList{"D"});
    // The root comes first, then each category before its children, in dataset order.
    QCOMPARE(Texts(GetSubtreeNodes(tv.topLevelItem(0))),
             (QStringList{"(所有)", "A", "B", "B1", "C", "D"}));
    QVERIFY(GetSubtreeNodes(nullptr).isEmpty());
}

void TstTTreeViewZenQiang::nodePath_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("path");

    // The null code matches the root, whose code is empty, and its path is just its own name.
    QTest::newRow("root") << QString() << QStringLiteral("(所有)");
    QTest::newRow("top level") << QStringLiteral("sp") << QStringLiteral("(所有)\\食品");
    QTest::newRow("two down") << QStringLiteral("yl") << QStringLiteral("(所有)\\食品\\饮料");
}

void TstTTreeViewZenQiang::nodePath()
{
    QFETCH(QString, code);
    QFETCH(QString, path);
    QTreeWidget tv;
    FillCategoryTree(tv, Categories({"sp:食品:", "yl:饮料:sp"}));

    QCOMPARE(GetNodePath(FindNodeByCode(tv, code)), path);
}

void TstTTreeViewZenQiang::findNodeByCode()
{
    QTreeWidget tv;
    // A node without a record ahead of the root: it must not pass for the root's empty code.
    auto* bare = new QTreeWidgetItem(&tv, {QStringLiteral("(查找结果)")});
    auto* root = new QTreeWidgetItem(&tv, {QStringLiteral("(所有)")});
    // The default record gives the root an empty code, which is what a null code is matched
    // against.
    SetNodeData(*root, {});
    auto* a = new QTreeWidgetItem(root, {QStringLiteral("A")});
    SetNodeData(*a, {QStringLiteral("a"), {}, {}});
    auto* deep = new QTreeWidgetItem(a, {QStringLiteral("A1")});
    SetNodeData(*deep, {QStringLiteral("dup"), {}, {}});
    auto* later = new QTreeWidgetItem(root, {QStringLiteral("B")});
    SetNodeData(*later, {QStringLiteral("dup"), {}, {}});

    QCOMPARE(FindNodeByCode(tv, QString()), root);
    QCOMPARE(FindNodeByCode(tv, QStringLiteral("a")), a);
    // Depth first: the grandchild comes before the later sibling.
    QCOMPARE(FindNodeByCode(tv, QStringLiteral("dup")), deep);
    QCOMPARE(FindNodeByCode(tv, QStringLiteral("gone")), nullptr);
    // A node without a record has no data, and its code reads as empty, the same as for a null
    // node.
    QVERIFY(!NodeData(bare));
    QCOMPARE(NodeCode(bare), QString());
    QCOMPARE(NodeCode(deep), QStringLiteral("dup"));
    QCOMPARE(NodeCode(nullptr), QString());
}

QTEST_MAIN(TstTTreeViewZenQiang)
#include "tst_ttreeviewzenqiang.moc"
