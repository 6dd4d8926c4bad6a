/*
 * Holds the table of permission check boxes that the permission dialog lays out, and converts
 * between that dialog and the stored permission string. Each box carries the 1-based character
 * position it controls in that string, so its character index is position - 1. PaddedQuanXian
 * prepares a stored string for reading. SavedQuanXian builds the string to store from the caller's
 * predicate over positions. The basic-data boxes take their positions from QxBasicDataFrom for
 * QxSangPin, QxWangLaiDanWei and QxYuanGon.
 */
#include "client/settings/quanxianbiao.h"

#include <array>

#include "shared/contract.h"
#include "shared/tuser.h"

namespace zn::client {

namespace {

// Group captions in UTF-8. Each box names its group box through one of these pointers.
constexpr const char* kShd = "送货单管理";
constexpr const char* kQiTa = "其它项目";
constexpr const char* kSp = "商品资料管理";
constexpr const char* kDw = "往来单位管理";
constexpr const char* kYg = "员工资料管理";
constexpr const char* kLt = "公司论坛";

// clang-format off
constexpr QxBasicData kSpQx = QxBasicDataFrom(QxSangPin);
constexpr QxBasicData kDwQx = QxBasicDataFrom(QxWangLaiDanWei);
constexpr QxBasicData kYgQx = QxBasicDataFrom(QxYuanGon);
// The count 36 matches the rows listed (13 + 5 + 5 + 5 + 5 + 3). A row that omits the fifth member
// takes forum = false.
constexpr std::array<QxCheckBox, 36> kBoxes = {{
    {QxDjTianJia,        "chkShdTj",      "添加",             kShd},
    {QxDjXiuGai,         "chkShdXg",      "修改",             kShd},
    {QxDjSanCu,          "chkShdSc",      "删除",             kShd},
    {QxDjSenHe,          "ChkShdSh",      "审核",             kShd},
    {QxDjFanSen,         "ChkShdFs",      "反审",             kShd},
    {QxDjDaYin,          "ChkShdDy",      "打印",             kShd},
    {QxDjZuoFei,         "chkShdZf",      "作废",             kShd},
    {QxDjHuiFu,          "chkShdHf",      "恢复",             kShd},
    {QxDjSouKuan,        "ChkShdSk",      "收款",             kShd},
    {QxDjYouHui,         "ChkShdYh",      "优惠",             kShd},
    {QxDjPiLiangJieZang, "ChkPljz",       "批量结账",         kShd},
    {QxDuiZang,          "ChkShdDuiZang", "对账",             kShd},
    {QxXiaoSouTonJi,     "ChktonJi",      "销售统计",         kShd},
    {kSpQx.FlTjQx,       "ChkSpFlTj",     "分类添加",         kSp},
    {kSpQx.FlXgQx,       "ChkSpFlXg",     "分类修改",         kSp},
    {kSpQx.ZlTjQx,       "ChkSpTj",       "资料添加",         kSp},
    {kSpQx.ZlXgQx,       "ChkSpXg",       "资料修改",         kSp},
    {kSpQx.ZlScQx,       "ChkSpSc",       "分类/资料删除",    kSp},
    {kDwQx.FlTjQx,       "ChkDwFlTj",     "分类添加",         kDw},
    {kDwQx.FlXgQx,       "ChkDwFlXg",     "分类修改",         kDw},
    {kDwQx.ZlTjQx,       "ChkDwTj",       "资料添加",         kDw},
    {kDwQx.ZlXgQx,       "ChkDwXg",       "资料修改",         kDw},
    {kDwQx.ZlScQx,       "ChkDwSc",       "分类/资料删除",    kDw},
    {kYgQx.FlTjQx,       "ChkYgFlTj",     "分类添加",         kYg},
    {kYgQx.FlXgQx,       "ChkYgFlXg",     "分类修改",         kYg},
    {kYgQx.ZlTjQx,       "ChkYgTj",       "资料添加",         kYg},
    {kYgQx.ZlXgQx,       "ChkYgXg",       "资料修改",         kYg},
    {kYgQx.ZlScQx,       "ChkYgSc",       "分类/资料删除",    kYg},
    {QxXiTonSeZhi,       "chkXtsz",       "系统设置",         kQiTa},
    {QxCaoZuoYuan,       "ChkCzygl",      "操作员管理",       kQiTa},
    {QxBianHaoGuiZe,     "chkDjbhgzsz",   "单据编号规则设置", kQiTa},
    {QxBeiFen,           "chkSjbf",       "数据备份",         kQiTa},
    {QxHuiFu,            "chkSjhf",       "数据恢复",         kQiTa},
    {QxLunTanFaTie,      "ChkFt",         "发主题贴",         kLt, true},
    {QxLunTanHuiTie,     "ChkHt",         "回贴",             kLt, true},
    {QxLunTanSanTie,     "ChkSt",         "删贴",             kLt, true},
}};
// clang-format on

}  // namespace

std::span<const QxCheckBox> QxCheckBoxes()
{
    return kBoxes;
}

QString PaddedQuanXian(const QString& qx)
{
    // Pads with '0' up to QxCount characters. For a QxCount of 42, a 40-character string gains two
    // '0's, and an empty string becomes 42 '0's.
    return qx.size() >= QxCount ? qx : qx + QString(QxCount - qx.size(), QLatin1Char('0'));
}

QString SavedQuanXian(const std::function<bool(std::uint8_t position)>& granted)
{
    // Every position starts as '0', so positions without a box are saved as not granted.
    QString qx(QxCount, QLatin1Char('0'));
    for (const QxCheckBox& box : kBoxes) {
        // Forum boxes are skipped before granted is asked, so their positions stay '0' whatever
        // the predicate answers. Position p sets character p - 1.
        if (!box.forum && granted(box.position))
            qx[box.position - 1] = QLatin1Char('1');
    }
    return qx;
}

}  // namespace zn::client
