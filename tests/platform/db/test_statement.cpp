/*
 * GoogleTest cases for statement execution through DbTest. A parameterized round trip writes one
 * value of each supported column type, reads it back into a MemDataSet and checks the field type
 * and value. Further cases cover field sizes and scales, unique names for repeated columns,
 * affected-row counts, and RETURNING results. The rest check the per-connection cache of prepared
 * statements, error texts and codes, long text through a blob parameter and rejected parameters.
 */
#include "dbfixture.h"

using namespace zn::db;
using zn::data::Decimal;
using zn::data::FieldType;
using zn::db::test::DbTest;

namespace {

// One case: the column type to create, the value bound on insert, the FieldType the select must
// report and the value it must read back.
struct RoundTrip {
    const char* name;
    const char* columnType;
    QVariant in;
    FieldType type;
    QVariant out;  // invalid: NULL
};

// Dereferences the result of fromString, so every literal passed here must parse.
QVariant dec(const char* text)
{
    return QVariant::fromValue(*Decimal::fromString(QString::fromLatin1(text)));
}

// Includes milliseconds, so the timestamp round trip must keep them.
const QDateTime kStamp(QDate(2011, 2, 27), QTime(13, 45, 6, 789));

// Inputs may differ from outputs where conversion happens: text and integers bound to numeric or
// date columns, 12.50 read back as 12.5, and char(6) read back without its padding.
const RoundTrip kRoundTrips[] = {
    {"ascii", "varchar(20)", QStringLiteral("abc"), FieldType::String, QStringLiteral("abc")},
    {"cjk", "varchar(20)", QStringLiteral("送货单：默认员工"), FieldType::String,
     QStringLiteral("送货单：默认员工")},
    {"emptyText", "varchar(20)", QString(""), FieldType::String, QString("")},
    {"nullText", "varchar(20)", QVariant(), FieldType::String, QVariant()},
    {"charTrimmed", "char(6)", QStringLiteral("中a"), FieldType::String, QStringLiteral("中a")},
    {"smallint", "smallint", -123, FieldType::Int16, -123},
    {"integer", "integer", 2147483647, FieldType::Int32, 2147483647},
    {"bigint", "bigint", qlonglong(-9223372036854775807LL), FieldType::Int64,
     qlonglong(-9223372036854775807LL)},
    {"nullInt", "integer", QVariant(), FieldType::Int32, QVariant()},
    {"numericExact", "numeric(18,4)", dec("123456789012.3456"), FieldType::Decimal,
     dec("123456789012.3456")},
    {"numericNegative", "numeric(18,4)", dec("-0.0001"), FieldType::Decimal, dec("-0.0001")},
    {"numericLargeNegative", "numeric(18,4)", dec("-98765432109876.5432"), FieldType::Decimal,
     dec("-98765432109876.5432")},
    {"numericFromScale2", "numeric(18,4)", dec("12.50"), FieldType::Decimal, dec("12.5")},
    {"numericFromInt", "numeric(18,4)", 7, FieldType::Decimal, dec("7")},
    {"numericFromText", "numeric(18,4)", QStringLiteral("-3.25"), FieldType::Decimal, dec("-3.25")},
    {"numericNull", "numeric(18,4)", QVariant(), FieldType::Decimal, QVariant()},
    {"numericInLong", "numeric(9,2)", dec("-1234567.89"), FieldType::Decimal, dec("-1234567.89")},
    {"numericInShort", "numeric(4,1)", dec("-12.3"), FieldType::Decimal, dec("-12.3")},
    {"double", "double precision", 1.5, FieldType::Double, 1.5},
    {"float", "float", 0.25, FieldType::Double, 0.25},
    {"date", "date", QDate(2011, 2, 27), FieldType::Date, QDate(2011, 2, 27)},
    {"dateFromText", "date", QStringLiteral("2011-2-7"), FieldType::Date, QDate(2011, 2, 7)},
    {"oldDate", "date", QDate(1858, 11, 16), FieldType::Date, QDate(1858, 11, 16)},
    {"time", "time", QTime(13, 45, 6, 789), FieldType::Time, QTime(13, 45, 6, 789)},
    {"timestamp", "timestamp", kStamp, FieldType::DateTime, kStamp},
    {"nullTimestamp", "timestamp", QVariant(), FieldType::DateTime, QVariant()},
    {"boolTrue", "boolean", true, FieldType::Bool, true},
    {"boolFalse", "boolean", false, FieldType::Bool, false},
    {"memo", "blob sub_type text", QStringLiteral("第一行\n第二行"), FieldType::Memo,
     QStringLiteral("第一行\n第二行")},
    {"memoNull", "blob sub_type text", QVariant(), FieldType::Memo, QVariant()},
};

// Joins the per-test database with a RoundTrip parameter, so every case gets a fresh file in which
// it can create table t.
class RoundTripTest : public DbTest, public ::testing::WithParamInterface<RoundTrip> {};

}  // namespace

TEST_P(RoundTripTest, ValueComesBackWithItsType)
{
    const RoundTrip& c = GetParam();
    // The column type comes from the case; for example, numeric(18,4) gives create table t (v
    // numeric(18,4)).
    exec(QStringLiteral("create table t (v %1)").arg(QLatin1String(c.columnType)));
    exec(QStringLiteral("insert into t (v) values (?)"), {c.in});
    const auto ds = select(QStringLiteral("select v from t"));
    ASSERT_EQ(ds.fieldCount(), 1);
    ASSERT_EQ(ds.rowCount(), 1);
    // The unquoted column v is reported as V.
    EXPECT_EQ(ds.field(0).name, QStringLiteral("V"));
    EXPECT_EQ(ds.field(0).type, c.type);
    const QVariant got = ds.value(0, 0);
    ASSERT_EQ(got.isValid(), c.out.isValid()) << got.toString().toStdString();
    // Decimals are compared as text after rescaling the expected value to the column's scale; for
    // example, 12.5 is compared at scale 4 for numeric(18,4).
    if (c.type == FieldType::Decimal && c.out.isValid())
        EXPECT_EQ(got.value<Decimal>().toString(),
                  c.out.value<Decimal>().rescaled(ds.field(0).scale).toString());
    else
        EXPECT_EQ(got, c.out) << got.toString().toStdString();
}

// Each case name becomes the test name suffix, for example
// Types/RoundTripTest.ValueComesBackWithItsType/cjk.
INSTANTIATE_TEST_SUITE_P(Types, RoundTripTest, ::testing::ValuesIn(kRoundTrips),
                         [](const auto& info) { return std::string(info.param.name); });

using StatementTest = DbTest;

TEST_F(StatementTest, FieldSizesAndScales)
{
    exec(QStringLiteral(
        "create table t (a varchar(30), b char(5), c numeric(18,4), d numeric(9,2))"));
    const auto ds = select(QStringLiteral("select * from t"));
    ASSERT_EQ(ds.fieldCount(), 4);
    // size is the declared length (30 and 5) and scale the decimal places (4 and 2); select * on
    // an empty table still yields every field.
    EXPECT_EQ(ds.field(0).size, 30);
    EXPECT_EQ(ds.field(1).size, 5);
    EXPECT_EQ(ds.field(2).scale, 4);
    EXPECT_EQ(ds.field(3).scale, 2);
    EXPECT_EQ(ds.rowCount(), 0);
}

TEST_F(StatementTest, RepeatedColumnNamesAreMadeUnique)
{
    exec(QStringLiteral("create table a (x integer)"));
    exec(QStringLiteral("create table b (x integer)"));
    exec(QStringLiteral("insert into a values (1)"));
    exec(QStringLiteral("insert into b values (2)"));
    // Both x columns would be named X, so the second becomes X_1, while the aliased column keeps
    // TOTAL.
    const auto ds = select(QStringLiteral("select a.x, b.x, a.x + b.x as total from a, b"));
    ASSERT_EQ(ds.fieldCount(), 3);
    EXPECT_EQ(ds.field(0).name, QStringLiteral("X"));
    EXPECT_EQ(ds.field(1).name, QStringLiteral("X_1"));
    EXPECT_EQ(ds.field(2).name, QStringLiteral("TOTAL"));
    EXPECT_EQ(ds.value(0, 1).toInt(), 2);
}

TEST_F(StatementTest, ExecuteReturnsAffectedRows)
{
    exec(QStringLiteral("create table t (x integer)"));
    Transaction tra(m_conn);
    // Each insert affects 1 row and the update all 3; the rows are then 1, 2 and 3, so the select
    // with x > 1 counts 2, and a delete matching nothing gives 0.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(execute(tra, QStringLiteral("insert into t values (?)"), {i}), 1);
    EXPECT_EQ(execute(tra, QStringLiteral("update t set x = x + 1")), 3);
    EXPECT_EQ(execute(tra, QStringLiteral("select x from t where x > ?"), {1}), 2);
    EXPECT_EQ(execute(tra, QStringLiteral("delete from t where x = -1")), 0);
}

TEST_F(StatementTest, QueryOfReturningAndProcedureGivesOneRow)
{
    exec(QStringLiteral("create table t (id integer, name varchar(10))"));
    Transaction tra(m_conn);
    // RETURNING yields a one-row data set whose row is read with value(0, 1), while fieldValue
    // gives an invalid QVariant; a delete without RETURNING yields a data set with no fields.
    const auto ds = query(tra, QStringLiteral("insert into t values (?, ?) returning id, name"),
                          {5, QStringLiteral("五")});
    ASSERT_EQ(ds.rowCount(), 1);
    EXPECT_EQ(ds.fieldValue(QStringLiteral("name")), QVariant());  // no current row yet
    EXPECT_EQ(ds.value(0, 1).toString(), QStringLiteral("五"));
    EXPECT_EQ(query(tra, QStringLiteral("delete from t")).fieldCount(), 0);
}

TEST_F(StatementTest, PreparedStatementsServeLaterTransactionsAndDropWhatFailed)
{
    exec(QStringLiteral("create table t (x integer not null primary key)"));
    const QString insert = QStringLiteral("insert into t values (?)");
    const QString sum = QStringLiteral("select sum(x) from t where x > ?");
    // Three transactions reuse the same two texts; the sum over x > 0 is 1, 3, then 6, that is
    // i*(i+1)/2, and the cache holds just these 2 entries.
    for (int i = 1; i <= 3; ++i) {
        Transaction tra(m_conn);
        EXPECT_EQ(executePrepared(tra, insert, {i}), 1);
        EXPECT_EQ(queryPrepared(tra, sum, {0}).value(0, 0).toInt(), i * (i + 1) / 2);
        tra.commit();
    }
    EXPECT_EQ(m_conn.preparedCount(), 2);

    Transaction tra(m_conn);
    // The duplicate key 1 makes the insert fail, and the failed statement is dropped from the
    // cache, leaving only sum. The insert is prepared again on its next use, and the sum over x >
    // 2 of 1 to 4 is 3 + 4 = 7.
    EXPECT_THROW(executePrepared(tra, insert, {1}), DbError);
    EXPECT_EQ(m_conn.preparedCount(), 1);
    EXPECT_EQ(executePrepared(tra, insert, {4}), 1);
    EXPECT_EQ(queryPrepared(tra, sum, {2}).value(0, 0).toInt(), 7);
    tra.commit();

    // Texts that vary push the least recently used out; the cap holds.
    Transaction more(m_conn);
    for (int i = 0; i < 100; ++i)
        queryPrepared(more, QStringLiteral("select %1 from rdb$database").arg(i));
    EXPECT_EQ(m_conn.preparedCount(), 64);
    more.commit();
    // Detaching empties the cache.
    m_conn.detach();
    EXPECT_EQ(m_conn.preparedCount(), 0);
}

TEST_F(StatementTest, SyntaxErrorIsDbErrorWithServerText)
{
    try {
        select(QStringLiteral("selec 1 from rdb$database"));
        FAIL() << "no error";
    } catch (const DbError& e) {
        EXPECT_TRUE(e.text().contains(QStringLiteral("Token unknown"))) << e.what();
        EXPECT_EQ(e.sqlCode(), -104);
    }
}

TEST_F(StatementTest, UniqueViolationNamesTheKey)
{
    exec(QStringLiteral("create table t (x integer not null primary key)"));
    exec(QStringLiteral("insert into t values (1)"));
    // The duplicate key is refused, and errorOf returns the DbError text.
    const QString text = errorOf(QStringLiteral("insert into t values (1)"));
    EXPECT_TRUE(text.contains(QStringLiteral("violation of PRIMARY or UNIQUE KEY constraint")))
        << text.toStdString();
}

TEST_F(StatementTest, UserExceptionTextCarriesNameAndMessage)
{
    exec(QStringLiteral("create exception e_test '测试消息'"));
    // The procedure raises the user exception; the error text must carry both its upper-case name
    // and its message.
    exec(QStringLiteral("create procedure p as begin exception e_test; end"));
    const QString text = errorOf(QStringLiteral("execute procedure p"));
    EXPECT_TRUE(text.contains(QStringLiteral("E_TEST"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("测试消息"))) << text.toStdString();
}

TEST_F(StatementTest, LongTextGoesThroughABlobParameter)
{
    exec(QStringLiteral("create table t (memo blob sub_type text)"));
    const QString text = QStringLiteral("送货单0123456789").repeated(5000);  // 120,000 bytes
    // The text is bound to the blob column and must come back whole; the like pattern matches its
    // start.
    exec(QStringLiteral("insert into t values (?)"), {text});
    const auto ds =
        select(QStringLiteral("select memo from t where memo like ?"), {QStringLiteral("送货单%")});
    ASSERT_EQ(ds.rowCount(), 1);
    EXPECT_EQ(ds.value(0, 0).toString(), text);
}

TEST_F(StatementTest, BadParametersAreDbErrors)
{
    exec(QStringLiteral("create table t (x varchar(10), y integer)"));
    // 40000 characters, used for the case over the varchar limit.
    const QString tooLong(40000, u'x');
    const struct {
        const char* name;
        QString sql;
        QVariantList params;
    } cases[] = {
        {"tooFew", QStringLiteral("insert into t values (?, ?)"), {1}},
        {"tooMany", QStringLiteral("insert into t (x) values (?)"), {1, 2}},
        {"textOverVarcharLimit", QStringLiteral("insert into t (x) values (?)"), {tooLong}},
        {"textLongerThanColumn",
         QStringLiteral("insert into t (x) values (?)"),
         {QStringLiteral("01234567890")}},
        {"notANumber", QStringLiteral("insert into t (y) values (?)"), {QStringLiteral("abc")}},
        {"unsupportedType",
         QStringLiteral("insert into t (y) values (?)"),
         {QVariant::fromValue(QVariantMap{{QStringLiteral("a"), 1}})}},
    };
    // Every case must produce some DbError text, and none may leave a row behind, so the table is
    // still empty afterwards.
    for (const auto& c : cases)
        EXPECT_FALSE(errorOf(c.sql, c.params).isEmpty()) << c.name;
    EXPECT_EQ(select(QStringLiteral("select * from t")).rowCount(), 0);
}
