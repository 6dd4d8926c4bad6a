/*
 * Sets up the shared basic-data list for employees through one Configure record: captions, the
 * ygzl and ygfl names, QxYuanGon, the editor's class name and YuanGonLbzdSetPro.
 */
#include "client/basicdata/frmyuangonziliaoguanli.h"

#include "client/core/lbzdsetpro.h"

namespace zn::client {

void TFrmYuanGonZiLiaoGuanLi::ChuShiZhi()
{
    Configure({QStringLiteral("员工资料管理"), QStringLiteral("YgzlGlSname"),
               QStringLiteral("YgzlXzSname"), QStringLiteral("ygzl"), QStringLiteral("ygfl"),
               QxYuanGon, QStringLiteral("员工资料"), QStringLiteral("TFrmYuanGonZiLiaoXinXi"),
               YuanGonLbzdSetPro});
}

}  // namespace zn::client
