#pragma once

#include <memory>
#include <QHash>
#include <QString>
#include <vector>

#include "platform/dataset/memdataset.h"
#include "platform/report/evalcontext.h"
#include "platform/report/functionregistry.h"

namespace zn::report {

// The data a report is filled from: named datasets with a current row each, variables,
// built-in values, functions and totals. Expressions are bound against it once (Binder) and
// evaluated against it per row (EvalContext). Register datasets, variables and functions
// before binding.
class DataContext : public Binder, public EvalContext {
public:
    // With the standard functions; [Date] and [Time] are now, [Page] 1, [TotalPages] 1.
    DataContext();

    // The dataset is read in place and must outlive the context. Aliases map a caption
    // (单据编号) to a field name (DJBH); a field is found by alias first, then by name, both
    // ignoring case. Returns the dataset's index; its current row is the first.
    int addDataSet(const QString& name, const zn::data::MemDataSet* dataSet,
                   const QHash<QString, QString>& aliases = {});
    int dataSetIndex(const QString& name) const;  // ignoring case; -1 if none
    const zn::data::MemDataSet* dataSet(int index) const;
    // A row outside the dataset (-1 for a padding row) reads every field as NULL.
    void setRow(int dataSet, int row);
    int row(int dataSet) const;

    void setVariable(const QString& name, const Value& value);  // adds or replaces
    bool hasVariable(const QString& name) const;                // ignoring case
    void setBuiltin(Builtin b, const Value& value);
    FunctionRegistry& functions() { return m_functions; }
    const FunctionRegistry& functions() const { return m_functions; }

    // Totals. Each bound total belongs to the scope set when it was bound (the layout uses
    // one per band holding totals, so a page footer's totals reset per page and a group
    // footer's per group).
    void setAggregateScope(int scope) { m_scope = scope; }
    // The band that totals bound from now on without a band of their own run over (the data
    // band of the footer they stand in); empty: every band.
    void setDefaultAggregateBand(const QString& band) { m_defaultBand = band; }
    // Every total over `band` (and every total naming no band) takes in the current rows.
    void accumulate(const QString& band);
    void resetAggregates(int scope);
    void resetAllAggregates();
    int aggregateCount() const { return int(m_aggregates.size()); }
    const AggregateSpec& aggregateSpec(int slot) const { return m_aggregates[size_t(slot)].spec; }

    // Binder
    int bindName(const QString& dataSet, const QString& name, QString* error) override;
    int bindAggregate(const AggregateSpec& spec, QString* error) override;
    int bindFunction(const QString& name) override;

    // EvalContext
    Value nameValue(int slot) const override;
    Value builtinValue(Builtin b) const override;
    Value aggregateValue(int slot) const override;
    Value callFunction(int function, std::span<const Value> args) const override;

private:
    struct Source {
        QString name;
        const zn::data::MemDataSet* data = nullptr;
        QHash<QString, int> fields;  // case-folded alias or name -> column
        int row = 0;
    };
    struct Slot {
        int dataSet = -1;  // -1: a variable
        int index = 0;     // column, or variable
    };
    struct Aggregate {
        AggregateSpec spec;
        int scope = 0;
        Value sum;  // Sum, Avg; the least or greatest for Min, Max; an error sticks
        qint64 count = 0;
    };
    int fieldOf(const Source& s, const QString& name) const;
    int slotFor(int dataSet, int index);
    void take(Aggregate& a);
    static void clear(Aggregate& a);

    std::vector<Source> m_sources;
    std::vector<std::pair<QString, Value>> m_variables;
    std::vector<Slot> m_slots;
    std::vector<Aggregate> m_aggregates;
    Value m_builtins[5];
    FunctionRegistry m_functions;
    int m_scope = 0;
    QString m_defaultBand;
};

// The simple way to fill totals: every row of a dataset in turn as a row of `band`.
// The dataset's current row is restored.
void accumulateRows(DataContext& ctx, int dataSet, const QString& band);

}  // namespace zn::report
