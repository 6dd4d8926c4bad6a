#pragma once

// What client and server agree on besides the records: the sync commands, the permission
// positions, the placeholders of a new note and how a client reaches a server out of the box. Both
// programs take these from here so that a number never drifts between them.

#include <cstdint>

// Data-sync commands (TCommandInfo::MessageID).
enum SyncCommand : std::int32_t {
    CmdZangTaoAdded = 1128,   // an account set was created; Par1 holds its row
    CmdCategoryAdded = 1131,  // Par1 parent category, Par2 category table
    CmdCategoryRenamed = 1132,
    CmdCategoryDeleted = 1133,
    CmdRecordAdded = 1134,      // Par1 table
    CmdRecordChanged = 1135,    // Par1 table
    CmdRecordDeleted = 1136,    // Par1 table, Par2 key
    CmdBatchSettled = 1137,     // Par1 document header table
    CmdXtszChanged = 1138,      // NeiRon[0]: the settings row
    CmdOperatorAdded = 1139,    // Par1 operator
    CmdQxChanged = 1140,        // Par1 operator, Par2 the new permission string
    CmdOperatorRemoved = 1141,  // Par1 operator
    // Sent by the server in place of commands it had to drop from a session's full queue, and to
    // every session of an account set restored from a backup: the client has missed changes and
    // reloads what it shows.
    CmdCatchUp = 1142,
};

// Permission positions of TUser::QuanXian, counted from 1.
enum QxPosition : std::uint8_t {
    QxStart = 1,
    QxNone = 2,  // no permission needed
    QxXiTonSeZhi = 3,
    QxCaoZuoYuan = 4,
    QxBianHaoGuiZe = 5,
    QxBeiFen = 6,
    QxHuiFu = 7,
    QxDjTianJia = 8,
    QxDjXiuGai = 9,
    QxDjSanCu = 10,
    QxDjSenHe = 11,
    QxDjFanSen = 12,
    QxDjDaYin = 13,
    QxDjZuoFei = 14,
    QxDjHuiFu = 15,
    QxDjSouKuan = 16,
    QxDjYouHui = 17,
    QxDjPiLiangJieZang = 18,
    QxSangPin = 19,        // first of the six product positions
    QxWangLaiDanWei = 25,  // first of the six partner positions
    QxYuanGon = 31,        // first of the six employee positions
    QxDuiZang = 37,
    QxXiaoSouTonJi = 38,
    QxLunTanFaTie = 39,  // the forum's three, never built: checked by nothing
    QxLunTanHuiTie = 40,
    QxLunTanSanTie = 41,
    QxEnd = 42,
};

// The six positions of one kind of basic data, in the catalogue's order from its first one.
struct QxBasicData {
    std::uint8_t FlTjQx;  // add category
    std::uint8_t FlXgQx;  // rename category
    std::uint8_t ZlTjQx;  // add record
    std::uint8_t ZlXgQx;  // change record
    std::uint8_t ZlScQx;  // delete records and categories
    std::uint8_t ZlDyQx;  // print (checked by nothing)
};

constexpr QxBasicData QxBasicDataFrom(QxPosition first)
{
    const auto p = static_cast<std::uint8_t>(first);
    return {p,
            std::uint8_t(p + 1),
            std::uint8_t(p + 2),
            std::uint8_t(p + 3),
            std::uint8_t(p + 4),
            std::uint8_t(p + 5)};
}

// What the server replaces, in the statements that save a new note, with the serial number and
// the document number it draws.
inline constexpr char kSerialPlaceholder[] = "||L|S|H||";
inline constexpr char kNumberPlaceholder[] = "||D|J|B|H||";

// A fresh client and a fresh server meet with these.
inline constexpr int kDefaultServerPort = 1687;
inline constexpr const char* kDefaultConnectionPassword = "57396148";

// The server's refusal of a note's save when the note was saved by someone else after the
// editor read it; the editor shows it as it stands.
inline constexpr const char* kNoteChangedByOther = "此单据已被其他用户修改，请关闭后重新打开。";
