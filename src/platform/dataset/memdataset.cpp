/*
 * Holds a table in memory as field definitions plus rows of QVariant cells, one cell per field.
 * Each write through setValue, insertRow or copyByName passes through convert, which returns an
 * invalid variant (NULL) for values the field type cannot represent. A current-row cursor
 * (m_cursor, -1 for none) is shifted as rows are inserted and removed. That cursor is used by the
 * by-name accessors, append, deleteCurrent and locate. Rows can be copied between datasets by
 * field name, and sameData compares two datasets exactly, reporting the first difference as text.
 */
#include "platform/dataset/memdataset.h"

#include <cmath>
#include <limits>
#include <optional>
#include <QDateTime>

#include "platform/dataset/displayformat.h"
#include "platform/dataset/numtext_p.h"

namespace zn::data {

namespace {

// Bool counts as an integer here, so true converts to 1 for integer fields.
bool isIntegerType(int id)
{
    switch (id) {
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::Char:
        case QMetaType::SChar:
        case QMetaType::UChar:
        case QMetaType::Long:
        case QMetaType::ULong:
        case QMetaType::Bool:
            return true;
        default:
            return false;
    }
}

bool isFloatType(int id)
{
    return id == QMetaType::Double || id == QMetaType::Float;
}

// Gives an exact int64 or nothing. Decimals and doubles are rounded half away from zero and must
// land in range, and unsigned values above the int64 maximum are refused.
std::optional<std::int64_t> toInt64(const QVariant& v)
{
    const int id = v.metaType().id();
    if (v.metaType() == QMetaType::fromType<Decimal>()) {
        const auto d = v.value<Decimal>().tryRescaled(0);
        return d ? std::optional(d->units()) : std::nullopt;
    }
    if (isIntegerType(id))
        return v.toLongLong();
    if (id == QMetaType::ULongLong) {
        const qulonglong u = v.toULongLong();
        return u > qulonglong(std::numeric_limits<qint64>::max()) ? std::nullopt
                                                                  : std::optional(qint64(u));
    }
    if (isFloatType(id)) {
        const double x = v.toDouble();
        // 9.2e18 lies below the int64 maximum (about 9.22e18), so llround cannot overflow.
        if (!std::isfinite(x) || std::fabs(x) >= 9.2e18)
            return std::nullopt;
        return std::llround(x);
    }
    if (id == QMetaType::QString)
        return numtext::parseInt(QStringView(v.toString()).trimmed());
    return std::nullopt;
}

// Range check for the integer field types: Int16 and Int32 are stored as int, Int64 as qlonglong.
// Example: 40000 for an Int16 field is outside -32768..32767 and becomes NULL.
QVariant inRange(const QVariant& v, qint64 lo, qint64 hi, bool asInt)
{
    const auto x = toInt64(v);
    if (!x || *x < lo || *x > hi)
        return {};
    return asInt ? QVariant(int(*x)) : QVariant(qlonglong(*x));
}

QVariant toDouble(const QVariant& v)
{
    if (v.metaType() == QMetaType::fromType<Decimal>())
        return v.value<Decimal>().toDouble();
    const int id = v.metaType().id();
    // Types other than numbers and strings, such as dates, are refused instead of relying on
    // QVariant's own conversion.
    if (!isIntegerType(id) && id != QMetaType::ULongLong && !isFloatType(id) &&
        id != QMetaType::QString)
        return {};
    bool ok = false;
    const double x =
        id == QMetaType::QString ? v.toString().trimmed().toDouble(&ok) : v.toDouble(&ok);
    return ok ? QVariant(x) : QVariant();
}

QVariant toDecimal(const QVariant& v, int scale)
{
    std::optional<Decimal> d;
    const int id = v.metaType().id();
    if (v.metaType() == QMetaType::fromType<Decimal>())
        d = v.value<Decimal>();
    else if (isFloatType(id))
        d = Decimal::tryFromDouble(v.toDouble(), scale);
    else if (id == QMetaType::QString)
        d = Decimal::fromString(QStringView(v.toString()).trimmed());
    else if (const auto i = toInt64(v))
        d = Decimal::fromInt(*i);
    // Every source is brought to the field's scale, rounding half away from zero; a value that
    // does not fit becomes NULL.
    if (d)
        d = d->tryRescaled(scale);
    return d ? QVariant::fromValue(*d) : QVariant();
}

QVariant toBool(const QVariant& v)
{
    const int id = v.metaType().id();
    // As text only "true"/"false" in any case and "1"/"0" are recognised; any other text is NULL,
    // while numbers are true when non-zero.
    if (id == QMetaType::QString) {
        const QString s = v.toString().trimmed();
        if (s.compare(u"true", Qt::CaseInsensitive) == 0 || s == u"1")
            return true;
        if (s.compare(u"false", Qt::CaseInsensitive) == 0 || s == u"0")
            return false;
        return {};
    }
    if (isFloatType(id))
        return v.toDouble() != 0;
    const auto x = toInt64(v);
    return x ? QVariant(*x != 0) : QVariant();
}

QVariant toDate(const QVariant& v)
{
    QDate d;
    switch (v.metaType().id()) {
        case QMetaType::QDate:
            d = v.toDate();
            break;
        case QMetaType::QDateTime:
            // A date-time gives its calendar date in local time, so a UTC value near midnight can
            // land on another day.
            d = v.toDateTime().toLocalTime().date();
            break;
        case QMetaType::QString:
            d = QDate::fromString(v.toString().trimmed(), Qt::ISODate);
            break;
        default:
            break;
    }
    return d.isValid() ? QVariant(d) : QVariant();
}

QVariant toDateTime(const QVariant& v)
{
    QDateTime dt;
    switch (v.metaType().id()) {
        case QMetaType::QDateTime:
            dt = v.toDateTime();
            break;
        case QMetaType::QDate:
            dt = v.toDate().startOfDay();
            break;
        case QMetaType::QString:
            // Strings must be ISO 8601, optionally with milliseconds.
            dt = QDateTime::fromString(v.toString().trimmed(), Qt::ISODateWithMs);
            break;
        default:
            break;
    }
    // Stored date-times always use local time, whatever time spec the input had.
    if (dt.isValid() && dt.timeSpec() != Qt::LocalTime)
        dt = dt.toLocalTime();
    return dt.isValid() ? QVariant(dt) : QVariant();
}

QVariant toTime(const QVariant& v)
{
    QTime t;
    switch (v.metaType().id()) {
        case QMetaType::QTime:
            t = v.toTime();
            break;
        case QMetaType::QDateTime:
            t = v.toDateTime().toLocalTime().time();
            break;
        case QMetaType::QString:
            t = QTime::fromString(v.toString().trimmed(), Qt::ISODateWithMs);
            break;
        default:
            break;
    }
    return t.isValid() ? QVariant(t) : QVariant();
}

QVariant toText(const QVariant& v)
{
    if (v.metaType().id() == QMetaType::QString)
        return v;
    // Any type QVariant can turn into a string is accepted; other types become NULL.
    return v.canConvert<QString>() ? QVariant(v.toString()) : QVariant();
}

bool keyMatches(const QVariant& cell, const QVariant& key, const FieldDef& field,
                LocateOptions options)
{
    // NULL matches only NULL.
    if (!cell.isValid() || !key.isValid())
        return cell.isValid() == key.isValid();
    if (field.type == FieldType::String || field.type == FieldType::Memo) {
        const Qt::CaseSensitivity cs =
            options.caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive;
        const QString text = cell.toString();
        const QString k = key.toString();
        // Text fields compare as strings: with partialKey, key "ab" matches "Abc" only when
        // caseInsensitive is also set.
        return options.partialKey ? text.startsWith(k, cs) : text.compare(k, cs) == 0;
    }
    // The key is converted by the field's own rules, so text "12" finds an Int32 12; a key that
    // does not convert is NULL and matches no non-NULL cell.
    return cell == MemDataSet::convert(field, key);
}

}  // namespace

QVariant MemDataSet::convert(const FieldDef& field, const QVariant& v)
{
    if (!v.isValid())
        return {};
    switch (field.type) {
        case FieldType::String:
        case FieldType::Memo:
            return toText(v);
        case FieldType::Int16:
            return inRange(v, std::numeric_limits<qint16>::min(),
                           std::numeric_limits<qint16>::max(), true);
        case FieldType::Int32:
            return inRange(v, std::numeric_limits<qint32>::min(),
                           std::numeric_limits<qint32>::max(), true);
        case FieldType::Int64:
            return inRange(v, std::numeric_limits<qint64>::min(),
                           std::numeric_limits<qint64>::max(), false);
        case FieldType::Double:
            return toDouble(v);
        case FieldType::Decimal:
            return toDecimal(v, field.scale);
        case FieldType::Date:
            return toDate(v);
        case FieldType::DateTime:
            return toDateTime(v);
        case FieldType::Time:
            return toTime(v);
        case FieldType::Bool:
            return toBool(v);
    }
    return {};
}

// ---- structure

int MemDataSet::addField(FieldDef def)
{
    // Names are made unique, ignoring case, by appending _1, _2 and so on: adding "Qty" when "qty"
    // exists gives "Qty_1".
    const QString base = def.name;
    for (int n = 1; fieldIndex(def.name) >= 0; ++n)
        def.name = base + u'_' + QString::number(n);
    m_fields.push_back(std::move(def));
    // Existing rows get a NULL cell, so every row keeps one cell per field.
    for (auto& row : m_rows)
        row.emplace_back();
    return fieldCount() - 1;
}

int MemDataSet::fieldIndex(const QString& name) const
{
    for (int i = 0; i < fieldCount(); ++i)
        if (m_fields[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

void MemDataSet::clearFields()
{
    m_fields.clear();
    // Rows are cleared too, because their cells were laid out for the old fields.
    clearRows();
}

// ---- rows

void MemDataSet::clearRows()
{
    m_rows.clear();
    m_cursor = -1;
}

QVariant MemDataSet::value(int row, int col) const
{
    if (row < 0 || row >= rowCount() || col < 0 || col >= fieldCount())
        return {};
    return m_rows[row][col];
}

void MemDataSet::setValue(int row, int col, const QVariant& v)
{
    if (row < 0 || row >= rowCount() || col < 0 || col >= fieldCount())
        return;
    // An unconvertible value is stored as NULL rather than refused.
    m_rows[row][col] = convert(m_fields[col], v);
}

int MemDataSet::appendRow(const QVariantList& values)
{
    insertRow(rowCount(), values);
    return rowCount() - 1;
}

void MemDataSet::insertRow(int row, const QVariantList& values)
{
    // Out-of-range positions clamp to the start or end. Missing values stay NULL, and values
    // beyond the field count are ignored.
    row = std::clamp(row, 0, rowCount());
    std::vector<QVariant> cells(m_fields.size());
    for (int i = 0; i < fieldCount() && i < values.size(); ++i)
        cells[i] = convert(m_fields[i], values[i]);
    m_rows.insert(m_rows.begin() + row, std::move(cells));
    // A cursor at or after the insert point moves down to stay on its row; -1 stays -1 because row
    // is at least 0.
    if (m_cursor >= row)
        ++m_cursor;
}

void MemDataSet::removeRow(int row)
{
    if (row < 0 || row >= rowCount())
        return;
    m_rows.erase(m_rows.begin() + row);
    // Removing the current row leaves the cursor index unchanged, so it now refers to the row that
    // followed.
    if (m_cursor > row)
        --m_cursor;
    // An empty table always has cursor -1.
    if (isEmpty())
        m_cursor = -1;
}

void MemDataSet::copyByName(int row, const MemDataSet& src, int srcRow)
{
    for (int i = 0; i < fieldCount(); ++i) {
        // Fields are matched by name, ignoring case, and converted to this dataset's types; fields
        // that src lacks keep their current values.
        const int from = src.fieldIndex(m_fields[i].name);
        if (from >= 0)
            m_rows[row][i] = convert(m_fields[i], src.m_rows[srcRow][from]);
    }
}

int MemDataSet::appendRowFrom(const MemDataSet& src, int srcRow)
{
    // copyByName does no bounds checks, so the source row is validated here and in setRowFrom.
    if (srcRow < 0 || srcRow >= src.rowCount())
        return -1;
    const int row = appendRow();
    copyByName(row, src, srcRow);
    return row;
}

void MemDataSet::setRowFrom(int row, const MemDataSet& src, int srcRow)
{
    if (row >= 0 && row < rowCount() && srcRow >= 0 && srcRow < src.rowCount())
        copyByName(row, src, srcRow);
}

QString MemDataSet::displayText(int row, int col) const
{
    if (col < 0 || col >= fieldCount())
        return {};
    return formatValue(value(row, col), m_fields[col].type, m_fields[col].displayFormat);
}

// ---- cursor

void MemDataSet::moveTo(int row)
{
    // Any out-of-range row, including a negative one, leaves no current row.
    m_cursor = row >= 0 && row < rowCount() ? row : -1;
}

QVariant MemDataSet::fieldValue(const QString& name) const
{
    // An unknown name gives index -1, which value() turns into NULL; likewise setValue ignores it
    // in setFieldValue.
    return eof() ? QVariant() : value(m_cursor, fieldIndex(name));
}

void MemDataSet::setFieldValue(const QString& name, const QVariant& v)
{
    if (!eof())
        setValue(m_cursor, fieldIndex(name), v);
}

void MemDataSet::append()
{
    m_cursor = appendRow();
}

void MemDataSet::deleteCurrent()
{
    if (!eof())
        removeRow(m_cursor);
}

bool MemDataSet::matches(int row, const std::vector<int>& cols, const QVariantList& keys,
                         LocateOptions options) const
{
    for (size_t i = 0; i < cols.size(); ++i)
        if (!keyMatches(m_rows[row][cols[i]], keys[qsizetype(i)], m_fields[cols[i]], options))
            return false;
    return true;
}

bool MemDataSet::locate(const QStringList& fieldNames, const QVariantList& values,
                        LocateOptions options)
{
    // Names and values must pair up one to one, and an empty key list finds nothing; an unknown
    // field name also fails without moving the cursor.
    if (fieldNames.isEmpty() || fieldNames.size() != values.size())
        return false;
    std::vector<int> cols;
    for (const QString& name : fieldNames) {
        cols.push_back(fieldIndex(name));
        if (cols.back() < 0)
            return false;
    }
    // Linear scan from the first row. The cursor moves only on a match, so after a failed search
    // it stays where it was.
    for (int row = 0; row < rowCount(); ++row) {
        if (matches(row, cols, values, options)) {
            m_cursor = row;
            return true;
        }
    }
    return false;
}

// ---- comparison

namespace {

bool sameField(const FieldDef& a, const FieldDef& b)
{
    // Names compare case-sensitively here, unlike in fieldIndex. Size matters only for strings,
    // and scale only for decimals.
    return a.name == b.name && a.type == b.type &&
           (a.type != FieldType::String || a.size == b.size) &&
           (a.type != FieldType::Decimal || a.scale == b.scale);
}

QString describe(const QVariant& v)
{
    return v.isValid() ? QString::fromLatin1(v.typeName()) + u' ' + v.toString()
                       : QStringLiteral("NULL");
}

// Exact equality: same value class, and date-times also in the same millisecond.
bool sameCell(const QVariant& a, const QVariant& b)
{
    // The meta-types must match as well as the values, so an int cell holding 5 differs from a
    // qlonglong cell holding 5; two NULLs are equal.
    return a.isValid() == b.isValid() && (!a.isValid() || (a.metaType() == b.metaType() && a == b));
}

}  // namespace

bool MemDataSet::sameData(const MemDataSet& other, QString* difference) const
{
    // Stores the description when one is wanted and returns false, so each check can return it
    // directly.
    auto differ = [&](const QString& text) {
        if (difference)
            *difference = text;
        return false;
    };
    if (fieldCount() != other.fieldCount())
        return differ(
            QStringLiteral("field count %1 vs %2").arg(fieldCount()).arg(other.fieldCount()));
    // Fields are compared by position, so the same fields in another order count as different.
    for (int i = 0; i < fieldCount(); ++i)
        if (!sameField(m_fields[i], other.m_fields[i]))
            return differ(QStringLiteral("field %1 (%2 vs %3)")
                              .arg(i)
                              .arg(m_fields[i].name, other.m_fields[i].name));
    if (rowCount() != other.rowCount())
        return differ(QStringLiteral("row count %1 vs %2").arg(rowCount()).arg(other.rowCount()));
    // The scan goes row by row, and only the first differing cell is reported.
    for (int r = 0; r < rowCount(); ++r)
        for (int c = 0; c < fieldCount(); ++c)
            if (!sameCell(m_rows[r][c], other.m_rows[r][c]))
                return differ(QStringLiteral("row %1 field %2: %3 vs %4")
                                  .arg(r)
                                  .arg(m_fields[c].name, describe(m_rows[r][c]),
                                       describe(other.m_rows[r][c])));
    return true;
}

}  // namespace zn::data
