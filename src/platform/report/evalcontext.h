#pragma once

#include <memory>
#include <QString>
#include <span>

#include "platform/report/value.h"

namespace zn::report {

class Expression;

// Values the layout knows: [Page], [TotalPages] (per master row when numbering restarts),
// [Date], [Time] and [Line] (row number in its band, from 1).
enum class Builtin { Page, TotalPages, Date, Time, Line };

enum class AggregateKind { Sum, Count, Avg, Min, Max };

// SUM(expr, band) and its kin as found in an expression. The layout feeds the argument the
// rows of the band and hands back the total through EvalContext::aggregateValue.
struct AggregateSpec {
    AggregateKind kind = AggregateKind::Sum;
    std::shared_ptr<const Expression> argument;  // null for COUNT(band)
    QString band;  // empty: the data band the total belongs to, as the layout decides
};

// Resolves what an expression names, once, before it is evaluated row after row.
class Binder {
public:
    virtual ~Binder() = default;
    // A slot for dataSet.name (dataSet empty for a bare name: a variable or a field of any
    // dataset), or -1 with the message the preview shows instead of the value (error may be
    // null).
    virtual int bindName(const QString& dataSet, const QString& name, QString* error) = 0;
    virtual int bindAggregate(const AggregateSpec& spec, QString* error) = 0;
    // -1 when no function of that name (ignoring case) is registered: the call gives 0.
    virtual int bindFunction(const QString& name) = 0;
};

// What a bound expression reads while it is evaluated.
class EvalContext {
public:
    virtual ~EvalContext() = default;
    virtual Value nameValue(int slot) const = 0;
    virtual Value builtinValue(Builtin b) const = 0;
    virtual Value aggregateValue(int slot) const = 0;
    virtual Value callFunction(int function, std::span<const Value> args) const = 0;
};

}  // namespace zn::report
