/*
 * Tests MemDataSet, an in-memory table of typed fields and rows, starting with field naming and
 * lookup. Every written value is converted to its field's type or stored as NULL. A record cursor
 * follows inserts and deletes, and locate searches by key. Also covered are copying a row from
 * another data set by field name, the sameData comparison, and displayText formatting from a
 * field's display format.
 */
#include <gtest/gtest.h>

#include <QDateTime>

#include "platform/dataset/memdataset.h"

using namespace zn::data;

namespace {

// Builds a FieldDef with only name, type, scale and display format set; other members keep their
// defaults.
FieldDef def(const char* name, FieldType type, int scale = 0, const char* format = "")
{
    FieldDef f;
    f.name = QString::fromUtf8(name);
    f.type = type;
    f.scale = scale;
    f.displayFormat = QString::fromUtf8(format);
    return f;
}

QString str(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

// Parses text into a Decimal inside a QVariant; the text must parse, since the result is
// dereferenced without a check.
QVariant dec(const char* text)
{
    return QVariant::fromValue(*Decimal::fromString(str(text)));
}

// ---- structure

TEST(MemDataSet, RepeatedFieldNamesGetSuffixesIgnoringCase)
{
    MemDataSet ds;
    ds.addField(def("ID", FieldType::Int32));
    ds.addField(def("id", FieldType::Int32));
    ds.addField(def("ID", FieldType::Int32));
    // Names clash without regard to case, so id becomes id_1 and the third ID, clashing with both,
    // becomes ID_2.
    EXPECT_EQ(ds.field(1).name, "id_1");
    EXPECT_EQ(ds.field(2).name, "ID_2");
    // fieldIndex ignores case too, and returns -1 for an unknown name.
    EXPECT_EQ(ds.fieldIndex("Id_2"), 2);
    EXPECT_EQ(ds.fieldIndex("nope"), -1);
}

TEST(MemDataSet, AddingAFieldGivesExistingRowsANull)
{
    MemDataSet ds;
    ds.addField(def("A", FieldType::Int32));
    ds.appendRow({1});
    // Adding B after a row exists widens that row with a NULL cell.
    ds.addField(def("B", FieldType::String));
    EXPECT_EQ(ds.value(0, 0), 1);
    EXPECT_TRUE(ds.isNull(0, 1));
    ds.setValue(0, 1, "x");
    EXPECT_EQ(ds.value(0, 1), "x");
}

TEST(MemDataSet, CellsOutsideTheDataSetAreNullAndIgnoreWrites)
{
    MemDataSet ds;
    ds.addField(def("A", FieldType::Int32));
    ds.appendRow({1});
    // Writes to a row or column that does not exist, negative indexes included, are ignored; such
    // cells read as NULL and display as empty text.
    ds.setValue(5, 0, 2);
    ds.setValue(0, 7, 2);
    EXPECT_TRUE(ds.isNull(-1, 0));
    EXPECT_TRUE(ds.isNull(0, 1));
    EXPECT_EQ(ds.displayText(9, 9), "");
}

// ---- conversion to the field's value class

struct ConvertCase {
    const char* name;
    FieldDef field;
    QVariant in;
    QVariant expected;  // invalid: NULL
};

TEST(MemDataSet, SetValueConvertsOrStoresNull)
{
    const QDate day(2024, 2, 29);
    // Numbers round half away from zero, so 2.5 gives 3 and decimal -2.5 gives -3. Text that does
    // not parse, values outside the type's range and conversions with no meaning all store NULL
    // rather than failing. 9223372036854775807 at scale 4 would need more units than int64 holds.
    const ConvertCase cases[] = {
        {"int16 from text", def("F", FieldType::Int16), "123", 123},
        {"int16 overflow", def("F", FieldType::Int16), 70000, {}},
        {"int32 from junk", def("F", FieldType::Int32), "abc", {}},
        {"int32 from double rounds", def("F", FieldType::Int32), 2.5, 3},
        {"int64 from decimal rounds", def("F", FieldType::Int64), dec("-2.5"), qlonglong(-3)},
        {"double from text", def("F", FieldType::Double), "1.5", 1.5},
        {"double from decimal", def("F", FieldType::Double), dec("0.25"), 0.25},
        {"double from date", def("F", FieldType::Double), day, {}},
        {"decimal from double", def("F", FieldType::Decimal, 4), 2.345, dec("2.3450")},
        {"decimal rounds text", def("F", FieldType::Decimal, 4), "12.34565", dec("12.3457")},
        {"decimal from int", def("F", FieldType::Decimal, 2), 7, dec("7.00")},
        {"decimal from junk", def("F", FieldType::Decimal, 2), "1e3", {}},
        {"decimal overflow", def("F", FieldType::Decimal, 4), "9223372036854775807", {}},
        {"date from text", def("F", FieldType::Date), "2024-02-29", day},
        {"date not a day", def("F", FieldType::Date), "2023-02-29", {}},
        {"date from date-time", def("F", FieldType::Date), QDateTime(day, QTime(23, 0)), day},
        {"date-time from date", def("F", FieldType::DateTime), day, QDateTime(day, QTime(0, 0))},
        {"date-time from text", def("F", FieldType::DateTime), "2024-02-29T01:02:03.004",
         QDateTime(day, QTime(1, 2, 3, 4))},
        {"time from text", def("F", FieldType::Time), "12:34:56.789", QTime(12, 34, 56, 789)},
        {"time junk", def("F", FieldType::Time), "25:00", {}},
        {"bool from TRUE", def("F", FieldType::Bool), "TRUE", true},
        {"bool from 0", def("F", FieldType::Bool), 0, false},
        {"bool from yes", def("F", FieldType::Bool), "yes", {}},
        {"string from int", def("F", FieldType::String), 12, "12"},
        {"string from decimal", def("F", FieldType::String), dec("12.30"), "12.30"},
        {"memo keeps text", def("F", FieldType::Memo), "a\nb", "a\nb"},
        {"null stays null", def("F", FieldType::Int32), QVariant(), {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MemDataSet ds;
        ds.addField(c.field);
        ds.appendRow({c.in});
        const QVariant got = ds.value(0, 0);
        // Validity is asserted first, so a wrong NULL stops the case before types are compared.
        ASSERT_EQ(got.isValid(), c.expected.isValid()) << got.toString().toStdString();
        if (c.expected.isValid()) {
            // The stored meta type must match as well; an Int64 cell holds qlonglong, not int.
            EXPECT_EQ(got.metaType(), c.expected.metaType());
            EXPECT_EQ(got, c.expected) << got.toString().toStdString();
        }
    }
}

TEST(MemDataSet, DecimalCellsTakeTheFieldScale)
{
    MemDataSet ds;
    ds.addField(def("AMT", FieldType::Decimal, 4));
    // 1.5 is stored at the field's scale 4, as 15000 units with the text 1.5000.
    ds.appendRow({dec("1.5")});
    EXPECT_EQ(ds.value(0, 0).value<Decimal>().toString(), "1.5000");
}

// ---- rows and cursor

MemDataSet people()
{
    // Three rows whose AMT arrives as text and becomes a scale-2 decimal; row 2 has a NULL AGE,
    // which the cursor and locate tests rely on.
    MemDataSet ds;
    ds.addField(def("NAME", FieldType::String));
    ds.addField(def("AGE", FieldType::Int32));
    ds.addField(def("AMT", FieldType::Decimal, 2));
    ds.appendRow({"Zhang San", 30, "10.50"});
    ds.appendRow({str("李四"), 41, "-3"});
    ds.appendRow({"zhao", QVariant(), "0"});
    return ds;
}

TEST(MemDataSet, CursorWalksAndStopsAtTheEnd)
{
    MemDataSet empty;
    // On an empty data set first() leaves the cursor past the end, with recNo -1.
    empty.first();
    EXPECT_TRUE(empty.eof());
    EXPECT_EQ(empty.recNo(), -1);

    MemDataSet ds = people();
    QStringList names;
    for (ds.first(); !ds.eof(); ds.next())
        names << ds.fieldValue("name").toString();
    EXPECT_EQ(names, QStringList({"Zhang San", str("李四"), "zhao"}));
    ds.next();  // stays past the end
    EXPECT_TRUE(ds.eof());
    EXPECT_FALSE(ds.fieldValue("NAME").isValid());
    // Moving to a row that does not exist leaves no current row.
    ds.moveTo(7);
    EXPECT_EQ(ds.recNo(), -1);
    ds.last();
    EXPECT_EQ(ds.recNo(), 2);
}

TEST(MemDataSet, AppendMakesANullRowCurrent)
{
    MemDataSet ds = people();
    // append adds an all-NULL row at the end and makes it current; setFieldValue then converts the
    // text to the field's Int32.
    ds.append();
    EXPECT_EQ(ds.recNo(), 3);
    EXPECT_FALSE(ds.fieldValue("NAME").isValid());
    ds.setFieldValue("age", "52");
    EXPECT_EQ(ds.value(3, 1), 52);
}

TEST(MemDataSet, DeleteCurrentMovesToTheNextRow)
{
    MemDataSet ds = people();
    ds.moveTo(1);
    // Deleting row 1 shifts the old row 2 into its place, and the cursor stays at index 1, now on
    // that row.
    ds.deleteCurrent();
    EXPECT_EQ(ds.recNo(), 1);
    EXPECT_EQ(ds.fieldValue("NAME"), "zhao");
    ds.deleteCurrent();  // the last row: nothing follows
    EXPECT_TRUE(ds.eof());
    ds.first();
    ds.deleteCurrent();
    EXPECT_TRUE(ds.isEmpty());
    EXPECT_EQ(ds.recNo(), -1);
}

TEST(MemDataSet, DeletingInALoopVisitsEveryRow)
{
    MemDataSet ds = people();
    // There is no next() after a delete, since the following row has already moved under the
    // cursor and next() would skip it. Rows with a non-NULL AGE go, so only zhao is left.
    for (ds.first(); !ds.eof();) {
        if (ds.fieldValue("AGE").isValid())
            ds.deleteCurrent();
        else
            ds.next();
    }
    ASSERT_EQ(ds.rowCount(), 1);
    EXPECT_EQ(ds.value(0, 0), "zhao");
}

TEST(MemDataSet, InsertAndRemoveKeepTheCursorOnItsRow)
{
    MemDataSet ds = people();
    ds.moveTo(1);
    // Inserting above the current row moves the cursor down with its row to index 2, and removing
    // row 0 moves it back, so it stays on the same row both times.
    ds.insertRow(0, {"first"});
    EXPECT_EQ(ds.fieldValue("NAME"), str("李四"));
    ds.removeRow(0);
    EXPECT_EQ(ds.fieldValue("NAME"), str("李四"));
    // An index past the end is clamped, so the row is appended.
    ds.insertRow(99, {"clamped"});
    EXPECT_EQ(ds.value(3, 0), "clamped");
}

TEST(MemDataSet, Locate)
{
    struct Case {
        const char* name;
        QStringList fields;
        QVariantList keys;
        LocateOptions options;
        int row;  // -1: not found
    };
    // As the cases show, the first option flag makes matching case-insensitive and the second
    // allows a prefix match. Keys are compared after conversion, so text 41 matches AGE 41 and
    // -3.0 matches decimal -3.00, and a NULL key finds a NULL cell.
    const Case cases[] = {
        {"exact", {"NAME"}, {"zhao"}, {}, 2},
        {"case matters by default", {"NAME"}, {"ZHAO"}, {}, -1},
        {"case-insensitive", {"name"}, {"ZHANG SAN"}, {true, false}, 0},
        {"partial", {"NAME"}, {"Zh"}, {false, true}, 0},
        {"partial and case-insensitive", {"NAME"}, {"zhA"}, {true, true}, 0},
        {"partial needs the start", {"NAME"}, {"San"}, {true, true}, -1},
        {"two fields", {"NAME", "AGE"}, {str("李四"), "41"}, {}, 1},
        {"two fields, one differs", {"NAME", "AGE"}, {str("李四"), 40}, {}, -1},
        {"null key finds null", {"AGE"}, {QVariant()}, {}, 2},
        {"decimal by value", {"AMT"}, {-3.0}, {}, 1},
        {"unknown field", {"NOPE"}, {1}, {}, -1},
        {"keys do not match fields", {"NAME", "AGE"}, {"zhao"}, {}, -1},
        {"nothing asked", {}, {}, {}, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MemDataSet ds = people();
        ds.moveTo(1);
        // A match moves the cursor to the first matching row; any failure leaves it on row 1.
        EXPECT_EQ(ds.locate(c.fields, c.keys, c.options), c.row >= 0);
        EXPECT_EQ(ds.recNo(), c.row >= 0 ? c.row : 1);
    }
}

TEST(MemDataSet, AppendRowFromTakesFieldsByName)
{
    MemDataSet src;
    src.addField(def("amt", FieldType::Double));
    src.addField(def("EXTRA", FieldType::String));
    src.addField(def("name", FieldType::String));
    src.appendRow({2.345, "ignored", "Wang"});

    MemDataSet dst = people();
    // Fields are matched by name without regard to case: amt and name fill AMT and NAME, and EXTRA
    // is dropped. AGE stays NULL, and 2.345 becomes 2.35 at AMT's scale.
    const int row = dst.appendRowFrom(src, 0);
    EXPECT_EQ(row, 3);
    EXPECT_EQ(dst.value(row, 0), "Wang");
    EXPECT_TRUE(dst.isNull(row, 1));  // src has no AGE
    EXPECT_EQ(dst.value(row, 2), dec("2.35"));
    // A source row that does not exist returns -1 and adds nothing.
    EXPECT_EQ(dst.appendRowFrom(src, 1), -1);
    EXPECT_EQ(dst.rowCount(), 4);

    // setRowFrom overwrites only the matched fields of an existing row.
    dst.setRowFrom(0, src, 0);
    EXPECT_EQ(dst.value(0, 0), "Wang");
    EXPECT_EQ(dst.value(0, 1), 30);  // untouched
}

TEST(MemDataSet, SameDataNamesTheFirstDifference)
{
    MemDataSet a = people();
    MemDataSet b = people();
    QString diff;
    EXPECT_TRUE(a.sameData(b, &diff));
    b.setValue(2, 1, 5);
    EXPECT_FALSE(a.sameData(b, &diff));
    // The message reports where the first difference was found, here in row 2.
    EXPECT_TRUE(diff.contains("row 2")) << diff.toStdString();
}

// ---- display text

struct DisplayCase {
    const char* name;
    FieldDef field;
    QVariant value;
    const char* text;
};

TEST(MemDataSet, DisplayTextFollowsTheFormat)
{
    const QDateTime moment(QDate(2024, 3, 5), QTime(7, 8, 9, 123));
    // Numeric formats round half away from zero and drop the minus sign from a zero result. ','
    // grouping is not applied, '#' decimals are optional, and with no format decimals lose
    // trailing zeros and doubles use their shortest text. In date formats m means month except
    // after h, where it means minutes, like n. Text in single or double quotes is copied as is,
    // and strings ignore the format.
    const DisplayCase cases[] = {
        {"0.00 rounds half up", def("F", FieldType::Decimal, 4, "0.00"), "2.345", "2.35"},
        {"0.00 rounds negative away", def("F", FieldType::Decimal, 4, "0.00"), "-2.345", "-2.35"},
        {"0.000", def("F", FieldType::Decimal, 4, "0.000"), "12", "12.000"},
        {"0. no decimals", def("F", FieldType::Decimal, 4, "0."), "2.5", "3"},
        {"0. negative", def("F", FieldType::Decimal, 4, "0."), "-2.5", "-3"},
        {"tiny negative is zero", def("F", FieldType::Decimal, 4, "0.00"), "-0.001", "0.00"},
        {"no grouping", def("F", FieldType::Decimal, 2, "#,##0.00"), "1234567.5", "1234567.50"},
        {"optional decimals", def("F", FieldType::Decimal, 4, "0.##"), "1.5", "1.5"},
        {"optional decimals none", def("F", FieldType::Decimal, 4, "0.##"), "2", "2"},
        {"plain decimal trims", def("F", FieldType::Decimal, 4), "100.5", "100.5"},
        {"plain whole decimal", def("F", FieldType::Decimal, 4), "100", "100"},
        {"double 0.00", def("F", FieldType::Double, 0, "0.00"), 2.345, "2.35"},
        {"double negative", def("F", FieldType::Double, 0, "0.00"), -2.345, "-2.35"},
        {"plain double", def("F", FieldType::Double), 0.1 + 0.2, "0.3"},
        {"int with decimals", def("F", FieldType::Int32, 0, "0.00"), 7, "7.00"},
        {"plain int", def("F", FieldType::Int64), -5, "-5"},
        {"date", def("F", FieldType::Date, 0, "yyyy-mm-dd"), moment.date(), "2024-03-05"},
        {"plain date", def("F", FieldType::Date), moment.date(), "2024-03-05"},
        {"short date", def("F", FieldType::Date, 0, "yy/m/d"), moment.date(), "24/3/5"},
        {"quoted text", def("F", FieldType::Date, 0, "yyyy'年'm\"月\"d'日'"), moment.date(),
         "2024年3月5日"},
        {"date-time", def("F", FieldType::DateTime, 0, "yyyy-mm-dd hh:nn:ss"), moment,
         "2024-03-05 07:08:09"},
        {"mm after hh is minutes", def("F", FieldType::DateTime, 0, "mm/dd hh:mm"), moment,
         "03/05 07:08"},
        {"milliseconds", def("F", FieldType::Time, 0, "hh:nn:ss.zzz"), moment.time(),
         "07:08:09.123"},
        {"plain time", def("F", FieldType::Time), moment.time(), "07:08:09"},
        {"plain date-time", def("F", FieldType::DateTime), moment, "2024-03-05 07:08:09"},
        {"bool", def("F", FieldType::Bool), true, "True"},
        {"null", def("F", FieldType::Decimal, 2, "0.00"), QVariant(), ""},
        {"string", def("F", FieldType::String, 0, "0.00"), str("送货单"), "送货单"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a fresh one-field data set, so only that field's format and scale apply.
        MemDataSet ds;
        ds.addField(c.field);
        ds.appendRow({c.value});
        EXPECT_EQ(ds.displayText(0, 0), str(c.text));
    }
}

}  // namespace
