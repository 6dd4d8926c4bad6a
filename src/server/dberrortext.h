#pragma once

#include <QString>

#include "platform/db/dberror.h"

namespace zn::server {

// What a user reads of a failed client statement: a Chinese sentence chosen by the kind of
// failure, never the engine's own (English) text, which belongs in the log. A violated key keeps
// the words the client windows recognise it by ("PRIMARY or UNIQUE KEY", "FOREIGN KEY" with the
// constraint's name, "CtrlMemberCanNotDelete") in brackets at the end.
QString UserErrorText(const zn::db::DbError& e);

}  // namespace zn::server
