/*
 * Each accessor returns a function-local static, made on first call and kept until exit.
 * ConfirmClose starts out true.
 */
#include "client/core/clientcontext.h"

namespace zn::client {

TAppInfo_vk& AppInfo()
{
    static TAppInfo_vk info;
    return info;
}

TZtInfo& ZtInfo()
{
    static TZtInfo info;
    return info;
}

TXtszInfo& XtszInfo()
{
    static TXtszInfo info;
    return info;
}

TUser& CurrentUser()
{
    static TUser user;
    return user;
}

bool& ConfirmClose()
{
    static bool confirm = true;
    return confirm;
}

}  // namespace zn::client
