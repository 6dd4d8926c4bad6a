#include "client/core/formregistry.h"

#include <QDialog>
#include <QHash>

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

namespace FormRegistry {

void RegisterForm(const QString& name, FormFactory factory)
{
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

}  // namespace FormRegistry

}  // namespace zn::client
