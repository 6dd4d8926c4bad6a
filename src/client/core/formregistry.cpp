/*
 * A static name table maps each name to a factory that makes a window or an action that runs one.
 * ExecModal and OpenPage build on Create. They run the optional prepare, set fIsShowModal and call
 * ChuShiZhi on TFrmBase windows, then either exec the window and free it, or hand it to the page
 * host.
 */
#include "client/core/formregistry.h"

#include <memory>
#include <QDialog>
#include <QHash>
#include <QPointer>

#include "client/core/basefrm.h"
#include "client/core/pagehost.h"
#include "client/core/sujumukuai.h"

namespace zn::client {

namespace {

struct Entry {
    FormFactory factory;
    FormAction action;
};

QHash<QString, Entry>& Entries()
{
    static QHash<QString, Entry> entries;
    return entries;
}

}  // namespace

TDm1* FormRequest::DataModule() const
{
    return dm != nullptr ? dm : Dm1();
}

namespace FormRegistry {

void RegisterForm(const QString& name, FormFactory factory)
{
    // insert replaces any earlier entry, so one name holds either a factory or an action, never
    // both.
    Entries().insert(name, Entry{std::move(factory), {}});
}

void RegisterAction(const QString& name, FormAction action)
{
    Entries().insert(name, Entry{{}, std::move(action)});
}

void Unregister(const QString& name)
{
    Entries().remove(name);
}

bool Has(const QString& name)
{
    return Entries().contains(name);
}

QDialog* Create(const QString& name, const FormRequest& request)
{
    // An unknown name yields an empty Entry, whose null factory makes Create return nullptr.
    const Entry entry = Entries().value(name);
    return entry.factory ? entry.factory(request) : nullptr;
}

bool RunAction(const QString& name, const FormRequest& request)
{
    const Entry entry = Entries().value(name);
    if (!entry.action)
        return false;
    entry.action(request);
    return true;
}

bool ExecModal(const QString& name, const FormRequest& request,
               const std::function<bool(QDialog&)>& prepare,
               const std::function<void(QDialog&)>& finished)
{
    // The unique_ptr frees the window when prepare refuses it and after exec returns.
    std::unique_ptr<QDialog> window(Create(name, request));
    if (!window || (prepare && !prepare(*window)))
        return false;
    if (auto* form = qobject_cast<TFrmBase*>(window.get())) {
        form->fIsShowModal = true;
        form->ChuShiZhi();
    }
    const QPointer<QDialog> alive = window.get();
    window->exec();
    // A null pointer means the window was deleted during exec. Releasing it avoids a second
    // delete.
    if (alive.isNull()) {
        // It deleted itself on close.
        (void)window.release();
        return true;
    }
    if (finished)
        finished(*window);
    return true;
}

bool OpenPage(const QString& name, const FormRequest& request, TPageHost& host,
              const std::function<bool(QDialog&)>& prepare)
{
    std::unique_ptr<QDialog> window(Create(name, request));
    auto* form = qobject_cast<TFrmBase*>(window.get());
    // A window that is not a TFrmBase, or one that prepare refuses, is freed by the unique_ptr
    // when the function returns.
    if (form == nullptr || (prepare && !prepare(*window)))
        return false;
    form->fIsShowModal = false;
    form->ChuShiZhi();
    (void)window.release();
    host.OpenChildPage(form);
    return true;
}

}  // namespace FormRegistry

}  // namespace zn::client
