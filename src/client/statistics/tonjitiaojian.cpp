/*
 * Turns a TonJiConditions value into three results: the first refusal message
 * (CheckTonJiConditions), the " where ..." text of a report query (TonJiSqlTiaoJian) and the
 * one-row conditions record for printing (TonJiTiaoJianCds). The partner and handler groups share
 * GroupSql and GroupCheck, and every name comparison goes through NameSql, which picks the plain
 * or the case-folding relation by view. The product group reaches the where text only in the Lines
 * view. The functions keep no state and read only the conditions they are given.
 */
#include "client/statistics/tonjitiaojian.h"

#include "client/documents/printkinds.h"
#include "shared/sqltext.h"

namespace zn::client {

namespace {

// kAny is written into the record for a value that does not restrict the report, kNone for a
// relation that is not used.
const QString kAny = QStringLiteral("不限");
const QString kNone = QStringLiteral("无");

// Names compare without regard to letter case, as the reports group them. The overall
// reports have upper-cased the value in its edit already.
QString NameSql(const QString& column, const QString& relation, const QString& value,
                TonJiView view)
{
    // The column is always folded. In the Overall view the value is passed as it stands because
    // the edit already holds upper-cased text, while the other views fold the value as well.
    const QString folded = zn::sql::Upper(column) + u' ';
    return view == TonJiView::Overall ? folded + RelationSql(relation, value)
                                      : folded + RelationSqlIgnoringCase(relation, value);
}

QString GroupSql(const GroupCondition& g, const QString& nameColumn, const QString& codeColumn,
                 TonJiView view)
{
    // A hidden or unticked group adds nothing. Each non-empty result starts with " and ", so
    // callers simply append it.
    if (!g.visible || !g.on)
        return {};
    if (g.byName)
        return QStringLiteral(" and ") + NameSql(nameColumn, g.relation, g.name, view);
    // g.set is inserted as it stands. With the codes '01','0101' this gives " and WLDWLBBH in
    // ('01','0101')".
    if (g.withChildren)
        return QStringLiteral(" and ") + codeColumn + QStringLiteral(" in (") + g.set + u')';
    return QStringLiteral(" and ") + codeColumn + QStringLiteral(" = ") + zn::sql::Quoted(g.code);
}

// Returns the message for the chosen radio when its field is empty or only spaces. Returns empty
// when the group is hidden, unticked or filled.
QString GroupCheck(const GroupCondition& g, const QString& nameText, const QString& categoryText)
{
    if (!g.visible || !g.on)
        return {};
    if (g.byName && g.name.trimmed().isEmpty())
        return nameText;
    if (!g.byName && g.code.trimmed().isEmpty())
        return categoryText;
    return {};
}

}  // namespace

// "=" and "<>" follow the column directly, while the like forms carry their own spaces.
QString RelationSql(const QString& relation, const QString& value)
{
    if (relation == u"等于")
        return u'=' + zn::sql::Quoted(value);
    if (relation == u"不等于")
        return QStringLiteral("<>") + zn::sql::Quoted(value);
    if (relation == u"包含")
        return QStringLiteral(" like ") + zn::sql::ContainsPattern(value);
    if (relation == u"不包含")
        return QStringLiteral(" not like ") + zn::sql::ContainsPattern(value);
    return {};
}

// Mirrors RelationSql, but the value goes through the upper-casing helpers.
QString RelationSqlIgnoringCase(const QString& relation, const QString& value)
{
    if (relation == u"等于")
        return u'=' + zn::sql::UpperQuoted(value);
    if (relation == u"不等于")
        return QStringLiteral("<>") + zn::sql::UpperQuoted(value);
    if (relation == u"包含")
        return QStringLiteral(" like ") + zn::sql::UpperContainsPattern(value);
    if (relation == u"不包含")
        return QStringLiteral(" not like ") + zn::sql::UpperContainsPattern(value);
    return {};
}

// The checks run in a fixed order (dates, partner, handler, product), and the first failing one
// wins. Equal start and end dates pass.
QString CheckTonJiConditions(const TonJiConditions& c)
{
    if (c.start > c.end)
        return QStringLiteral("统计时间段中止日应该大于等于起日！");
    QString refusal =
        GroupCheck(c.partner, QStringLiteral("选择了按往来单位名统计，则单位名称不能为空！"),
                   QStringLiteral("选择了按往来单位分类统计，则必须指定往来单位分类！"));
    if (refusal.isEmpty())
        refusal =
            GroupCheck(c.handler, QStringLiteral("选择了按经手人名统计，则经手人姓名不能为空！"),
                       QStringLiteral("选择了按经手人分类统计，则必须指定经手人分类！"));
    if (!refusal.isEmpty())
        return refusal;
    // A hidden or unticked product group is not checked at all.
    const ProductCondition& p = c.product;
    if (!p.visible || !p.on)
        return {};
    // Only the name is checked, whether or not "品名" is ticked.
    if (p.byProduct && p.name.trimmed().isEmpty())
        return QStringLiteral("选择了按商品名统计，则商品名不能为空！");
    if (!p.byProduct && p.code.trimmed().isEmpty())
        return QStringLiteral("选择了按商品分类统计，则必须指定商品分类！");
    return {};
}

// The Lines view puts the dates first and "yx = 1" last; the other views start with "yx = 1".
// Either way only valid notes are counted.
QString TonJiSqlTiaoJian(const TonJiConditions& c, TonJiView view)
{
    const QString d1 = zn::sql::DateLiteral(c.start);
    const QString d2 = zn::sql::DateLiteral(c.end);
    QString sql;
    if (view == TonJiView::Lines)
        sql = QStringLiteral(" where ywrq >= ") + d1 + QStringLiteral(" and ywrq <=") + d2 +
              QStringLiteral(" and yx = 1");
    else
        sql =
            QStringLiteral(" where yx = 1 and ywrq >= ") + d1 + QStringLiteral(" and ywrq <=") + d2;
    // An unset optional adds no filter. settled == true adds " and yjq = 1".
    if (c.settled)
        sql += QStringLiteral(" and yjq = ") + (*c.settled ? u'1' : u'0');
    // true keeps the audited notes ("sh is not null"), false the unaudited ones.
    if (c.audited)
        sql +=
            *c.audited ? QStringLiteral(" and sh is not null") : QStringLiteral(" and sh is null");
    sql += GroupSql(c.partner, QStringLiteral("khmc"), QStringLiteral("WLDWLBBH"), view);
    sql += GroupSql(c.handler, QStringLiteral("jsr"), QStringLiteral("YGLBBH"), view);
    const ProductCondition& p = c.product;
    // The product filter applies only to the line view. By product with neither "品名" nor "型号"
    // ticked, nothing is added.
    if (view == TonJiView::Lines && p.visible && p.on) {
        if (p.byProduct) {
            if (p.nameOn)
                sql += QStringLiteral(" and ") +
                       NameSql(QStringLiteral("spmc"), p.nameRelation, p.name, view);
            if (p.modelOn)
                sql += QStringLiteral(" and ") +
                       NameSql(QStringLiteral("xhgg"), p.modelRelation, p.model, view);
        } else if (p.withChildren) {
            sql += QStringLiteral(" and SPLBBH in (") + p.set + u')';
        } else {
            sql += QStringLiteral(" and SPLBBH = ") + zn::sql::Quoted(p.code);
        }
    }
    return sql;
}

// Builds one row sized to the record's fields. set skips any field the record lacks, and fields
// never set stay null.
zn::data::MemDataSet TonJiTiaoJianCds(const TonJiConditions& c)
{
    zn::data::MemDataSet cds = NewTonJiTiaoJianCds();
    QVariantList row(cds.fieldCount());
    const auto set = [&](const char* field, const QVariant& value) {
        const int i = cds.fieldIndex(QString::fromLatin1(field));
        if (i >= 0)
            row[i] = value;
    };
    set("QiRi", c.start);
    set("ZhiRi", c.end);
    set("ZangKuanZuangTai",
        c.settled ? (*c.settled ? QStringLiteral("已结清") : QStringLiteral("未结清")) : kAny);
    set("SenHeZuangTai",
        c.audited ? (*c.audited ? QStringLiteral("已审核") : QStringLiteral("未审核")) : kAny);
    // A hidden group's fields stay empty.
    const auto group = [&](const GroupCondition& g, const char* gx, const char* name,
                           const char* category, const char* children) {
        if (!g.visible)
            return;
        // An unticked group records kNone and kAny. The category path is recorded only when the
        // category radio is chosen, while "含子分类" is recorded whatever the radio.
        const bool byName = g.on && g.byName;
        set(gx, byName ? g.relation : kNone);
        set(name, byName ? g.name : kAny);
        set(category, g.on && !g.byName ? g.path : kAny);
        set(children, g.withChildren);
    };
    group(c.partner, "WangLaiDanWeiMinGx", "WangLaiDanWeiMin", "WangLaiDanWeiFenLei",
          "WangLaiDanWeiHanZiLei");
    group(c.handler, "JinSouRenMinGx", "JinSouRenMin", "JinSouRenFenLei", "JinSouRenHanZiLei");
    const ProductCondition& p = c.product;
    if (p.visible) {
        const bool byProduct = p.on && p.byProduct;
        set("PinMinGx", byProduct && p.nameOn ? p.nameRelation : kNone);
        set("PinMin", byProduct && p.nameOn ? p.name : kAny);
        set("XinHaoGx", byProduct && p.modelOn ? p.modelRelation : kNone);
        set("XinHao", byProduct && p.modelOn ? p.model : kAny);
        set("SangPinFenLei", p.on && !p.byProduct ? p.path : kAny);
        set("SangPinHanZiLei", p.withChildren);
    }
    // Appends the only row; the record is returned holding just this row.
    cds.appendRow(row);
    return cds;
}

}  // namespace zn::client
