/*
 * Holds the state a report is evaluated against, and serves both binding and evaluation. Binding
 * turns a name into a slot (a dataset/column or variable pair that equal names share) and turns an
 * aggregate into an index into m_aggregates. Evaluation reads those slots against each dataset's
 * current row and each variable's current value. accumulate feeds the totals band by band by
 * evaluating each matching aggregate's argument against the current rows; totals are cleared per
 * scope or all at once. Datasets and variables must be registered before binding, since slots
 * store their positions.
 */
#include "platform/report/datacontext.h"

#include <QDateTime>

#include "platform/report/expression.h"

namespace zn::report {

DataContext::DataContext()
{
    addStandardFunctions(m_functions);
    const QDateTime now = QDateTime::currentDateTime();
    setBuiltin(Builtin::Date, Value::date(now.date()));
    setBuiltin(Builtin::Time, Value::time(now.time()));
    setBuiltin(Builtin::Page, Value::integer(1));
    setBuiltin(Builtin::TotalPages, Value::integer(1));
    setBuiltin(Builtin::Line, Value::integer(1));
}

// A null dataset is kept as a source without fields, so its name resolves but none of its fields
// do. Keys are case-folded. Aliases are inserted after the field names and replace any equal key;
// an alias whose target field is missing is dropped. Two sources may share a name, and lookups by
// name find the first.
int DataContext::addDataSet(const QString& name, const zn::data::MemDataSet* dataSet,
                            const QHash<QString, QString>& aliases)
{
    Source s;
    s.name = name;
    s.data = dataSet;
    if (dataSet) {
        for (int i = 0; i < dataSet->fieldCount(); ++i)
            s.fields.insert(dataSet->field(i).name.toCaseFolded(), i);
        // Aliases win over field names: templates address fields by their captions.
        for (auto it = aliases.begin(); it != aliases.end(); ++it) {
            const int col = dataSet->fieldIndex(it.value());
            if (col >= 0)
                s.fields.insert(it.key().toCaseFolded(), col);
        }
    }
    m_sources.push_back(std::move(s));
    return int(m_sources.size()) - 1;
}

// A linear, case-insensitive search in which the first match wins.
int DataContext::dataSetIndex(const QString& name) const
{
    for (size_t i = 0; i < m_sources.size(); ++i)
        if (m_sources[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

const zn::data::MemDataSet* DataContext::dataSet(int index) const
{
    return index >= 0 && size_t(index) < m_sources.size() ? m_sources[size_t(index)].data : nullptr;
}

// An out-of-range index is ignored. Any row value is accepted; it is checked only when a field is
// read.
void DataContext::setRow(int dataSet, int row)
{
    if (dataSet >= 0 && size_t(dataSet) < m_sources.size())
        m_sources[size_t(dataSet)].row = row;
}

int DataContext::row(int dataSet) const
{
    return dataSet >= 0 && size_t(dataSet) < m_sources.size() ? m_sources[size_t(dataSet)].row : -1;
}

// A matching name keeps its first spelling and its position, so slots already bound to it read the
// new value.
void DataContext::setVariable(const QString& name, const Value& value)
{
    for (auto& [n, v] : m_variables) {
        if (n.compare(name, Qt::CaseInsensitive) == 0) {
            v = value;
            return;
        }
    }
    m_variables.emplace_back(name, value);
}

bool DataContext::hasVariable(const QString& name) const
{
    for (const auto& [n, v] : m_variables)
        if (n.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

void DataContext::setBuiltin(Builtin b, const Value& value)
{
    m_builtins[static_cast<int>(b)] = value;
}

int DataContext::fieldOf(const Source& s, const QString& name) const
{
    return s.fields.value(name.toCaseFolded(), -1);
}

// Equal (dataset, index) pairs share one slot, so binding the same field twice gives the same
// number.
int DataContext::slotFor(int dataSet, int index)
{
    for (size_t i = 0; i < m_slots.size(); ++i)
        if (m_slots[i].dataSet == dataSet && m_slots[i].index == index)
            return int(i);
    m_slots.push_back({dataSet, index});
    return int(m_slots.size()) - 1;
}

// With a dataset name, the field must be in that dataset. A bare name tries the variables first,
// in the order they were added, then each dataset in registration order, so a variable hides a
// field of the same name.
int DataContext::bindName(const QString& dataSet, const QString& name, QString* error)
{
    if (!dataSet.isEmpty()) {
        const int ds = dataSetIndex(dataSet);
        if (ds < 0) {
            if (error)
                *error = QStringLiteral("没有数据集“%1”").arg(dataSet);
            return -1;
        }
        const int col = fieldOf(m_sources[size_t(ds)], name);
        if (col < 0) {
            if (error)
                *error = QStringLiteral("数据集“%1”中没有字段“%2”").arg(dataSet, name);
            return -1;
        }
        return slotFor(ds, col);
    }
    // A bare name: a variable, else the field of the first dataset that has it.
    for (size_t i = 0; i < m_variables.size(); ++i)
        if (m_variables[i].first.compare(name, Qt::CaseInsensitive) == 0)
            return slotFor(-1, int(i));
    for (size_t ds = 0; ds < m_sources.size(); ++ds) {
        const int col = fieldOf(m_sources[ds], name);
        if (col >= 0)
            return slotFor(int(ds), col);
    }
    if (error)
        *error = QStringLiteral("没有变量或字段“%1”").arg(name);
    return -1;
}

int DataContext::bindAggregate(const AggregateSpec& spec, QString* /*error*/)
{
    Aggregate a;
    a.spec = spec;
    if (a.spec.band.isEmpty())
        a.spec.band = m_defaultBand;
    a.scope = m_scope;
    clear(a);
    m_aggregates.push_back(std::move(a));
    return int(m_aggregates.size()) - 1;
}

int DataContext::bindFunction(const QString& name)
{
    return m_functions.indexOf(name);
}

Value DataContext::nameValue(int slot) const
{
    if (slot < 0 || size_t(slot) >= m_slots.size())
        return Value();
    const Slot& s = m_slots[size_t(slot)];
    // A variable slot holds the variable's position, and the value is read fresh on each call.
    if (s.dataSet < 0)
        return m_variables[size_t(s.index)].second;
    const Source& src = m_sources[size_t(s.dataSet)];
    // A null dataset, or a row outside the dataset such as the -1 of a padding row, yields a null
    // Value.
    if (!src.data || src.row < 0 || src.row >= src.data->rowCount())
        return Value();
    return Value::fromVariant(src.data->value(src.row, s.index));
}

Value DataContext::builtinValue(Builtin b) const
{
    return m_builtins[static_cast<int>(b)];
}

Value DataContext::callFunction(int function, std::span<const Value> args) const
{
    return m_functions.call(function, args);
}

// Once an error is stored, nothing more is taken. Without an argument, every call counts, so the
// total counts rows; with an argument, only values that are neither NULL nor an error are counted.
void DataContext::take(Aggregate& a)
{
    if (a.sum.isError())
        return;
    if (!a.spec.argument) {
        ++a.count;
        return;
    }
    const Value v = a.spec.argument->evaluate(*this);
    if (v.isError()) {
        a.sum = v;
        return;
    }
    if (v.isNull())
        return;  // NULLs neither add nor count, as in SQL
    switch (a.spec.kind) {
        case AggregateKind::Sum:
        case AggregateKind::Avg:
            // Text goes through multiply with integer 1 before it is added, so it enters the sum
            // the way multiply converts it.
            a.sum = add(a.sum, v.isString() ? multiply(v, Value::integer(1)) : v);
            break;
        case AggregateKind::Count:
            break;
        case AggregateKind::Min:
        case AggregateKind::Max: {
            // The first value taken seeds Min and Max.
            if (a.count == 0) {
                a.sum = v;
                break;
            }
            Value error;
            const auto c = compare(v, a.sum, &error);
            // A pair that cannot be compared stores the error compare reports. Otherwise the new
            // value replaces the kept one only when it is strictly smaller for Min or strictly
            // larger for Max. For Max with 5 kept and 7 taken, c > 0, so 7 is kept; equal values
            // leave the kept one.
            if (!c)
                a.sum = error;
            else if ((a.spec.kind == AggregateKind::Min) == (*c < 0) && *c != 0)
                a.sum = v;
            break;
        }
    }
    ++a.count;
}

void DataContext::accumulate(const QString& band)
{
    // Totals bound with no band take the rows of every band.
    for (Aggregate& a : m_aggregates)
        if (a.spec.band.isEmpty() || a.spec.band.compare(band, Qt::CaseInsensitive) == 0)
            take(a);
}

void DataContext::clear(Aggregate& a)
{
    a.count = 0;
    // Min and Max start null so that the first value can seed them; Sum, Avg and Count start at
    // integer 0.
    a.sum = a.spec.kind == AggregateKind::Min || a.spec.kind == AggregateKind::Max
                ? Value()
                : Value::integer(0);
}

void DataContext::resetAggregates(int scope)
{
    for (Aggregate& a : m_aggregates)
        if (a.scope == scope)
            clear(a);
}

void DataContext::resetAllAggregates()
{
    for (Aggregate& a : m_aggregates)
        clear(a);
}

// Avg divides the sum by the count of values taken: 10, NULL and 20 give 30 / 2 = 15. With nothing
// taken, Avg is 0 and Sum keeps its integer 0.
Value DataContext::aggregateValue(int slot) const
{
    if (slot < 0 || size_t(slot) >= m_aggregates.size())
        return Value();
    const Aggregate& a = m_aggregates[size_t(slot)];
    if (a.sum.isError())
        return a.sum;
    switch (a.spec.kind) {
        case AggregateKind::Count:
            return Value::integer(a.count);
        case AggregateKind::Avg:
            return a.count == 0 ? Value::integer(0) : divide(a.sum, Value::integer(a.count));
        default:
            return a.sum;
    }
}

// A null dataset does nothing. Rows 0 to rowCount - 1 are set in turn, so the totals see each row
// once before the saved row is put back.
void accumulateRows(DataContext& ctx, int dataSet, const QString& band)
{
    const zn::data::MemDataSet* data = ctx.dataSet(dataSet);
    if (!data)
        return;
    const int saved = ctx.row(dataSet);
    for (int r = 0; r < data->rowCount(); ++r) {
        ctx.setRow(dataSet, r);
        ctx.accumulate(band);
    }
    ctx.setRow(dataSet, saved);
}

}  // namespace zn::report
