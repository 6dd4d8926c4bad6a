#pragma once

#include <optional>
#include <QDate>
#include <QString>

#include "platform/dataset/memdataset.h"

// The conditions of the statistics windows apart from the widgets that choose them: what the
// user chose, its check, the where text of the report query and the conditions record the
// print window receives.
namespace zn::client {

// "往来单位" or "经手人": a name with its relation, or a category.
struct GroupCondition {
    bool visible = true;  // the window shows the group
    bool on = false;      // its box is ticked
    bool byName = true;   // the name radio, else the category radio
    QString relation;     // "包含", "不包含", "等于", "不等于"
    QString name;
    QString path;               // the category's path, as the user sees it
    QString code;               // its code
    QString set;                // the quoted codes of its subtree
    bool withChildren = false;  // "含子分类"
};

// "商品资料": product name and model, each with its own box and relation, or a category.
struct ProductCondition {
    bool visible = true;
    bool on = false;
    bool byProduct = true;  // "商品", else "商品分类"
    bool nameOn = false;    // "品名"
    QString nameRelation;
    QString name;
    bool modelOn = false;  // "型号"
    QString modelRelation;
    QString model;
    QString path;
    QString code;
    QString set;
    bool withChildren = false;
};

struct TonJiConditions {
    QDate start;
    QDate end;
    std::optional<bool> settled;  // "账款状态": true for "已结清"
    std::optional<bool> audited;  // "审核状态": true for "已审核"
    GroupCondition partner;
    GroupCondition handler;
    ProductCondition product;
};

// How a window's where text begins and names its partners and handlers. Names compare
// without regard to letter case in every view.
enum class TonJiView {
    Lines,      // the line view: dates first
    Documents,  // the header view: validity first
    Overall,    // the header view; the caller has upper-cased the names already
};

// The first refusal of the conditions ("统计时间段中止日应该大于等于起日！", ...); empty when
// they can run. Hidden groups are never checked.
QString CheckTonJiConditions(const TonJiConditions& c);

// " where ..." for the view; the product part only where the group is visible.
QString TonJiSqlTiaoJian(const TonJiConditions& c, TonJiView view);

// The relation of a relation list as SQL: "等于" =, "不等于" <>, "包含" like, "不包含" not like,
// the value quoted. Empty for a relation the lists do not have.
QString RelationSql(const QString& relation, const QString& value);

// The same for a column the caller has wrapped in upper(): the value goes through upper() too,
// so that "led" finds "LED灯泡".
QString RelationSqlIgnoringCase(const QString& relation, const QString& value);

// The one-row conditions record (NewTonJiTiaoJianCds) as the print window receives it.
zn::data::MemDataSet TonJiTiaoJianCds(const TonJiConditions& c);

}  // namespace zn::client
