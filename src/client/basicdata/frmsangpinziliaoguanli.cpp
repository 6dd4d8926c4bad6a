/*
 * Configures the product list with its titles, registered names, record and category tables,
 * rights, and the editor class it opens for a record.
 */
#include "client/basicdata/frmsangpinziliaoguanli.h"

#include "client/core/lbzdsetpro.h"

namespace zn::client {

void TFrmSangPinZiLiaoGuanLi::ChuShiZhi()
{
    Configure({QStringLiteral("商品资料管理"), QStringLiteral("SpzlGlSname"),
               QStringLiteral("SpZlXzSname"), QStringLiteral("spzl"), QStringLiteral("spfl"),
               QxSangPin, QStringLiteral("商品资料"), QStringLiteral("TFrmSangPinZiLiaoXinXi"),
               SangPinLbzdSetPro});
}

}  // namespace zn::client
