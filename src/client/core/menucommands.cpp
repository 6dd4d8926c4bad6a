/*
 * Keeps at most one MenuEntry per MenuCmd in a function-local static array and ties each entry to
 * FormRegistry under entry.form. Registering first unregisters whatever the slot held, so a
 * replacement also removes the old form name from the registry. IsAvailable asks for both the slot
 * and the registry entry, so an entry whose form was taken out of FormRegistry some other way
 * reads as unavailable.
 */
#include "client/core/menucommands.h"

#include <array>
#include <optional>

namespace zn::client {

namespace {

// Indexed by MenuCmd.
constexpr std::array<const char*, kMenuCmdCount> kNames = {
    "XiTonSeZhi",       "CaoZuoYuanGuanLi",    "XiuGaiMiMa",          "BianHaoGuiZe",
    "SonHuoDanGuanLi",  "SangPinZiLiaoGuanLi", "WangLaiDanWeiGuanLi", "YuanGonZiLiaoGuanLi",
    "SonHuoMinXiTonJi", "SonHuoDanJuTonJi",    "MinXiAnRi",           "MinXiAnYue",
    "MinXiAnNian",      "MinXiAnKeHu",         "MinXiAnJinSouRen",    "MinXiAnSangPin",
    "ZenTiAnRi",        "ZenTiAnYue",          "ZenTiAnNian",         "ZenTiAnKeHu",
    "ZenTiAnJinSouRen", "WangLaiDanWeiXinXi",  "SangPinZiLiaoXinXi",  "YuanGonZiLiaoXinXi",
    "SonHuoDanXinXi",
};

// Built on the first call, so registrations made before the main window exists find the array
// ready.
std::array<std::optional<MenuEntry>, kMenuCmdCount>& Entries()
{
    static std::array<std::optional<MenuEntry>, kMenuCmdCount> entries;
    return entries;
}

std::optional<MenuEntry>& Slot(MenuCmd id)
{
    // id must be below kMenuCmdCount; there is no range check.
    return Entries()[std::size_t(id)];
}

}  // namespace

QString MenuName(MenuCmd id)
{
    return QString::fromLatin1(kNames[std::size_t(id)]);
}

void RegisterMenuForm(MenuCmd id, const MenuEntry& entry, FormFactory factory)
{
    Q_ASSERT(entry.kind != OpenKind::Action);
    UnregisterMenuEntry(id);
    FormRegistry::RegisterForm(entry.form, std::move(factory));
    Slot(id) = entry;
}

void RegisterMenuAction(MenuCmd id, const MenuEntry& entry, FormAction action)
{
    UnregisterMenuEntry(id);
    FormRegistry::RegisterAction(entry.form, std::move(action));
    Slot(id) = entry;
    // Set after the copy, so the stored kind is Action whatever the caller passed.
    Slot(id)->kind = OpenKind::Action;
}

void UnregisterMenuEntry(MenuCmd id)
{
    if (Slot(id))
        FormRegistry::Unregister(Slot(id)->form);
    Slot(id).reset();
}

const MenuEntry* FindMenuEntry(MenuCmd id)
{
    const std::optional<MenuEntry>& entry = Slot(id);
    return entry ? &*entry : nullptr;
}

bool IsAvailable(MenuCmd id)
{
    const MenuEntry* entry = FindMenuEntry(id);
    return entry != nullptr && FormRegistry::Has(entry->form);
}

}  // namespace zn::client
