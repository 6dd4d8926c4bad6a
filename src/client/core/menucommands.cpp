#include "client/core/menucommands.h"

#include <array>

#include "client/core/formregistry.h"
#include "shared/contract.h"

namespace zn::client {

namespace {

using K = OpenKind;

// Indexed by MenuCmd.
constexpr std::array<MenuCommand, 25> kCommands = {{
    // The settings dialogs are refused before they open: without the right nothing in them
    // could be saved.
    {"TFrmXiTonSeZhi", K::Dialog, QxXiTonSeZhi},
    {"TFrmCaoZuoYuanGuanLi", K::Dialog, QxCaoZuoYuan},
    {"XiuGaiDangQianYongHuMiMa", K::Action},
    {"TFrmBianHaoBuiZe", K::Dialog, QxBianHaoGuiZe},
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
    {"TFrmWangLaiDanWeiXinXi", K::NewRecord, QxBasicDataFrom(QxWangLaiDanWei).ZlTjQx},
    {"TFrmSangPinZiLiaoXinXi", K::NewRecord, QxBasicDataFrom(QxSangPin).ZlTjQx},
    {"TFrmYuanGonZiLiaoXinXi", K::NewRecord, QxBasicDataFrom(QxYuanGon).ZlTjQx},
    {"TFrmSonHuoDanXinXi", K::NewRecord, QxDjTianJia, "ShdXxSname"},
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
