#pragma once

#include <cstdint>
#include <QString>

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

struct MenuCommand {
    // The name registered in FormRegistry: the window's class, or for the own password
    // "XiuGaiDangQianYongHuMiMa".
    const char* form;
    OpenKind kind;
    // Permission position checked before opening; 0: the window and the server check.
    std::uint8_t needQx = 0;
    // NewRecord: the section of the account set's settings file whose Boolean "IsShowModal"
    // (default true) picks a modal editor over a page; nullptr: always modal.
    const char* modalSection = nullptr;
};

const MenuCommand& Command(MenuCmd id);
QString FormName(MenuCmd id);
// Whether the command's window (or action) has been registered.
bool IsAvailable(MenuCmd id);

}  // namespace zn::client
