#pragma once

#include <functional>
#include <QHash>
#include <QString>
#include <span>
#include <vector>

#include "platform/report/value.h"

namespace zn::report {

using ReportFunction = std::function<Value(std::span<const Value> args)>;

struct FunctionInfo {
    QString name;
    ReportFunction call;
    // What the designer's function picker shows.
    QString category;
    QString declaration;  // "function f数字转大写金额(xx: extended): string;"
    QString description;
};

// Functions templates may call, by name ignoring case. A name nobody registered is not an
// error: the call yields 0.
class FunctionRegistry {
public:
    // Replaces a function of the same name.
    void add(FunctionInfo f);
    void add(const QString& name, ReportFunction call)
    {
        add(FunctionInfo{name, std::move(call), {}, {}, {}});
    }

    int indexOf(const QString& name) const;  // -1 when none
    const FunctionInfo& at(int index) const { return m_functions[size_t(index)]; }
    const std::vector<FunctionInfo>& functions() const { return m_functions; }
    // What escapes a function becomes an error value.
    Value call(int index, std::span<const Value> args) const;

private:
    std::vector<FunctionInfo> m_functions;
    QHash<QString, int> m_index;  // case-folded name
};

// Round(x[, decimals]), Abs(x), Trim(s), Length(s), FormatFloat(pattern, x),
// FormatDateTime(pattern, d), in the category "标准函数".
void addStandardFunctions(FunctionRegistry& registry);

}  // namespace zn::report
