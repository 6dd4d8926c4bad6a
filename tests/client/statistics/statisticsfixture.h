#pragma once

// Opening a statistics window in a test as the menu opens it.

#include <memory>
#include <QDate>
#include <QDialog>
#include <QTest>

#include "client/core/formregistry.h"
#include "client/statistics/frmtonjibase.h"
#include "platform/grid/datagrid.h"

namespace zn::test {

// The window className on dm, shown, once its grid has its columns (they come with the first
// load, just after the window shows); nullptr when it is no statistics window or they do not
// come. A valid today fixes the day the quick periods count from.
inline std::unique_ptr<zn::client::TFrmTonJiBase> OpenStatisticsWindow(zn::client::TDm1& dm,
                                                                       const QString& className,
                                                                       const QDate& today = {})
{
    zn::client::FormRequest request;
    request.dm = &dm;
    std::unique_ptr<QDialog> window(zn::client::FormRegistry::Create(className, request));
    auto* form = qobject_cast<zn::client::TFrmTonJiBase*>(window.get());
    if (form == nullptr)
        return nullptr;
    window.release();
    std::unique_ptr<zn::client::TFrmTonJiBase> owned(form);
    owned->setAttribute(Qt::WA_DeleteOnClose, false);
    if (today.isValid())
        owned->Panel->Today = [today] { return today; };
    owned->fIsShowModal = true;
    owned->ChuShiZhi();
    owned->resize(1100, 640);
    owned->show();
    if (!QTest::qWaitFor([&owned] { return owned->DbGrd1->columnCount() > 0; }, 20000))
        return nullptr;
    return owned;
}

}  // namespace zn::test
