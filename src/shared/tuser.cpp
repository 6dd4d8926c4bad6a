/*
 * Holds the permission-name table, the operator record's conversion to and from a four-string wire
 * array, and the permission check. A permission is a 1-based position whose flag is the character
 * one place earlier in QuanXian, and QxName maps the same positions to the names messages show.
 */
#include "shared/tuser.h"

#include <array>

namespace {

// Index 0 is unused so that the table reads by position.
constexpr std::array<const char*, QxCount + 1> kQxNames = {
    "",
    "起",
    "无需",
    "系统设置",
    "操作员管理",
    "编号规则设置",
    "数据备份",
    "数据恢复",
    "送货单添加",
    "送货单修改",
    "送货单删除",
    "送货单审核",
    "送货单反审",
    "送货单打印",
    "送货单作废",
    "送货单恢复",
    "送货单收款",
    "送货单优惠",
    "送货单批量结账",
    "商品分类添加",
    "商品分类修改",
    "商品添加",
    "商品修改",
    "商品删除",
    "商品资料打印",
    "往来单位分类添加",
    "往来单位分类修改",
    "往来单位添加",
    "往来单位修改",
    "往来单位删除",
    "往来单位资料打印",
    "员工分类添加",
    "员工分类修改",
    "员工添加",
    "员工修改",
    "员工删除",
    "员工资料打印",
    "送货单据对账",
    "销售情况统计",
    "论坛发贴",
    "论坛回贴",
    "论坛删贴",
    "止",
};

}  // namespace

QString QxName(int index)
{
    if (index < 1 || index > QxCount)
        return {};
    // Index is already 1..42 and the table has 43 entries, so the lookup stays inside it.
    return QString::fromUtf8(kQxNames[static_cast<std::size_t>(index)]);
}

// ---- TUser

void TUser::ToOle(WireValue& v) const
{
    // The order ID, Name, Pass, QuanXian is the order FromOle reads elements 0..3 in.
    v = WireValue::array(0, {ID, Name, Pass, QuanXian});
}

WireValue TUser::ToOle() const
{
    WireValue v;
    ToOle(v);
    return v;
}

void TUser::FromOle(const WireValue& v)
{
    // Read all four before assigning, so a short array leaves the user unchanged.
    QString id = v.at(0).toString();
    QString name = v.at(1).toString();
    QString pass = v.at(2).toString();
    QString qx = v.at(3).toString();
    ID = std::move(id);
    Name = std::move(name);
    Pass = std::move(pass);
    QuanXian = std::move(qx);
}

bool TUser::GetQuanXian(std::uint8_t index) const
{
    // Index 0 and anything above 42 are no permission, whatever QuanXian holds.
    if (index == 0 || index > QxCount)
        return false;
    if (index == QxNone)
        return true;
    // Position n is character n-1: with QuanXian "101", index 3 reads '1' and gives true, while
    // index 4 fails the size test and gives false. QxNone returned true above without reading the
    // string.
    return QuanXian.size() >= index && QuanXian.at(index - 1) == QLatin1Char('1');
}
