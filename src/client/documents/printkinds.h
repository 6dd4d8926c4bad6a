#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include "platform/dataset/memdataset.h"

// What the template kinds, the print windows and the statistics views agree on: which print
// window serves a template kind, and the one-row conditions record "统计条件" of the reports.
namespace zn::client {

// The print window class of a template kind ("ShdMb" -> "TFrmSonHuoDanDaYin"); empty for a
// kind nobody prints.
QString PrintClassOfKind(const QString& kind);
// Every template kind, in the order of the menus.
QStringList PrintKinds();

// The conditions record of the statistics views: its fields (QiRi, ZhiRi, ...) and no row.
zn::data::MemDataSet NewTonJiTiaoJianCds();
// Caption -> field of the conditions record, so that templates write 统计条件.起日.
const QHash<QString, QString>& TonJiTiaoJianAliases();

}  // namespace zn::client
