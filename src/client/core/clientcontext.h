#pragma once

// The client's program-wide values. They belong to the main thread: the polling thread never
// touches them.

#include "shared/tuser.h"
#include "shared/vkclasses.h"

namespace zn::client {

TAppInfo_vk& AppInfo();
TZtInfo& ZtInfo();
TXtszInfo& XtszInfo();
TUser& CurrentUser();
// Whether closing the main window asks first; cleared before every forced close.
bool& ConfirmClose();

}  // namespace zn::client
