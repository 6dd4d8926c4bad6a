// The statistics windows against the recording fake server: quick periods and date rules on a
// fixed day, the refusals before any query, the statement sent with its permission, the
// footers, and the chart's switches and colours.

#include <QChart>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLineEdit>
#include <QLineSeries>
#include <QPushButton>
#include <QTest>

#include "boxrecorder.h"
#include "client/core/formregistry.h"
#include "client/core/menucommands.h"
#include "client/statistics/frmdanjutonjibase.h"
#include "client/statistics/frmxiaosoutonji.h"
#include "client/statistics/statisticswindows.h"
#include "fakesession.h"
#include "platform/dataset/decimal.h"
#include "platform/grid/datagrid.h"
#include "shared/contract.h"
#include "statisticsfixture.h"

using namespace zn::client;
using namespace zn::test;

namespace {

// The fixed day every window opens on, so each quick period resolves to the same dates; 15 March
// 2011 is a Tuesday, so 本周 runs from Sunday 13 March to the 15th.
const QDate kToday(2011, 3, 15);

}  // namespace

// QtTest runs the private slots in order; FakeSession supplies the dm data module and the
// recording remote that the checks below read.
class TstStatisticsWindows : public QObject, public FakeSession {
    Q_OBJECT
private slots:
    // The statistics classes are registered once, before any test, so that FindMenuEntry,
    // FormRegistry::Create and OpenStatisticsWindow can resolve their names.
    void initTestCase() { RegisterStatisticsWindows(); }
    void init();
    void cleanup();

    void menuEntriesAreAvailable();
    void quickPeriods_data();
    void quickPeriods();
    void monthEndOnLeavingThePicker();
    void refusalsBeforeAnyQuery();
    void reportSendsItsQueryAndSums();
    void reconciliationSortsAndSums();
    void chartSwitchesAndColoursPersist();

private:
    TFrmTonJiBase* open(const QString& className);

    // Owns every form opened in the current test; the raw pointers returned by open stay valid
    // only until cleanup clears this.
    std::vector<std::unique_ptr<TFrmTonJiBase>> windows;
};

void TstStatisticsWindows::init()
{
    // Each test gets a fresh session, so a test that expects remote->calls() to be empty sees only
    // its own calls.
    QVERIFY(startSession({.boxAnswer = std::nullopt}));
}

void TstStatisticsWindows::cleanup()
{
    // The forms are destroyed before the session ends, since each was opened on *dm.
    windows.clear();
    endSession();
}

TFrmTonJiBase* TstStatisticsWindows::open(const QString& className)
{
    // A name that opens nothing yields null; only real forms are kept, so the caller checks the
    // returned pointer.
    std::unique_ptr<TFrmTonJiBase> form = OpenStatisticsWindow(*dm, className, kToday);
    TFrmTonJiBase* shown = form.get();
    if (shown != nullptr)
        windows.push_back(std::move(form));
    return shown;
}

void TstStatisticsWindows::menuEntriesAreAvailable()
{
    // The library provides the two reconciliation lists and the eleven reports, as pages that
    // check their permission themselves when they make the report.
    QList<int> registered;
    // Every menu command is probed; those with an entry must be available, open as a child page,
    // ask no permission at menu level and create a TFrmTonJiBase.
    for (int i = 0; i < kMenuCmdCount; ++i) {
        const auto id = MenuCmd(i);
        const MenuEntry* entry = FindMenuEntry(id);
        if (entry == nullptr)
            continue;
        registered << i;
        QVERIFY2(IsAvailable(id), qPrintable(entry->form));
        QVERIFY2(entry->kind == OpenKind::ChildPage, qPrintable(entry->form));
        QCOMPARE(entry->needQx, std::uint8_t(0));
        FormRequest request;
        request.dm = dm.get();
        // The request carries only the data module; the created window is destroyed at the end of
        // each iteration.
        std::unique_ptr<QDialog> window(FormRegistry::Create(entry->form, request));
        QVERIFY2(qobject_cast<TFrmTonJiBase*>(window.get()), qPrintable(entry->form));
    }
    QList<int> expected;
    // The registered commands must be exactly the contiguous range from SonHuoMinXiTonJi to
    // ZenTiAnJinSouRen, so a gap or an extra entry fails the comparison.
    for (int i = int(MenuCmd::SonHuoMinXiTonJi); i <= int(MenuCmd::ZenTiAnJinSouRen); ++i)
        expected << i;
    QCOMPARE(registered, expected);
}

void TstStatisticsWindows::quickPeriods_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("period");  // empty: the window's first period
    QTest::addColumn<QDate>("start");
    QTest::addColumn<QDate>("end");
    // From 15 March, 前1月 is the whole previous month: 1 to 28 February, as 2011 is not a leap
    // year.
    QTest::newRow("day report opens on 前1月") << "TFrmXiaoSouMinXiTonJiAnRi"
                                               << "" << QDate(2011, 2, 1) << QDate(2011, 2, 28);
    QTest::newRow("本周 starts on Sunday") << "TFrmSonHuoDanJuTonJi"
                                           << "本周" << QDate(2011, 3, 13) << QDate(2011, 3, 15);
    QTest::newRow("本周 in the day report") << "TFrmXiaoSouZenTiTonJiAnRi"
                                            << "本周" << QDate(2011, 3, 13) << QDate(2011, 3, 15);
    // In the month report the range runs from 1 January two years back to the end of the current
    // month; the year report below stretches the end to 31 December instead.
    QTest::newRow("近3年 in the month report")
        << "TFrmXiaoSouMinXiTonJiAnYue"
        << "近3年" << QDate(2009, 1, 1) << QDate(2011, 3, 31);
    QTest::newRow("detail month opens on 今年") << "TFrmXiaoSouMinXiTonJiAnYue"
                                                << "" << QDate(2011, 1, 1) << QDate(2011, 3, 31);
    // 近3月 counts the current month, so it covers January to March.
    QTest::newRow("近3月") << "TFrmXiaoSouMinXiTonJiAnYue"
                           << "近3月" << QDate(2011, 1, 1) << QDate(2011, 3, 31);
    QTest::newRow("overall month opens on 近6月") << "TFrmXiaoSouZenTiTonJiAnYue"
                                                  << "" << QDate(2010, 10, 1) << QDate(2011, 3, 31);
    QTest::newRow("year report opens on 近3年") << "TFrmXiaoSouZenTiTonJiAnNian"
                                                << "" << QDate(2009, 1, 1) << QDate(2011, 12, 31);
}

void TstStatisticsWindows::quickPeriods()
{
    QFETCH(QString, window);
    QFETCH(QString, period);
    QFETCH(QDate, start);
    QFETCH(QDate, end);
    TFrmTonJiBase* form = open(window);
    QVERIFY(form != nullptr);
    // setCurrentText does not emit textActivated, so the signal is sent by hand to run the
    // window's period handler as a user's choice would.
    if (!period.isEmpty()) {
        QVERIFY(form->Panel->cbb3->findText(period) >= 0);
        form->Panel->cbb3->setCurrentText(period);
        emit form->Panel->cbb3->textActivated(period);
    }
    QCOMPARE(form->Panel->dtpQ->date(), start);
    QCOMPARE(form->Panel->dtpZ->date(), end);
}

void TstStatisticsWindows::monthEndOnLeavingThePicker()
{
    TFrmTonJiBase* form = open(QStringLiteral("TFrmXiaoSouMinXiTonJiAnYue"));
    QVERIFY(form != nullptr);
    // setDate does not emit editingFinished, so the date stays as typed until the signal is sent
    // by hand.
    form->Panel->dtpZ->setDate(QDate(2011, 2, 10));
    // The detail report waits until the picker is left.
    QCOMPARE(form->Panel->dtpZ->date(), QDate(2011, 2, 10));
    emit form->Panel->dtpZ->editingFinished();
    // Leaving the picker moves 10 February to the last day of its month.
    QCOMPARE(form->Panel->dtpZ->date(), QDate(2011, 2, 28));
    // The overall month report keeps whole months on every change.
    TFrmTonJiBase* overall = open(QStringLiteral("TFrmXiaoSouZenTiTonJiAnYue"));
    // Here the start snaps to the first of the month at once, 17 November becoming 1 November.
    overall->Panel->dtpQ->setDate(QDate(2010, 11, 17));
    QCOMPARE(overall->Panel->dtpQ->date(), QDate(2010, 11, 1));
}

void TstStatisticsWindows::refusalsBeforeAnyQuery()
{
    TFrmTonJiBase* form = open(QStringLiteral("TFrmSonHuoMinXiTonJi"));
    QVERIFY(form != nullptr);
    // Records the text of each message box shown from here on.
    BoxRecorder boxes;
    // The end day lies before the start, the first refusal.
    form->Panel->dtpQ->setDate(QDate(2011, 3, 2));
    form->Panel->dtpZ->setDate(QDate(2011, 3, 1));
    form->Panel->BtnSengCen->click();
    QCOMPARE(boxes.texts(), QStringList{QStringLiteral("统计时间段中止日应该大于等于起日！")});
    form->Panel->dtpZ->setDate(QDate(2011, 3, 2));
    // Counting by product with an empty product name is the second refusal.
    form->Panel->ChkSangPin->setChecked(true);
    form->Panel->BtnSengCen->click();
    QCOMPARE(boxes.texts().last(), QStringLiteral("选择了按商品名统计，则商品名不能为空！"));
    // Print and export need rows.
    form->btnDaYin->click();
    form->btnExcel->click();
    // mid(2) skips the two refusals already recorded.
    QCOMPARE(boxes.texts().mid(2), (QStringList{QStringLiteral("当前没有可供操作的记录！"),
                                                QStringLiteral("当前没有可供操作的记录！")}));
    // None of the four refusals reached the remote.
    QVERIFY(remote->calls().isEmpty());
}

void TstStatisticsWindows::reportSendsItsQueryAndSums()
{
    auto* form =
        qobject_cast<TFrmXiaoSouTonJiBase*>(open(QStringLiteral("TFrmXiaoSouZenTiTonJiAnKeHu")));
    QVERIFY(form != nullptr);
    // The partner frame and the product frame stay hidden in this report, while the reconciliation
    // list below shows the product frame.
    QVERIFY(form->Panel->WangLai.frame->isHidden());
    QVERIFY(form->Panel->SpFrame->isHidden());
    zn::data::MemDataSet rows;
    rows.addField({QStringLiteral("rq"), zn::data::FieldType::String, 40, 0, {}});
    // Six money columns at scale 2 follow the rq label column.
    for (const char* f : {"djze", "yhze", "yinsze", "yisze", "YSZYE", "yfze"})
        rows.addField({QString::fromLatin1(f), zn::data::FieldType::Decimal, 0, 2, {}});
    // Builds a two-place Decimal from cents, for example 10000 as 100.00.
    const auto money = [](qint64 cents) {
        return QVariant::fromValue(zn::data::Decimal(cents, 2));
    };
    rows.appendRow({QStringLiteral("ABC"), money(10000), money(0), money(10000), money(4000),
                    money(6000), money(500)});
    rows.appendRow({QStringLiteral("XYZ"), money(2550), money(50), money(2500), money(2500),
                    money(0), money(0)});
    // The remote answers any statement that reads from shdzbst with these two rows.
    remote->answer(
        FakeRemote::SqlMatch([](const QString& sql) { return sql.contains(u"from shdzbst"); }),
        rows);
    form->Panel->JinSouRen.box->setChecked(true);
    form->Panel->JinSouRen.relation->setCurrentText(QStringLiteral("包含"));
    // The name is entered padded and in lower case; the form trims and upper-cases it to ABC
    // before matching with like '%ABC%'.
    form->Panel->JinSouRen.name->setText(QStringLiteral(" abc "));
    QVERIFY(form->SengChengBaoBiao());
    QCOMPARE(form->Panel->JinSouRen.name->text(), QStringLiteral("ABC"));
    QCOMPARE(remote->calls().size(), qsizetype(1));
    const FakeRemote::Call call = remote->calls().front();
    // The query is sent with the sales statistics permission rather than one checked when the menu
    // opens.
    QCOMPARE(call.needQx, std::uint8_t(QxXiaoSouTonJi));
    QVERIFY2(call.statements.front().contains(
                 QStringLiteral(" and upper(jsr) like '%ABC%' group by upper(khmc)")),
             qPrintable(call.statements.front()));
    QCOMPARE(form->DbGrd1->rowCount(), 2);
    // The footer sums djze over both rows: 100.00 + 25.50 = 125.50.
    QCOMPARE(form->DbGrd1->footerText(QStringLiteral("djze")), QStringLiteral("125.50"));
    // The label column's footer shows 合计 instead of a sum.
    QCOMPARE(form->DbGrd1->footerText(QStringLiteral("rq")), QStringLiteral("合计"));
    // The first chart series gets one point per result row.
    QCOMPARE(form->ChartSeries.front().line->count(), 2);
    // The condition dataset keeps the name as it was used in the query, after trimming and
    // upper-casing.
    QCOMPARE(form->CdsTonJiTiaoJian.value(
                 0, form->CdsTonJiTiaoJian.fieldIndex(QStringLiteral("JinSouRenMin"))),
             QVariant(QStringLiteral("ABC")));
}

void TstStatisticsWindows::reconciliationSortsAndSums()
{
    auto* form = qobject_cast<TFrmDanJuTonJiBase*>(open(QStringLiteral("TFrmSonHuoMinXiTonJi")));
    QVERIFY(form != nullptr);
    QVERIFY(!form->Panel->SpFrame->isHidden());
    zn::data::MemDataSet rows;
    rows.addField({QStringLiteral("lsh"), zn::data::FieldType::String, 20, 0, {}});
    rows.addField({QStringLiteral("sl"), zn::data::FieldType::Decimal, 0, 2, {}});
    rows.addField({QStringLiteral("je"), zn::data::FieldType::Decimal, 0, 2, {}});
    rows.appendRow({QStringLiteral("1"), QVariant::fromValue(zn::data::Decimal(300, 2)),
                    QVariant::fromValue(zn::data::Decimal(1250, 2))});
    remote->answer(
        FakeRemote::SqlMatch([](const QString& sql) { return sql.contains(u"from shdMxSt"); }),
        rows);
    QVERIFY(form->SengChengBaoBiao());
    // The reconciliation list asks for the reconciliation permission.
    QCOMPARE(remote->calls().front().needQx, std::uint8_t(QxDuiZang));
    // The statement uses the window's opening period, 1 to 28 February, and keeps only rows with
    // yx = 1.
    QVERIFY(remote->calls().front().statements.front().contains(
        QStringLiteral(" from shdMxSt where ywrq >= '2011-02-01' and ywrq <='2011-02-28' and "
                       "yx = 1 order by ")));
    // 1250 cents shows as 12.50 in the je footer.
    QCOMPARE(form->DbGrd1->footerText(QStringLiteral("je")), QStringLiteral("12.50"));
    // A title click sorts by that column and queries again with the same conditions.
    form->TitleClicked(QStringLiteral("je"));
    QCOMPARE(remote->calls().size(), qsizetype(2));
    QVERIFY(remote->calls().back().statements.front().endsWith(QStringLiteral("order by je asc")));
}

void TstStatisticsWindows::chartSwitchesAndColoursPersist()
{
    auto* form =
        qobject_cast<TFrmXiaoSouTonJiBase*>(open(QStringLiteral("TFrmXiaoSouMinXiTonJiAnRi")));
    QVERIFY(form != nullptr);
    // The daily report has three series; index 1 is the average price, with its own check box and
    // colour box.
    QCOMPARE(form->ChartSeries.size(), qsizetype(3));
    TFrmXiaoSouTonJiBase::Series& average = form->ChartSeries[1];
    QCOMPARE(average.check->objectName(), QStringLiteral("ChkJunJia"));
    QCOMPARE(average.colour->objectName(), QStringLiteral("ColorBoxJunJia"));
    QCOMPARE(average.colour->currentData().toString(), QStringLiteral("clGreen"));
    // Unchecking a series hides its line and disables its colour choice until it is checked again.
    average.check->setChecked(false);
    QVERIFY(!average.line->isVisible());
    QVERIFY(!average.colour->isEnabled());
    average.check->setChecked(true);
    // Choosing clBlue recolours the line's pen at once.
    average.colour->setCurrentIndex(average.colour->findData(QStringLiteral("clBlue")));
    QCOMPARE(average.line->pen().color(), QColor(Qt::blue));
    // The 3D switch is shown by a graphics effect on the chart.
    form->Chk3D->setChecked(true);
    QVERIFY(form->Chart->graphicsEffect() != nullptr);
    // Closing stores the colour choices, which the next form of the same class reads back.
    form->close();

    auto* again =
        qobject_cast<TFrmXiaoSouTonJiBase*>(open(QStringLiteral("TFrmXiaoSouMinXiTonJiAnRi")));
    QCOMPARE(again->ChartSeries[1].colour->currentData().toString(), QStringLiteral("clBlue"));
    // An untouched series keeps its default, red for series 0.
    QCOMPARE(again->ChartSeries[0].colour->currentData().toString(), QStringLiteral("clRed"));
}

// QTEST_MAIN builds main, and the moc include is needed because the Q_OBJECT class is declared in
// this .cpp file.
QTEST_MAIN(TstStatisticsWindows)
#include "tst_statisticswindows.moc"
