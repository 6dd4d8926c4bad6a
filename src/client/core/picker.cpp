#include "client/core/picker.h"

#include <QPointer>

#include "client/core/basefrm.h"
#include "client/core/formregistry.h"

namespace zn::client {

bool PickRecord(const QString& className, QWidget* owner, TDm1* dm, zn::data::MemDataSet& chosen)
{
    FormRequest request;
    request.owner = owner;
    request.dm = dm;
    request.modal = true;
    QPointer<QDialog> window = FormRegistry::Create(className, request);
    auto* form = qobject_cast<TFrmBase*>(window.data());
    auto* picker = dynamic_cast<TPicker*>(window.data());
    if (form == nullptr || picker == nullptr) {
        delete window.data();
        return false;
    }
    form->fIsShowModal = true;
    form->ChuShiZhi();
    form->exec();
    // A list whose first page cannot be loaded closes itself; it is still ours to free.
    const bool picked = window != nullptr && picker->HadSelect();
    if (picked)
        chosen = picker->Selected();
    delete window.data();
    return picked;
}

}  // namespace zn::client
