/*
 * Opens a registered form as a modal picker and copies out its choice. The first lambda accepts
 * only windows that are both TFrmBase and TPicker, and the second reads HadSelect and Selected
 * from the window.
 */
#include "client/core/picker.h"

#include "client/core/basefrm.h"
#include "client/core/formregistry.h"

namespace zn::client {

bool PickRecord(const QString& className, QWidget* owner, TDm1* dm, zn::data::MemDataSet& chosen)
{
    FormRequest request;
    request.owner = owner;
    request.dm = dm;
    request.modal = true;
    bool picked = false;
    FormRegistry::ExecModal(
        className, request,
        [](QDialog& window) {
            return qobject_cast<TFrmBase*>(&window) != nullptr &&
                   dynamic_cast<TPicker*>(&window) != nullptr;
        },
        [&](QDialog& window) {
            // A list whose first page cannot be loaded closes itself unpicked.
            const auto& picker = dynamic_cast<TPicker&>(window);
            picked = picker.HadSelect();
            if (picked)
                chosen = picker.Selected();
        });
    // Stays false when the filter rejects the window or the reading lambda never runs.
    return picked;
}

}  // namespace zn::client
