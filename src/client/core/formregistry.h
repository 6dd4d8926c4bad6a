#pragma once

#include <cstdint>
#include <functional>
#include <QString>

class QDialog;
class QWidget;

namespace zn::client {

class TDm1;
class TPageHost;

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

    // dm, or the program's data module (Dm1()) when none was given; nullptr when neither is.
    TDm1* DataModule() const;
};

using FormFactory = std::function<QDialog*(const FormRequest&)>;
using FormAction = std::function<void(const FormRequest&)>;

// The factory of a window made as T(dm, owner); it makes none without a data module.
template <class T>
QDialog* NewForm(const FormRequest& request)
{
    TDm1* dm = request.DataModule();
    return dm != nullptr ? new T(*dm, request.owner) : nullptr;
}

// Where the windows of the other client libraries are made known to core and to each other,
// which cannot depend on them: each library registers its windows by class name (a menu entry's
// window through RegisterMenuForm, see menucommands.h) before the main window is created.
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

// Opens the window registered as name as a modal dialog, the one way every opener does it:
// prepare (when given) sets the opener's fields and may refuse the window; a TFrmBase then gets
// fIsShowModal and ChuShiZhi; after exec(), finished (when given) reads the result while the
// window still lives. The window is freed on every path, also when it deleted itself on close.
// False when nothing was made or prepare refused it.
bool ExecModal(const QString& name, const FormRequest& request,
               const std::function<bool(QDialog&)>& prepare = {},
               const std::function<void(QDialog&)>& finished = {});
// Opens the window registered as name as a child page of host: prepare as for ExecModal, then
// fIsShowModal false and ChuShiZhi; the page area owns it from there. Only a TFrmBase can be a
// page: anything else is freed. False when nothing was opened.
bool OpenPage(const QString& name, const FormRequest& request, TPageHost& host,
              const std::function<bool(QDialog&)>& prepare = {});

}  // namespace FormRegistry

}  // namespace zn::client
