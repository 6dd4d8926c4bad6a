#include "client/core/menucommands.h"

#include <array>

#include "client/core/formregistry.h"

namespace zn::client {

namespace {

using K = OpenKind;

// Indexed by MenuCmd.
constexpr std::array<MenuCommand, 25> kCommands = {{
    {"TFrmXiTonSeZhi", K::Dialog},
    {"TFrmCaoZuoYuanGuanLi", K::Dialog},
    {"XiuGaiDangQianYongHuMiMa", K::Action},
    {"TFrmBianHaoBuiZe", K::Dialog},
    {"TFrmSonHuoDanGuanLi", K::ChildPage},
    {"TFrmSangPinZiLiaoGuanLi", K::ChildPage},
    {"TFrmWangLaiDanWeiGuanLi", K::ChildPage},
    {"TFrmYuanGonZiLiaoGuanLi", K::ChildPage},
    {"TFrmSonHuoMinXiTonJi", K::ChildPage},
    {"TFrmSonHuoDanJuTonJi", K::ChildPage},
    {"TFrmXiaoSouMinXiTonJiAnRi", K::ChildPage},
    {"TFrmXiaoSouMinXiTonJiAnYue", K::ChildPage},
    {"TFrmXiaoSouMinXiTonJiAnNian", K::ChildPage},
    {"TFrmXiaoSouMinxiTonJiAnKeHu", K::ChildPage},
    {"TFrmXiaoSouMinxiTonJiAnJinSouRen", K::ChildPage},
    {"TFrmXiaoSouMinxiTonJiAnSangPin", K::ChildPage},
    {"TFrmXiaoSouZenTiTonJiAnRi", K::ChildPage},
    {"TFrmXiaoSouZenTiTonJiAnYue", K::ChildPage},
    {"TFrmXiaoSouZenTiTonJiAnNian", K::ChildPage},
    {"TFrmXiaoSouZenTiTonJiAnKeHu", K::ChildPage},
    {"TFrmXiaoSouZenTiTonJiAnJinSouRen", K::ChildPage},
    {"TFrmWangLaiDanWeiXinXi", K::NewRecord, 27},
    {"TFrmSangPinZiLiaoXinXi", K::NewRecord, 21},
    {"TFrmYuanGonZiLiaoXinXi", K::NewRecord, 33},
    {"TFrmSonHuoDanXinXi", K::NewRecord, 8, "ShdXxSname"},
}};

static_assert(kCommands.size() == std::size_t(MenuCmd::SonHuoDanXinXi) + 1);

}  // namespace

const MenuCommand& Command(MenuCmd id)
{
    return kCommands[std::size_t(id)];
}

QString FormName(MenuCmd id)
{
    return QString::fromLatin1(Command(id).form);
}

bool IsAvailable(MenuCmd id)
{
    return FormRegistry::Has(FormName(id));
}

}  // namespace zn::client
