/*
 * GoogleTest cases for the SQL script helpers: splitScript cuts script text into single
 * statements, and executeScript runs them on a connection. The table-driven cases set the
 * splitting rules and the error text for unterminated parts. On a real database, they check that a
 * SET TERM block can create a procedure used later, and that a failing statement is reported while
 * earlier statements stay done.
 */
#include "dbfixture.h"
#include "platform/db/sqlscript.h"

using namespace zn::db;
using zn::db::test::DbTest;

TEST(SplitScript, Statements)
{
    // Each case names a script and the trimmed statements, without terminators, that it must split
    // into.
    const struct {
        const char* name;
        const char* script;
        QStringList expected;
    } cases[] = {
        {"empty", "  \n -- only a comment\n", {}},
        {"two",
         "create table a (x int);\ninsert into a values (1);",
         {"create table a (x int)", "insert into a values (1)"}},
        {"lastWithoutTerminator", "select 1 from rdb$database", {"select 1 from rdb$database"}},
        {"commentsHideTerminators",
         "-- a; b\ncreate table a (x int /* ; */);",
         {"create table a (x int  )"}},
        {"literalsHideTerminators",
         "insert into a values ('x;''y', \"A;\");",
         {"insert into a values ('x;''y', \"A;\")"}},
        {"commentMarksInLiteral",
         "insert into a values ('--', '/*');",
         {"insert into a values ('--', '/*')"}},
        {"setTerm",
         "SET TERM ^ ;\ncreate procedure p as begin x = 1; end^\nSET TERM ; ^\nselect 1 from r;",
         {"create procedure p as begin x = 1; end", "select 1 from r"}},
        {"isqlCommandsLeftOut",
         "set sql dialect 3;\nSET NAMES UTF8;\ncreate table a (x int);\ncommit work;\nCOMMIT;",
         {"create table a (x int)"}},
    };
    // Line comments vanish and block comments leave one space (hence the two spaces before the
    // parenthesis); semicolons inside quoted text and quoted names do not split; SET TERM swaps
    // the terminator until the next SET TERM; and isql-only commands such as SET SQL DIALECT, SET
    // NAMES and COMMIT are dropped.
    for (const auto& c : cases)
        EXPECT_EQ(splitScript(QString::fromUtf8(c.script)), c.expected) << c.name;
}

TEST(SplitScript, UnterminatedPartsNameTheirLine)
{
    // Each case must throw a DbError whose text is "script: " followed by the expected message
    // naming the line where the open part began.
    const struct {
        const char* script;
        const char* expected;
    } cases[] = {
        {"select 1 from a;\nselect 'abc from a;", "unterminated string literal starting on line 2"},
        {"\n\n/* never closed", "unterminated comment starting on line 3"},
        {"select \"x from a;", "unterminated quoted name starting on line 1"},
    };
    for (const auto& c : cases) {
        try {
            splitScript(QString::fromUtf8(c.script));
            // ADD_FAILURE rather than FAIL, so the loop goes on to the remaining cases.
            ADD_FAILURE() << c.script;
        } catch (const DbError& e) {
            EXPECT_EQ(e.text(), QString::fromUtf8("script: ") + QString::fromUtf8(c.expected));
        }
    }
}

using ScriptTest = DbTest;

TEST_F(ScriptTest, ProcedureMadeInSetTermBlockRuns)
{
    // The literal holds a semicolon that must not split the insert, SET TERM hides the semicolons
    // in the procedure body, and the closing commit is one of the isql commands that splitScript
    // drops.
    executeScript(m_conn, QStringLiteral(R"(
        create table item (id integer not null primary key, name varchar(20));
        insert into item values (1, '商品;一');
        SET TERM ^ ;
        /* selectable: later statements must see the table */
        create procedure names_of (prefix varchar(10))
        returns (full_name varchar(40))
        as
        begin
          for select name from item into :full_name do
          begin
            full_name = prefix || full_name;
            suspend;
          end
        end^
        SET TERM ; ^
        commit;
    )"));
    // The procedure prefixes each stored name with its argument, so the single row is "-" followed
    // by the stored name.
    const auto ds =
        select(QStringLiteral("select full_name from names_of(?)"), {QStringLiteral("-")});
    ASSERT_EQ(ds.rowCount(), 1);
    EXPECT_EQ(ds.value(0, 0).toString(), QStringLiteral("-商品;一"));
}

TEST_F(ScriptTest, FailureCarriesTheStatementAndKeepsEarlierWork)
{
    try {
        // The second statement has a misspelled keyword; the error must carry that statement's
        // text, and table a must still exist afterwards, so the first statement is not undone.
        executeScript(m_conn, QStringLiteral("create table a (x int);\ncreate tabel b (x int);"));
        FAIL() << "no error";
    } catch (const DbError& e) {
        EXPECT_EQ(e.statement(), QStringLiteral("create tabel b (x int)"));
        EXPECT_TRUE(e.text().contains(QStringLiteral("Token unknown"))) << e.what();
    }
    EXPECT_EQ(select(QStringLiteral("select x from a")).fieldCount(), 1);
}
