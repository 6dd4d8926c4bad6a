#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <vector>

#include "platform/dataset/decimal.h"

namespace zn::data {

// Field types of a result set. A cell holds a QVariant of the type's value class:
// String/Memo QString, Int16/Int32 int, Int64 qlonglong, Double double, Decimal zn::data::Decimal
// (scale = FieldDef::scale), Date QDate, DateTime QDateTime (local time, milliseconds kept),
// Time QTime, Bool bool. An invalid QVariant is NULL.
enum class FieldType {
    String,
    Int16,
    Int32,
    Int64,
    Double,
    Decimal,
    Date,
    DateTime,
    Time,
    Bool,
    Memo
};

struct FieldDef {
    QString name;
    FieldType type = FieldType::String;
    int size = 0;   // String: width in characters (0 = unknown)
    int scale = 0;  // Decimal: number of decimals
    // How grids and reports show the value: "0.00" / "0." for numbers, "yyyy-mm-dd",
    // "yyyy-mm-dd hh:nn:ss" for dates (Delphi-style patterns; "nn" is minutes). Empty: plain.
    QString displayFormat;
};

struct LocateOptions {
    bool caseInsensitive = false;
    bool partialKey = false;  // string fields match when the value starts with the key
};

// An in-memory dataset: typed fields, rows, NULLs and a cursor. Field names are unique ignoring
// case: addField gives a repeated name the suffix _1, _2, ... It is plain data (no signals);
// DataSetModel adapts it for views.
class MemDataSet {
public:
    // ---- structure
    int addField(FieldDef def);  // returns the index; the name may have been made unique
    int fieldCount() const { return static_cast<int>(m_fields.size()); }
    const FieldDef& field(int index) const { return m_fields[index]; }
    int fieldIndex(const QString& name) const;  // ignoring case; -1 if none
    void setDisplayFormat(int index, const QString& format)
    {
        m_fields[index].displayFormat = format;
    }
    void clearFields();  // removes fields and rows

    // ---- rows
    int rowCount() const { return static_cast<int>(m_rows.size()); }
    bool isEmpty() const { return m_rows.empty(); }
    void clearRows();
    void reserveRows(int n) { m_rows.reserve(n); }
    QVariant value(int row, int col) const;
    bool isNull(int row, int col) const { return !value(row, col).isValid(); }
    // Converts to the field's value class; a value that cannot convert is stored as NULL.
    // Cells outside the dataset read as NULL and ignore writes.
    void setValue(int row, int col, const QVariant& v);
    int appendRow(const QVariantList& values = {});  // missing values NULL; returns the row
    void insertRow(int row, const QVariantList& values = {});
    void removeRow(int row);
    // Appends a row taking each field of src's row by name (ignoring case); fields src lacks
    // stay NULL. Returns the new row (-1 without appending when srcRow is not in src).
    int appendRowFrom(const MemDataSet& src, int srcRow);
    // Overwrites the fields of row that src also has, by name.
    void setRowFrom(int row, const MemDataSet& src, int srcRow);

    // Display text of a cell using the field's display format (NULL gives "").
    QString displayText(int row, int col) const;

    // v in the value class of the field (see FieldType); an invalid QVariant when it does not
    // convert: text that is no number or date, a number out of the type's range.
    static QVariant convert(const FieldDef& field, const QVariant& v);

    // ---- cursor (row index; -1 when there is no current row)
    int recNo() const { return m_cursor; }
    bool eof() const { return m_cursor < 0 || m_cursor >= rowCount(); }
    void first() { m_cursor = isEmpty() ? -1 : 0; }
    void last() { m_cursor = rowCount() - 1; }
    void next()
    {
        if (m_cursor < rowCount())
            ++m_cursor;
    }
    void moveTo(int row);  // a row outside the dataset leaves no current row
    QVariant fieldValue(const QString& name) const;  // current row; NULL when none
    void setFieldValue(const QString& name, const QVariant& v);
    void append();  // a NULL row at the end, made current
    // Removes the current row; the cursor stays on the next one (eof() after the last row).
    void deleteCurrent();
    // Moves to the first row whose fields equal the values; false (cursor unchanged) if none.
    bool locate(const QStringList& fieldNames, const QVariantList& values,
                LocateOptions options = {});

    // Value equality of structure and cells (display formats ignored), for tests.
    bool sameData(const MemDataSet& other, QString* difference = nullptr) const;

private:
    friend struct RowAccess;  // the packet readers fill rows without converting each value
    void copyByName(int row, const MemDataSet& src, int srcRow);
    bool matches(int row, const std::vector<int>& cols, const QVariantList& keys,
                 LocateOptions options) const;

    std::vector<FieldDef> m_fields;
    std::vector<std::vector<QVariant>> m_rows;
    int m_cursor = -1;
};

}  // namespace zn::data
