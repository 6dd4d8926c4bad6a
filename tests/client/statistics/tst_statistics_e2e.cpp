// The statistics windows against a real server in this process, over an account set whose
// totals are worked out by hand: customers "abc" and "ABC" are one customer in the reports, a
// day, a month and a product whose quantities cancel out show no average but are still listed,
// and a voided note counts nowhere. With ZELMOR_SCREENSHOTS=DIR set (under xvfb-run with
// QT_QPA_PLATFORM=xcb) it also saves a monthly report with its chart for the user guide.

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QGroupBox>
#include <QLineEdit>
#include <QLineSeries>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include "client/core/formregistry.h"
#include "client/core/sujumukuai.h"
#include "client/documents/frmdayinbase.h"
#include "client/statistics/frmdanjutonjibase.h"
#include "client/statistics/frmxiaosoutonji.h"
#include "client/statistics/statisticswindows.h"
#include "clientfixture.h"
#include "platform/dataset/decimal.h"
#include "platform/grid/datagrid.h"
#include "printfixture.h"
#include "shared/sqltext.h"
#include "statisticsfixture.h"

using namespace zn::client;
using namespace zn::test;
using zn::data::MemDataSet;

namespace {

// The database file of the shop account set on the test server; every seed statement runs against
// it.
const QString kData = kShopFolder + QStringLiteral("/data.mdb");

// One goods line of a note. Quantities and amounts are kept as text and inserted as bare SQL
// numbers.
struct Line {
    QString spmc;
    QString xhgg;
    QString sl;
    QString je;
};

// One delivery note with its header amounts and lines. A valid value of false marks the note as
// voided after it is inserted.
struct Note {
    QString lsh;
    QDate ywrq;
    QString khmc;
    QString jsr;
    QString djje;
    QString yhje;
    QString yisje;
    QString ysfy;
    bool valid;
    std::vector<Line> lines;
};

// Receivable is djje - yhje, outstanding is receivable - yisje.
const std::vector<Note> kNotes{
    {"N1",
     QDate(2011, 1, 5),
     "abc",
     "张三",
     "19",
     "1",
     "10",
     "2",
     true,
     {{"螺丝", "M3", "10", "15"}, {"螺母", "M3", "5", "4"}}},
    {"N2", QDate(2011, 1, 20), "ABC", "李四", "6", "0", "6", "0", true, {{"螺丝", "m3", "4", "6"}}},
    // Sold and taken back: the quantities cancel out, the amounts do not.
    {"N3",
     QDate(2011, 2, 10),
     "东方贸易",
     "张三",
     "1",
     "0",
     "0",
     "0",
     true,
     {{"垫片", "d6", "3", "6"}, {"垫片", "d6", "-3", "-5"}}},
    {"N4",
     QDate(2011, 2, 15),
     "abc",
     "张三",
     "150",
     "0",
     "0",
     "0",
     false,
     {{"螺丝", "M3", "100", "150"}}},
    {"N5",
     QDate(2012, 3, 1),
     "东方贸易",
     "李四",
     "8",
     "0",
     "8",
     "1",
     true,
     {{"螺母", "M3", "10", "8"}}},
};

// The range used by most tests; it covers every note in kNotes. Its month count of 24 and its day
// count of 731 are what the chart checks below expect.
const QDate kStart(2011, 1, 1);
const QDate kEnd(2012, 12, 31);

// Builds the SQL that seeds the notes. The first five statements create the partners and
// employees, and callers that seed these themselves drop them with mid(5).
QStringList seedStatements(const std::vector<Note>& notes)
{
    QStringList out{
        QStringLiteral("insert into wldwzl (id, dwmc) values ('W1', 'abc')"),
        QStringLiteral("insert into wldwzl (id, dwmc) values ('W2', 'ABC')"),
        QStringLiteral("insert into wldwzl (id, dwmc) values ('W3', '东方贸易')"),
        QStringLiteral("insert into ygzl (id, ygxm) values ('Y1', '张三')"),
        QStringLiteral("insert into ygzl (id, ygxm) values ('Y2', '李四')"),
    };
    for (const Note& n : notes) {
        out << QStringLiteral(
                   "insert into shdzb (lsh, djbh, khmc, jsr, ywrq, czy, djje, yhje, yisje, ysfy) "
                   "values (") +
                   zn::sql::QuotedList({n.lsh, n.lsh, n.khmc, n.jsr, n.ywrq.toString(Qt::ISODate),
                                        kDefaultEmployee}) +
                   QStringLiteral(", %1, %2, %3, %4)").arg(n.djje, n.yhje, n.yisje, n.ysfy);
        // Line numbers restart at 1 for each note because ++xh runs before the number is used.
        int xh = 0;
        for (const Line& l : n.lines) {
            out << QStringLiteral("insert into shdcb (lsh, xh, spmc, xhgg, dw, sl, je) values (") +
                       zn::sql::QuotedList(
                           {n.lsh, QString::number(++xh), l.spmc, l.xhgg, QStringLiteral("个")}) +
                       QStringLiteral(", %1, %2)").arg(l.sl, l.je);
        }
        // The insert does not set yx. A voided note is produced by a separate update that sets yx
        // to 0.
        if (!n.valid)
            out << QStringLiteral("update shdzb set yx = 0 where lsh = ") + zn::sql::Quoted(n.lsh);
    }
    return out;
}

// A cell as the tables below write it: numbers with two decimals, dates in ISO form, NULL empty.
QString cellText(const MemDataSet& ds, int row, const QString& field)
{
    // Decimal and integer results are both shown with two decimals through double, so "19" and
    // 19.00 compare alike.
    const QVariant v = ds.value(row, ds.fieldIndex(field));
    if (v.isNull())
        return {};
    if (v.userType() == qMetaTypeId<zn::data::Decimal>())
        return QString::number(v.value<zn::data::Decimal>().toDouble(), 'f', 2);
    if (v.userType() == QMetaType::QDate)
        return v.toDate().toString(Qt::ISODate);
    if (v.userType() == QMetaType::Double || v.userType() == QMetaType::LongLong ||
        v.userType() == QMetaType::Int)
        return QString::number(v.toDouble(), 'f', 2);
    return v.toString();
}

// Every row of the result, its cells joined by "|".
QStringList rowsOf(const MemDataSet& ds, const QStringList& fields)
{
    // Rows come out in dataset order, so each expected list also checks the report's sort order.
    QStringList rows;
    for (int row = 0; row < ds.rowCount(); ++row) {
        QStringList cells;
        for (const QString& f : fields)
            cells << cellText(ds, row, f);
        rows << cells.join(u'|');
    }
    return rows;
}

// Footer texts are read from the grid by field name, so these checks cover what the user sees and
// not only the dataset.
QStringList footersOf(const zn::grid::DataGrid& grid, const QStringList& fields)
{
    QStringList out;
    for (const QString& f : fields)
        out << grid.footerText(f);
    return out;
}

// The columns of a detail report: label, quantity, average price and amount.
const QStringList kDetailFields{QStringLiteral("rq"), QStringLiteral("zsl"), QStringLiteral("pjj"),
                                QStringLiteral("zje")};
// The columns of an overall report: label, note amount, discount, receivable, received,
// outstanding and the ysfy total.
const QStringList kOverallFields{QStringLiteral("rq"),    QStringLiteral("djze"),
                                 QStringLiteral("yhze"),  QStringLiteral("yinsze"),
                                 QStringLiteral("yisze"), QStringLiteral("yszye"),
                                 QStringLiteral("yfze")};

}  // namespace

// End-to-end tests that start a server, seed it, log in and drive real statistics windows.
// Everything made in init is destroyed in cleanup, so each test starts from the seeded account
// set.
class TstStatisticsE2e : public QObject {
    Q_OBJECT
private slots:
    // Registers the window classes so that FormRegistry::Create can build them by class name.
    void initTestCase() { RegisterStatisticsWindows(); }
    void init();
    void cleanup();

    void salesReports_data();
    void salesReports();
    void namesShowAsStored_data();
    void namesShowAsStored();
    void partnerConditionMergesCase();
    void reconciliationByNoteAndByLine();
    void printAndExport();
    void screenshotOfAMonthlyReport();

private:
    void seed(const QStringList& statements);
    TFrmTonJiBase* open(const QString& className);
    // Sets the period and makes the report; false when it did not load.
    bool make(TFrmTonJiBase& form, const QDate& start, const QDate& end);

    // Owned resources, torn down in cleanup in the reverse order of their creation in init.
    std::unique_ptr<RunningServer> server;
    std::unique_ptr<ClientHome> home;
    std::unique_ptr<BoxRecorder> boxes;
    std::unique_ptr<TDm1> dm;
    // Keeps every opened window alive until cleanup, so the raw pointers returned by open stay
    // valid within a test.
    std::vector<std::unique_ptr<TFrmTonJiBase>> windows;
};

// The server is started and seeded before the client connects. The login uses the default employee
// with the MD5 hex of an empty password, and reStr carries the failure text.
void TstStatisticsE2e::init()
{
    server = std::make_unique<RunningServer>();
    QVERIFY(server->ok());
    seed(seedStatements(kNotes));
    home = std::make_unique<ClientHome>(server->port());
    // Recording message boxes lets each test assert that none appeared while a report was made.
    boxes = std::make_unique<BoxRecorder>(kIdYes);
    dm = std::make_unique<TDm1>();
    dm->Bus().SetDispatchEnabled(false);
    QString reStr;
    QVERIFY2(dm->dmDenLuYanZen(kDefaultEmployee, Md5Hex(QString()), reStr, nullptr),
             qPrintable(reStr));
}

// Windows go first, because they were created on dm and use it. The server is stopped last.
void TstStatisticsE2e::cleanup()
{
    windows.clear();
    dm.reset();
    boxes.reset();
    home.reset();
    server.reset();
}

// All statements run in one execute block, separated by "; " and ending with one before "end".
void TstStatisticsE2e::seed(const QStringList& statements)
{
    server->data.exec(kData, QStringLiteral("execute block as begin ") +
                                 statements.join(QStringLiteral("; ")) + QStringLiteral("; end"));
}

// Returns null when the class is not a statistics window or its grid gets no columns. Only windows
// that were opened are stored.
TFrmTonJiBase* TstStatisticsE2e::open(const QString& className)
{
    std::unique_ptr<TFrmTonJiBase> form = OpenStatisticsWindow(*dm, className);
    TFrmTonJiBase* shown = form.get();
    if (shown != nullptr)
        windows.push_back(std::move(form));
    return shown;
}

// Sets both ends of the period on the panel, then makes the report; the result is whether it
// loaded.
bool TstStatisticsE2e::make(TFrmTonJiBase& form, const QDate& start, const QDate& end)
{
    form.Panel->dtpQ->setDate(start);
    form.Panel->dtpZ->setDate(end);
    return form.SengChengBaoBiao();
}

void TstStatisticsE2e::salesReports_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QStringList>("footers");  // of the numeric columns, in grid order
    // Footer sums of a detail report for the whole range. Quantity is 15+4+0+10 = 29 and amount is
    // 19+6+1+8 = 34; the average column has no footer. The voided N4 counts nowhere.
    const QStringList detailSums{QStringLiteral("29.00"), QString(), QStringLiteral("34.00")};
    // Overall sums: amount 19+6+1+8 = 34, discount 1, receivable 34-1 = 33, received 10+6+0+8 =
    // 24, outstanding 33-24 = 9, ysfy 2+1 = 3.
    const QStringList overallSums{QStringLiteral("34.00"), QStringLiteral("1.00"),
                                  QStringLiteral("33.00"), QStringLiteral("24.00"),
                                  QStringLiteral("9.00"),  QStringLiteral("3.00")};
    // Example: on 2011-01-05 N1 has quantity 10+5 = 15 and amount 15+4 = 19, so the average is
    // 19/15 = 1.27. N3's quantities cancel to 0, so its average is empty.
    QTest::newRow("detail by day")
        << "TFrmXiaoSouMinXiTonJiAnRi"
        << QStringList{"2011-01-05|15.00|1.27|19.00", "2011-01-20|4.00|1.50|6.00",
                       "2011-02-10|0.00||1.00", "2012-03-01|10.00|0.80|8.00"}
        << detailSums;
    // January 2011 joins N1 and N2: quantity 15+4 = 19, amount 19+6 = 25, and 25/19 gives 1.32.
    QTest::newRow("detail by month")
        << "TFrmXiaoSouMinXiTonJiAnYue"
        << QStringList{"2011年1月|19.00|1.32|25.00", "2011年2月|0.00||1.00",
                       "2012年3月|10.00|0.80|8.00"}
        << detailSums;
    QTest::newRow("detail by year")
        << "TFrmXiaoSouMinXiTonJiAnNian"
        << QStringList{"2011年|19.00|1.37|26.00", "2012年|10.00|0.80|8.00"} << detailSums;
    // "abc" and "ABC" form one row labelled as stored, ABC. The second row is N3 plus N5: quantity
    // 0+10 = 10, amount 1+8 = 9, average 0.90.
    QTest::newRow("detail by customer")
        << "TFrmXiaoSouMinxiTonJiAnKeHu"
        << QStringList{"ABC|19.00|1.32|25.00", "东方贸易|10.00|0.90|9.00"} << detailSums;
    QTest::newRow("detail by handler")
        << "TFrmXiaoSouMinxiTonJiAnJinSouRen"
        << QStringList{"张三|15.00|1.33|20.00", "李四|14.00|1.00|14.00"} << detailSums;
    // "螺丝 m3" from N2 joins "螺丝 M3" from N1: quantity 10+4 = 14, amount 15+6 = 21, average 1.50.
    QTest::newRow("detail by product")
        << "TFrmXiaoSouMinxiTonJiAnSangPin"
        << QStringList{"垫片 d6|0.00||1.00", "螺丝 M3|14.00|1.50|21.00", "螺母 M3|15.00|0.80|12.00"}
        << detailSums;
    // On 2011-01-05 the receivable is 19-1 = 18 and the outstanding amount is 18-10 = 8.
    QTest::newRow("overall by day") << "TFrmXiaoSouZenTiTonJiAnRi"
                                    << QStringList{"2011-01-05|19.00|1.00|18.00|10.00|8.00|2.00",
                                                   "2011-01-20|6.00|0.00|6.00|6.00|0.00|0.00",
                                                   "2011-02-10|1.00|0.00|1.00|0.00|1.00|0.00",
                                                   "2012-03-01|8.00|0.00|8.00|8.00|0.00|1.00"}
                                    << overallSums;
    QTest::newRow("overall by month") << "TFrmXiaoSouZenTiTonJiAnYue"
                                      << QStringList{"2011年1月|25.00|1.00|24.00|16.00|8.00|2.00",
                                                     "2011年2月|1.00|0.00|1.00|0.00|1.00|0.00",
                                                     "2012年3月|8.00|0.00|8.00|8.00|0.00|1.00"}
                                      << overallSums;
    QTest::newRow("overall by year") << "TFrmXiaoSouZenTiTonJiAnNian"
                                     << QStringList{"2011年|26.00|1.00|25.00|16.00|9.00|2.00",
                                                    "2012年|8.00|0.00|8.00|8.00|0.00|1.00"}
                                     << overallSums;
    QTest::newRow("overall by customer") << "TFrmXiaoSouZenTiTonJiAnKeHu"
                                         << QStringList{"ABC|25.00|1.00|24.00|16.00|8.00|2.00",
                                                        "东方贸易|9.00|0.00|9.00|8.00|1.00|1.00"}
                                         << overallSums;
    QTest::newRow("overall by handler") << "TFrmXiaoSouZenTiTonJiAnJinSouRen"
                                        << QStringList{"张三|20.00|1.00|19.00|10.00|9.00|2.00",
                                                       "李四|14.00|0.00|14.00|14.00|0.00|1.00"}
                                        << overallSums;
}

void TstStatisticsE2e::salesReports()
{
    QFETCH(QString, window);
    QFETCH(QStringList, rows);
    QFETCH(QStringList, footers);
    // The cast is null for windows outside the sales report family, and the test then fails on the
    // next line.
    auto* form = qobject_cast<TFrmXiaoSouTonJiBase*>(open(window));
    QVERIFY(form != nullptr);
    QVERIFY(make(*form, kStart, kEnd));
    // Any message box shown while the report was made fails the test, and its texts are printed.
    QVERIFY2(boxes->shown.isEmpty(), qPrintable(boxes->texts().join(u'\n')));
    const bool detail = form->ReportInfo().family == TFrmXiaoSouTonJiBase::Family::MinXi;
    const QStringList fields = detail ? kDetailFields : kOverallFields;
    QCOMPARE(rowsOf(form->Cds1, fields), rows);
    QCOMPARE(form->DbGrd1->rowCount(), int(rows.size()));
    // Footers are compared for every column except the label, whose footer is the fixed total
    // caption checked next.
    QCOMPARE(footersOf(*form->DbGrd1, fields.mid(1)), footers);
    QCOMPARE(form->DbGrd1->footerText(QStringLiteral("rq")), QStringLiteral("合计"));
    // The chart lists every day, month or year of the range, 0 where nothing was sold; the
    // other reports a point per row.
    using By = TFrmXiaoSouTonJiBase::By;
    const By by = form->ReportInfo().by;
    // Period charts have a point for every period of the range: 731 days for 2011 to 2012, 24
    // months or 2 years. Other reports have one point per row.
    const int points = by == By::Day     ? int(kStart.daysTo(kEnd)) + 1
                       : by == By::Month ? 24
                       : by == By::Year  ? 2
                                         : int(rows.size());
    const QLineSeries* first = form->ChartSeries.front().line;
    QCOMPARE(first->count(), points);
    // Month point 1 is February 2011 (row 1) and point 14 is March 2012 (row 2). Point 2, March
    // 2011, had no sales and sits at 0. The first series plots the first numeric column.
    if (by == By::Month) {
        QCOMPARE(first->at(1).y(), cellText(form->Cds1, 1, fields.at(1)).toDouble());
        QCOMPARE(first->at(2), QPointF(2, 0));  // 2011年3月
        QCOMPARE(first->at(14).y(), cellText(form->Cds1, 2, fields.at(1)).toDouble());
    }
}

void TstStatisticsE2e::namesShowAsStored_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QStringList>("labels");
    QTest::newRow("detail by customer")
        << "TFrmXiaoSouMinxiTonJiAnKeHu" << QStringList{QStringLiteral("Acme O'Neil贸易")};
    QTest::newRow("overall by customer")
        << "TFrmXiaoSouZenTiTonJiAnKeHu" << QStringList{QStringLiteral("Acme O'Neil贸易")};
    QTest::newRow("overall by handler")
        << "TFrmXiaoSouZenTiTonJiAnJinSouRen" << QStringList{QStringLiteral("Tom")};
    QTest::newRow("detail by product")
        << "TFrmXiaoSouMinxiTonJiAnSangPin" << QStringList{QStringLiteral("LED灯泡 O'Brien 9W")};
}

// Both notes use the same names in different case. The reports group them as one row, and the
// expected label is the smaller of the two stored spellings, here the one with capitals.
void TstStatisticsE2e::namesShowAsStored()
{
    QFETCH(QString, window);
    QFETCH(QStringList, labels);
    // The same customer, handler and product written in two ways: one row, named as stored.
    const std::vector<Note> notes{
        {"M1",
         QDate(2013, 5, 1),
         "Acme O'Neil贸易",
         "Tom",
         "9",
         "0",
         "0",
         "0",
         true,
         {{"LED灯泡 O'Brien", "9w", "1", "9"}}},
        {"M2",
         QDate(2013, 5, 2),
         "acme o'neil贸易",
         "tom",
         "9",
         "0",
         "0",
         "0",
         true,
         {{"led灯泡 o'brien", "9W", "1", "9"}}},
    };
    // These partners and employees replace the usual five, so the note statements are taken with
    // mid(5).
    seed(QStringList{
             QStringLiteral("insert into wldwzl (id, dwmc) values ('W8', 'Acme O''Neil贸易')"),
             QStringLiteral("insert into wldwzl (id, dwmc) values ('W9', 'acme o''neil贸易')"),
             QStringLiteral("insert into ygzl (id, ygxm) values ('Y8', 'Tom')"),
             QStringLiteral("insert into ygzl (id, ygxm) values ('Y9', 'tom')")} +
         seedStatements(notes).mid(5));
    auto* form = open(window);
    QVERIFY(form != nullptr);
    QVERIFY(make(*form, QDate(2013, 1, 1), QDate(2013, 12, 31)));
    QCOMPARE(rowsOf(form->Cds1, {QStringLiteral("rq")}), labels);
}

// An equals condition on the partner name, typed in lower case, still finds N1 of "abc" and N2 of
// "ABC". N4 is voided and N5 belongs to another partner.
void TstStatisticsE2e::partnerConditionMergesCase()
{
    // The overall reports compare names in capitals: "abc" finds the notes of "ABC" as well.
    auto* overall = open(QStringLiteral("TFrmXiaoSouZenTiTonJiAnJinSouRen"));
    QVERIFY(overall != nullptr);
    overall->Panel->WangLai.box->setChecked(true);
    overall->Panel->WangLai.relation->setCurrentText(QStringLiteral("等于"));
    overall->Panel->WangLai.name->setText(QStringLiteral("abc"));
    QVERIFY(make(*overall, kStart, kEnd));
    QCOMPARE(rowsOf(overall->Cds1, kOverallFields),
             (QStringList{"张三|19.00|1.00|18.00|10.00|8.00|2.00",
                          "李四|6.00|0.00|6.00|6.00|0.00|0.00"}));

    // The detail reports too, leaving the name as typed; the product condition narrows to
    // lines, and "m3" finds "M3".
    auto* detail = open(QStringLiteral("TFrmXiaoSouMinXiTonJiAnRi"));
    QVERIFY(detail != nullptr);
    // The detail window gets the same partner condition, and afterwards the name field must still
    // read as typed.
    detail->Panel->WangLai.box->setChecked(true);
    detail->Panel->WangLai.relation->setCurrentText(QStringLiteral("等于"));
    detail->Panel->WangLai.name->setText(QStringLiteral("abc"));
    QVERIFY(make(*detail, kStart, kEnd));
    QCOMPARE(detail->Panel->WangLai.name->text(), QStringLiteral("abc"));
    QCOMPARE(rowsOf(detail->Cds1, kDetailFields),
             (QStringList{"2011-01-05|15.00|1.27|19.00", "2011-01-20|4.00|1.50|6.00"}));
    detail->Panel->ChkSangPin->setChecked(true);
    detail->Panel->RbSangPin->setChecked(true);
    detail->Panel->ChkXinHao->setChecked(true);
    detail->Panel->CbbXinHao->setCurrentText(QStringLiteral("等于"));
    detail->Panel->EdtXinHao->setText(QStringLiteral("m3"));
    // The product name box stays unticked here, but the check refuses an empty product name while
    // the product group is on. The text is filled so that only the model condition applies.
    detail->Panel->EdtPinMin->setText(QStringLiteral("螺"));
    QVERIFY(make(*detail, kStart, kEnd));
    QCOMPARE(rowsOf(detail->Cds1, kDetailFields),
             (QStringList{"2011-01-05|15.00|1.27|19.00", "2011-01-20|4.00|1.50|6.00"}));
    // With partner and model off and the name equal to 螺母, only N1's line (5 for 4) and N5's line
    // (10 for 8) remain, both averaging 0.80.
    detail->Panel->ChkXinHao->setChecked(false);
    detail->Panel->WangLai.box->setChecked(false);
    detail->Panel->ChkSangPin->setChecked(true);
    detail->Panel->RbSangPin->setChecked(true);
    detail->Panel->ChkPinMin->setChecked(true);
    detail->Panel->CbbPinMin->setCurrentText(QStringLiteral("等于"));
    detail->Panel->EdtPinMin->setText(QStringLiteral("螺母"));
    QVERIFY(make(*detail, kStart, kEnd));
    QCOMPARE(rowsOf(detail->Cds1, kDetailFields),
             (QStringList{"2011-01-05|5.00|0.80|4.00", "2012-03-01|10.00|0.80|8.00"}));
}

// Checks the note list and the line list against the same seed data. N4 is voided, so it is absent
// from both.
void TstStatisticsE2e::reconciliationByNoteAndByLine()
{
    auto* notes = open(QStringLiteral("TFrmSonHuoDanJuTonJi"));
    QVERIFY(notes != nullptr);
    QVERIFY(make(*notes, kStart, kEnd));
    // Newest first.
    QCOMPARE(rowsOf(notes->Cds1, {QStringLiteral("lsh")}), (QStringList{"N5", "N3", "N2", "N1"}));
    const QStringList noteSums{QStringLiteral("djje"),   QStringLiteral("yhje"),
                               QStringLiteral("yinsje"), QStringLiteral("yisje"),
                               QStringLiteral("ysfy"),   QStringLiteral("ysye")};
    // Same totals as the overall sales reports, with the outstanding footer ysye equal to 33-24 =
    // 9.
    QCOMPARE(footersOf(*notes->DbGrd1, noteSums),
             (QStringList{"34.00", "1.00", "33.00", "24.00", "3.00", "9.00"}));
    // The settlement state: only N1 and N3 have something outstanding.
    notes->Panel->ChkZangKuan->setChecked(true);
    // Outstanding per note: N1 18-10 = 8, N3 1-0 = 1, and N2 and N5 are fully received, so only N1
    // and N3 stay.
    notes->Panel->CbbZangKuan->setCurrentText(QStringLiteral("未结清"));
    QVERIFY(make(*notes, kStart, kEnd));
    QCOMPARE(rowsOf(notes->Cds1, {QStringLiteral("lsh")}), (QStringList{"N3", "N1"}));

    // The line list is limited to 2011: 2+1+2 = 5 lines, quantity 10+5+4+3-3 = 19 and amount
    // 15+4+6+6-5 = 26.
    auto* lines = open(QStringLiteral("TFrmSonHuoMinXiTonJi"));
    QVERIFY(lines != nullptr);
    QVERIFY(make(*lines, kStart, QDate(2011, 12, 31)));
    QCOMPARE(lines->DbGrd1->rowCount(), 5);
    QCOMPARE(footersOf(*lines->DbGrd1, {QStringLiteral("sl"), QStringLiteral("je")}),
             (QStringList{"19.00", "26.00"}));
}

// Covers the print and Excel paths of an overall monthly report, which has three month rows for
// the range.
void TstStatisticsE2e::printAndExport()
{
    InstallDefaultTemplates();
    auto* form = open(QStringLiteral("TFrmXiaoSouZenTiTonJiAnYue"));
    QVERIFY(form != nullptr);
    QVERIFY(make(*form, kStart, kEnd));

    // "打印报表": the report's print window gets the rows and the conditions they were made with.
    PreviewNextChoice();
    // These are filled inside the modal handler and checked after DaYinBaoBiao returns.
    int rows = -1;
    QDate start;
    bool laidOut = false;
    // Runs while the print window is shown modally. It waits up to 20 s for the layout, records
    // the rows and the start date of the conditions record, then rejects so that the call returns.
    whenModal<TFrmBaoBiaoDaYinBase>([&](TFrmBaoBiaoDaYinBase* w) {
        laidOut = QTest::qWaitFor([w] { return w->LaidOut() != nullptr; }, 20000);
        rows = w->Cds1.rowCount();
        start = w->CdsTonJiTiaoJian.value(0, w->CdsTonJiTiaoJian.fieldIndex(QStringLiteral("QiRi")))
                    .toDate();
        w->reject();
    });
    QVERIFY(form->DaYinBaoBiao());
    QVERIFY(laidOut);
    QCOMPARE(rows, 3);
    QCOMPARE(start, kStart);

    // "保存Excel": the grid as an xlsx file under the name chosen.
    QTemporaryDir dir;
    // The file dialog is answered with this name without an extension, and the export adds
    // ".xlsx".
    const QString target = dir.filePath(QStringLiteral("月报"));
    whenFileDialog(target);
    QVERIFY(form->BaoCunExcel());
    QFile file(target + QStringLiteral(".xlsx"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    // An xlsx file is a zip archive, so its first two bytes are "PK".
    QCOMPARE(file.read(2), QByteArray("PK"));
    QVERIFY2(boxes->shown.isEmpty(), qPrintable(boxes->texts().join(u'\n')));
}

void TstStatisticsE2e::screenshotOfAMonthlyReport()
{
    // Skipped unless the screenshot directory variable is set.
    if (qEnvironmentVariableIsEmpty("ZELMOR_SCREENSHOTS"))
        QSKIP("pictures only with ZELMOR_SCREENSHOTS");
    // A year of notes for the picture: sales rising through the year, partly paid.
    std::vector<Note> year;
    for (int month = 1; month <= 12; ++month) {
        for (int k = 0; k < 4; ++k) {
            // Example for month 1 and k 0: 800+150+(0+53)%400 = 1003. Integer division then gives
            // a discount of 1003/20 = 50 and a received amount of 1003*2/4 = 501. Numbers Y10 to
            // Y123 stay unique because k is below 10.
            const int amount = 800 + month * 150 + (k * 37 + month * 53) % 400;
            year.push_back({QStringLiteral("Y%1").arg(month * 10 + k),
                            QDate(2026, month, 3 + k * 6),
                            k % 2 ? QStringLiteral("ABC") : QStringLiteral("东方贸易"),
                            k % 2 ? QStringLiteral("张三") : QStringLiteral("李四"),
                            QString::number(amount),
                            QString::number(amount / 20),
                            QString::number(amount * (month % 3 + 1) / 4),
                            QStringLiteral("20"),
                            true,
                            {}});
        }
    }
    // The partners and employees are there already.
    seed(seedStatements(year).mid(5));
    // The seeded 2011 and 2012 notes fall outside 2026, so the monthly report below has exactly
    // the 12 months of these notes.
    auto* form =
        qobject_cast<TFrmXiaoSouTonJiBase*>(open(QStringLiteral("TFrmXiaoSouZenTiTonJiAnYue")));
    QVERIFY(form != nullptr);
    form->resize(1180, 680);
    // As a user would: "今年" in the quick periods, then "生成报表".
    form->Panel->Today = [] { return QDate(2026, 12, 13); };
    // setCurrentText alone does not emit textActivated, so the signal is emitted by hand to run
    // the quick period handler. With the fixed today it sets the range to the whole of 2026.
    form->Panel->cbb3->setCurrentText(QStringLiteral("今年"));
    emit form->Panel->cbb3->textActivated(QStringLiteral("今年"));
    QCOMPARE(form->Panel->dtpZ->date(), QDate(2026, 12, 31));
    QVERIFY(form->SengChengBaoBiao());
    QCOMPARE(form->Cds1.rowCount(), 12);
    form->PgcJieGuo->setCurrentIndex(0);
    // Waits so the page switch is painted before the window is grabbed.
    QTest::qWait(200);
    const QString dir = qEnvironmentVariable("ZELMOR_SCREENSHOTS");
    QDir().mkpath(dir);
    QVERIFY(form->grab().save(QDir(dir).filePath(QStringLiteral("statistics-monthly.png"))));
    form->PgcJieGuo->setCurrentIndex(1);
    QTest::qWait(200);
    QVERIFY(form->grab().save(QDir(dir).filePath(QStringLiteral("statistics-monthly-grid.png"))));
}

// A Qt test main, so the slots run as Qt test functions with init and cleanup around each.
QTEST_MAIN(TstStatisticsE2e)
#include "tst_statistics_e2e.moc"
