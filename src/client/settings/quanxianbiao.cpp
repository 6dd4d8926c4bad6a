#include "client/settings/quanxianbiao.h"

#include <array>

#include "shared/tuser.h"

namespace zn::client {

namespace {

constexpr const char* kShd = "送货单管理";
constexpr const char* kQiTa = "其它项目";
constexpr const char* kSp = "商品资料管理";
constexpr const char* kDw = "往来单位管理";
constexpr const char* kYg = "员工资料管理";
constexpr const char* kLt = "公司论坛";

// clang-format off
constexpr std::array<QxCheckBox, 36> kBoxes = {{
    {8,  "chkShdTj",      "添加",             kShd},
    {9,  "chkShdXg",      "修改",             kShd},
    {10, "chkShdSc",      "删除",             kShd},
    {11, "ChkShdSh",      "审核",             kShd},
    {12, "ChkShdFs",      "反审",             kShd},
    {13, "ChkShdDy",      "打印",             kShd},
    {14, "chkShdZf",      "作废",             kShd},
    {15, "chkShdHf",      "恢复",             kShd},
    {16, "ChkShdSk",      "收款",             kShd},
    {17, "ChkShdYh",      "优惠",             kShd},
    {18, "ChkPljz",       "批量结账",         kShd},
    {37, "ChkShdDuiZang", "对账",             kShd},
    {38, "ChktonJi",      "销售统计",         kShd},
    {19, "ChkSpFlTj",     "分类添加",         kSp},
    {20, "ChkSpFlXg",     "分类修改",         kSp},
    {21, "ChkSpTj",       "资料添加",         kSp},
    {22, "ChkSpXg",       "资料修改",         kSp},
    {23, "ChkSpSc",       "分类/资料删除",    kSp},
    {25, "ChkDwFlTj",     "分类添加",         kDw},
    {26, "ChkDwFlXg",     "分类修改",         kDw},
    {27, "ChkDwTj",       "资料添加",         kDw},
    {28, "ChkDwXg",       "资料修改",         kDw},
    {29, "ChkDwSc",       "分类/资料删除",    kDw},
    {31, "ChkYgFlTj",     "分类添加",         kYg},
    {32, "ChkYgFlXg",     "分类修改",         kYg},
    {33, "ChkYgTj",       "资料添加",         kYg},
    {34, "ChkYgXg",       "资料修改",         kYg},
    {35, "ChkYgSc",       "分类/资料删除",    kYg},
    {3,  "chkXtsz",       "系统设置",         kQiTa},
    {4,  "ChkCzygl",      "操作员管理",       kQiTa},
    {5,  "chkDjbhgzsz",   "单据编号规则设置", kQiTa},
    {6,  "chkSjbf",       "数据备份",         kQiTa},
    {7,  "chkSjhf",       "数据恢复",         kQiTa},
    {39, "ChkFt",         "发主题贴",         kLt, true},
    {40, "ChkHt",         "回贴",             kLt, true},
    {41, "ChkSt",         "删贴",             kLt, true},
}};
// clang-format on

}  // namespace

std::span<const QxCheckBox> QxCheckBoxes()
{
    return kBoxes;
}

QString PaddedQuanXian(const QString& qx)
{
    return qx.size() >= QxCount ? qx : qx + QString(QxCount - qx.size(), QLatin1Char('0'));
}

QString SavedQuanXian(const std::function<bool(std::uint8_t position)>& granted)
{
    QString qx(QxCount, QLatin1Char('0'));
    for (const QxCheckBox& box : kBoxes) {
        if (!box.forum && granted(box.position))
            qx[box.position - 1] = QLatin1Char('1');
    }
    return qx;
}

}  // namespace zn::client
