#pragma once

#include <cstdint>
#include <QString>
#include <utility>

#include "client/core/formregistry.h"

namespace zn::client {

// How a menu entry shows its window.
enum class OpenKind : std::uint8_t {
    ChildPage,  // a new page inside the main window on every click
    Dialog,     // modal, freed when closed
    NewRecord,  // an editor on a new record: modal, or a page when its setting says so
    Action,     // a registered action (FormRegistry::RegisterAction)
};

// Everything the main menu and the graphic menu open. Both menus name these, so an entry and a
// picture button for the same window run the same opener.
enum class MenuCmd : std::uint8_t {
    XiTonSeZhi,
    CaoZuoYuanGuanLi,
    XiuGaiMiMa,
    BianHaoGuiZe,
    SonHuoDanGuanLi,
    SangPinZiLiaoGuanLi,
    WangLaiDanWeiGuanLi,
    YuanGonZiLiaoGuanLi,
    SonHuoMinXiTonJi,
    SonHuoDanJuTonJi,
    MinXiAnRi,
    MinXiAnYue,
    MinXiAnNian,
    MinXiAnKeHu,
    MinXiAnJinSouRen,
    MinXiAnSangPin,
    ZenTiAnRi,
    ZenTiAnYue,
    ZenTiAnNian,
    ZenTiAnKeHu,
    ZenTiAnJinSouRen,
    WangLaiDanWeiXinXi,
    SangPinZiLiaoXinXi,
    YuanGonZiLiaoXinXi,
    SonHuoDanXinXi,
};

inline constexpr int kMenuCmdCount = int(MenuCmd::SonHuoDanXinXi) + 1;

// The entry's name as the menus' object names carry it ("mi" and "sb" before it): the
// enumerator's.
QString MenuName(MenuCmd id);

// What the library that provides an entry's window says about it.
struct MenuEntry {
    MenuEntry(QString form, OpenKind kind = OpenKind::ChildPage, std::uint8_t needQx = 0,
              QString modalSection = {})
        : form(std::move(form)), kind(kind), needQx(needQx), modalSection(std::move(modalSection))
    {
    }

    // The name its window (or action) has in FormRegistry.
    QString form;
    OpenKind kind;
    // Permission position (QxPosition) checked before opening; 0: the window and the server
    // check.
    std::uint8_t needQx;
    // NewRecord: the section of the account set's settings file whose Boolean "IsShowModal"
    // (default true) picks a modal editor over a page; empty: always modal.
    QString modalSection;
};

// The client libraries register the entries they provide before the main window is built;
// core's menus show an entry nobody registered, disabled. Registering the entry registers its
// window (or action) under entry.form as well; a second registration replaces the first. An
// action's entry is of kind Action whatever entry.kind says.
void RegisterMenuForm(MenuCmd id, const MenuEntry& entry, FormFactory factory);
void RegisterMenuAction(MenuCmd id, const MenuEntry& entry, FormAction action);
// Takes the entry and its window (or action) away.
void UnregisterMenuEntry(MenuCmd id);
// nullptr when no library registered id.
const MenuEntry* FindMenuEntry(MenuCmd id);
// Whether id is registered and its window (or action) is there to open.
bool IsAvailable(MenuCmd id);

}  // namespace zn::client
