#pragma once

#include <cstdint>
#include <functional>
#include <QString>

class QDialog;
class QWidget;

namespace zn::client {

class TDm1;

// What an opener asks of a new window. A factory creates the window with owner as its parent
// and takes over the fields its class has; the opener sets fIsShowModal, calls ChuShiZhi and
// shows it as a child page or a modal dialog.
struct FormRequest {
    QWidget* owner = nullptr;
    // The data module the window works through (TFrmBase(dm, owner)).
    TDm1* dm = nullptr;
    bool modal = false;
    // DanJuXianShiFangShi of the editors: 2 opens a new record; 0 leaves the class default.
    int displayMode = 0;
    // CmdFormHwnd of the editors: Handle() of the form that asked; 0 for none.
    std::uint32_t cmdFormHandle = 0;
    // The main window's busy panel, for actions that call the server without a window.
    QWidget* busyPanel = nullptr;
};

using FormFactory = std::function<QDialog*(const FormRequest&)>;
using FormAction = std::function<void(const FormRequest&)>;

// Where the windows of the other client libraries are made known to the main window, which
// cannot depend on them: the client program registers each by the class name the menus use
// before the main window is created. A menu entry whose name has nothing registered is shown
// disabled.
namespace FormRegistry {

void RegisterForm(const QString& name, FormFactory factory);
// For menu entries that run a sequence of dialogs rather than open one window.
void RegisterAction(const QString& name, FormAction action);
void Unregister(const QString& name);
bool Has(const QString& name);
// A new window, or nullptr when name has no factory (or the factory made none).
QDialog* Create(const QString& name, const FormRequest& request);
// False when name has no action.
bool RunAction(const QString& name, const FormRequest& request);

}  // namespace FormRegistry

}  // namespace zn::client
