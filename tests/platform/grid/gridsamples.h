/*
 * Builders shared by the grid tests: `field`, `dec` and `column` fill in a `FieldDef`, a decimal
 * `QVariant` or a `GridColumn` from plain C strings. `deliveryNotes` uses them to make a
 * `MemDataSet` of seven fields with generated rows, and `addDeliveryColumns` gives a grid one
 * column per field, matched by field name, with fixed widths. The tests add those widths up when
 * they check frozen-column geometry.
 */
#pragma once

#include <QDateTime>

#include "platform/dataset/memdataset.h"
#include "platform/grid/datagrid.h"

namespace zn::grid::test {

// Only name, type, scale and display format are set; every other `FieldDef` member keeps its
// default. `scale` and `format` stay 0 and empty unless given.
inline data::FieldDef field(const char* name, data::FieldType type, int scale = 0,
                            const char* format = "")
{
    data::FieldDef f;
    f.name = QString::fromUtf8(name);
    f.type = type;
    f.scale = scale;
    f.displayFormat = QString::fromUtf8(format);
    return f;
}

inline QVariant dec(const char* text)
{
    // The parsed `Decimal` is wrapped in a `QVariant` so it can sit in a row beside ints, dates
    // and strings.
    return QVariant::fromValue(*data::Decimal::fromString(QString::fromUtf8(text)));
}

// Unless told otherwise, a column is 80 wide, visible and not a check box.
inline GridColumn column(const char* fieldName, const char* caption, int width = 80,
                         bool visible = true, bool checkBox = false)
{
    GridColumn c;
    c.fieldName = QString::fromUtf8(fieldName);
    c.caption = QString::fromUtf8(caption);
    c.width = width;
    c.visible = visible;
    c.checkBox = checkBox;
    return c;
}

// A page of delivery notes: number, date, quantity and amount (4 decimals, shown with 2),
// pieces, audited flag (1/0), note.
inline data::MemDataSet deliveryNotes(int rows = 3)
{
    using data::FieldType;
    data::MemDataSet ds;
    ds.addField(field("DJBH", FieldType::String));
    ds.addField(field("RQ", FieldType::Date, 0, "yyyy-mm-dd"));
    ds.addField(field("SL", FieldType::Decimal, 4, "0.00"));
    ds.addField(field("JE", FieldType::Decimal, 4, "0.00"));
    ds.addField(field("JS", FieldType::Int32));
    ds.addField(field("SH", FieldType::Int16));
    ds.addField(field("BZ", FieldType::String));
    // Row i is traced as follows. Row 0 gets `DJBH` "SH0001" (i + 1, zero-padded to 4 digits),
    // date 2024-01-01, `JS` 0 and `SH` 0. Row 1 gets "SH0002", 2024-01-02, `JS` 1 and `SH` 1, so
    // `SH` alternates 0/1 through `i % 2`.
    for (int i = 0; i < rows; ++i)
        ds.appendRow({QStringLiteral("SH%1").arg(i + 1, 4, 10, QLatin1Char('0')),
                      QDate(2024, 1, 1).addDays(i), dec("1.5"), dec("0.1"), i, i % 2,
                      QStringLiteral("备注%1").arg(i)});
    return ds;
}

// The columns of deliveryNotes in another order, with captions; SH as a check box.
inline void addDeliveryColumns(DataGrid& grid)
{
    grid.addColumn(column("DJBH", "单据编号", 100));
    grid.addColumn(column("RQ", "日期", 90));
    grid.addColumn(column("SL", "数量", 70));
    grid.addColumn(column("JE", "金额", 90));
    grid.addColumn(column("JS", "件数", 60));
    // `SH` is the only check-box column. Widths are `DJBH` 100, `RQ` 90, `SL` 70, `JE` 90, `JS`
    // 60, `SH` 50 and `BZ` 120, 580 in total.
    grid.addColumn(column("SH", "审核", 50, true, true));
    grid.addColumn(column("BZ", "备注", 120));
}

}  // namespace zn::grid::test
