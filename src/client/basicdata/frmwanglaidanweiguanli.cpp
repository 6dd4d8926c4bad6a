/*
 * Sets up the shared basic-data list for business partners by handing the base one Configure
 * record: captions, the wldwzl and wldwfl names, QxWangLaiDanWei, the editor's class name and
 * WangLaiDanWeiLbzdSetPro.
 */
#include "client/basicdata/frmwanglaidanweiguanli.h"

#include "client/core/lbzdsetpro.h"

namespace zn::client {

void TFrmWangLaiDanWeiGuanLi::ChuShiZhi()
{
    Configure({QStringLiteral("往来单位管理"), QStringLiteral("WldwGlSname"),
               QStringLiteral("WldwXzSname"), QStringLiteral("wldwzl"), QStringLiteral("wldwfl"),
               QxWangLaiDanWei, QStringLiteral("往来单位"),
               QStringLiteral("TFrmWangLaiDanWeiXinXi"), WangLaiDanWeiLbzdSetPro});
}

}  // namespace zn::client
