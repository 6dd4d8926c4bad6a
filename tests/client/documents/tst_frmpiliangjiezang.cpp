// The batch-settlement dialog: its controls, quick periods, checks and question, and the
// customer picker.

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include "boxrecorder.h"
#include "client/core/formregistry.h"
#include "client/core/picker.h"
#include "client/documents/frmpiliangjiezang.h"
#include "fakesession.h"

using namespace zn::test;
using namespace zn::client;
using zn::data::FieldDef;
using zn::data::MemDataSet;

namespace {

// Tests the batch-settlement dialog without a server. Each test starts a fake session, and open()
// builds the dialog with a fixed today, runs ChuShiZhi and shows it. The test then drives the
// dialog's widgets. BoxRecorder answers message boxes Yes or No, and SelOk together with
// visibility tells whether the dialog confirmed. The customer button is exercised through
// FormRegistry, which builds a partner list that confirms one row as soon as it shows; cleanup
// unregisters it again after every test.
const QDate kToday(2011, 3, 15);

// The partner list in selection mode, choosing one partner as soon as it shows.
class ChoosingPartnerList : public TFrmBase, public TPicker {
public:
    // Builds a one-row selection with id 7 and dwmc 东方贸易; the customer box is expected to receive
    // the dwmc value.
    ChoosingPartnerList(TDm1& dm, QWidget* owner) : TFrmBase(dm, owner)
    {
        FieldDef id;
        id.name = QStringLiteral("id");
        m_rows.addField(id);
        FieldDef name;
        name.name = QStringLiteral("dwmc");
        m_rows.addField(name);
        m_rows.appendRow({QStringLiteral("7"), QStringLiteral("东方贸易")});
    }
    // Always reports a selection, so the caller goes on to read Selected() after the list closes.
    bool HadSelect() const override { return true; }
    const MemDataSet& Selected() const override { return m_rows; }

protected:
    // A zero-delay timer lets exec() enter its event loop before accept runs; accepting directly
    // inside OnShown would come before the modal loop starts.
    void OnShown() override { QTimer::singleShot(0, this, &QDialog::accept); }

private:
    MemDataSet m_rows;
};

}  // namespace

class TstFrmPiLiangJieZang : public QObject, public FakeSession {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void controlsAndTheirTexts();
    void showingSetsLastMonth();
    void quickPeriods_data();
    void quickPeriods();
    void checks_data();
    void checks();
    void answeringNoKeepsItOpen();
    void cancelConfirmsNothing();
    void pickerFillsTheCustomer();
    void radioMovesTheFocus();

private:
    void open();

    std::unique_ptr<TFrmPiLiangJieZang> dialog;
};

void TstFrmPiLiangJieZang::init()
{
    // No session-wide answer is set; tests that expect a box create a BoxRecorder with the answer
    // they need.
    QVERIFY(startSession({.boxAnswer = std::nullopt}));
}

void TstFrmPiLiangJieZang::cleanup()
{
    // The dialog is destroyed before the session ends, because it was built on the session's dm.
    dialog.reset();
    // Only pickerFillsTheCustomer registers this name; unregistering after every test keeps its
    // picker out of the next one.
    FormRegistry::Unregister(QStringLiteral("TFrmWangLaiDanWeiGuanLi"));
    endSession();
}

void TstFrmPiLiangJieZang::open()
{
    dialog = std::make_unique<TFrmPiLiangJieZang>(*dm);
    // Set before ChuShiZhi, so the quick periods are computed from this fixed date and not from
    // the clock.
    dialog->fToday = kToday;
    dialog->fIsShowModal = true;
    dialog->ChuShiZhi();
    dialog->show();
    // Waits until the window is exposed, so clicks and focus changes land on a real window.
    QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
}

void TstFrmPiLiangJieZang::controlsAndTheirTexts()
{
    open();
    QCOMPARE(dialog->windowTitle(), QStringLiteral("批量结账"));
    QCOMPARE(dialog->lblTitle->text(), QStringLiteral("单据批量结账"));
    QCOMPARE(dialog->rb1->text(),
             QStringLiteral("按单据编号结账（输入要结账的单据编号，多个编号请以单个空格分隔）"));
    QCOMPARE(dialog->rb2->text(), QStringLiteral("按客户名和时间段结账"));
    QVERIFY(dialog->rb2->isChecked());
    QVERIFY(!dialog->rb1->isChecked());
    QCOMPARE(dialog->btnKeHu->text(), QStringLiteral(">>"));
    QCOMPARE(dialog->lblTiShi->text(),
             QStringLiteral("批量结账将会使所有符合条件的单据的已收金额和应收金额相等。\n"
                            "此操作仅对未作废的记录有效。"));
    QCOMPARE(dialog->btnJieZang->text(), QStringLiteral("按条件结账"));
    QCOMPARE(dialog->btnQuXiao->text(), QStringLiteral("取消"));
    QStringList items;
    for (int i = 0; i < dialog->cbbRiQi->count(); ++i)
        items << dialog->cbbRiQi->itemText(i);
    // The comparison covers the whole list, so both the texts and their order are checked.
    QCOMPARE(items, QStringList({"今天", "昨天", "本月", "上月", "本周", "上周", "今年", "去年"}));
    QStringList labels;
    for (const QLabel* l : dialog->findChildren<QLabel*>())
        labels << l->text();
    for (const char* caption : {"客户名称", "业务日期范围", "起日", "止日"})
        QVERIFY2(labels.contains(QString::fromUtf8(caption)), caption);
    // Opening alone confirms nothing.
    QVERIFY(!dialog->SelOk);
}

void TstFrmPiLiangJieZang::showingSetsLastMonth()
{
    open();
    // Opening selects 上月. With today at 15 March 2011, that gives 1 to 28 February, because 2011
    // is not a leap year.
    QCOMPARE(dialog->cbbRiQi->currentText(), QStringLiteral("上月"));
    QCOMPARE(dialog->dtpQ->date(), QDate(2011, 2, 1));
    QCOMPARE(dialog->dtpZ->date(), QDate(2011, 2, 28));
}

void TstFrmPiLiangJieZang::quickPeriods_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QDate>("start");
    QTest::addColumn<QDate>("end");
    QTest::newRow("today") << "今天" << kToday << kToday;
    QTest::newRow("yesterday") << "昨天" << QDate(2011, 3, 14) << QDate(2011, 3, 14);
    // 15 March 2011 is a Tuesday, so a week starting on Sunday begins on 13 March and ends today.
    QTest::newRow("this week from Sunday") << "本周" << QDate(2011, 3, 13) << kToday;
    // The previous Sunday-to-Saturday week runs from 6 to 12 March.
    QTest::newRow("last week") << "上周" << QDate(2011, 3, 6) << QDate(2011, 3, 12);
    QTest::newRow("this month") << "本月" << QDate(2011, 3, 1) << kToday;
    QTest::newRow("this year") << "今年" << QDate(2011, 1, 1) << kToday;
    QTest::newRow("last year") << "去年" << QDate(2010, 1, 1) << QDate(2010, 12, 31);
}

void TstFrmPiLiangJieZang::quickPeriods()
{
    QFETCH(QString, name);
    QFETCH(QDate, start);
    QFETCH(QDate, end);
    open();
    // Changing the text changes the index, and the dialog refills both dates before the checks
    // read them.
    dialog->cbbRiQi->setCurrentText(name);
    QCOMPARE(dialog->dtpQ->date(), start);
    QCOMPARE(dialog->dtpZ->date(), end);
}

void TstFrmPiLiangJieZang::checks_data()
{
    QTest::addColumn<int>("mode");  // 1 numbers, 2 customer, 0 neither
    QTest::addColumn<QString>("numbers");
    QTest::addColumn<QString>("customer");
    QTest::addColumn<QDate>("start");
    QTest::addColumn<QDate>("end");
    QTest::addColumn<QString>("message");  // empty: the question is asked and answered Yes

    const QDate a(2011, 2, 1);
    const QDate b(2011, 2, 28);
    // Surrounding spaces are accepted here; after confirmation the box holds the trimmed text, as
    // checked below.
    QTest::newRow("numbers") << 1 << " A001 A002 "
                             << "" << a << b << "";
    // Spaces alone count as empty, and the customer text does not matter in number mode.
    QTest::newRow("blank numbers") << 1 << "   "
                                   << "东方" << a << b << "单据编号不能为空！";
    QTest::newRow("customer") << 2 << ""
                              << " 东方贸易 " << a << b << "";
    // The reverse case: numbers are filled but unused, and the customer is blank.
    QTest::newRow("blank customer") << 2 << "A001"
                                    << "  " << a << b << "客户名称不能为空！";
    // Start and end are swapped, so 28 February lies after 1 February.
    QTest::newRow("start after end") << 2 << ""
                                     << "东方" << b << a << "止日应该大于等于起日！";
    // Equal dates pass, so the rule is start <= end.
    QTest::newRow("one day") << 2 << ""
                             << "东方" << a << a << "";
    // Both fields are filled, but no radio button is checked.
    QTest::newRow("no mode") << 0 << "A001"
                             << "东方" << a << b << "请选择一个批量结账方式！";
}

void TstFrmPiLiangJieZang::checks()
{
    QFETCH(int, mode);
    QFETCH(QString, numbers);
    QFETCH(QString, customer);
    QFETCH(QDate, start);
    QFETCH(QDate, end);
    QFETCH(QString, message);
    open();
    if (mode == 0) {
        for (QRadioButton* rb : {dialog->rb1, dialog->rb2}) {
            // Auto-exclusive radio buttons ignore setChecked(false) on the checked one, so
            // exclusivity is switched off before clearing both.
            rb->setAutoExclusive(false);
            rb->setChecked(false);
        }
    } else {
        (mode == 1 ? dialog->rb1 : dialog->rb2)->setChecked(true);
    }
    dialog->EdtDjbh->setText(numbers);
    dialog->EdtKeHuMin->setText(customer);
    dialog->dtpQ->setDate(start);
    dialog->dtpZ->setDate(end);

    // Answers Yes to any box, so a valid case passes the question and the dialog closes.
    const BoxRecorder boxes(kIdYes);
    dialog->btnJieZang->click();
    if (message.isEmpty()) {
        QCOMPARE(boxes.texts(),
                 QStringList{QStringLiteral("执行此操作后，所有符合条件的单据，已收金额将会被修改为"
                                            "应收金额同等大小，单据状态改为已结清，此操作不可撤消"
                                            "！！")});
        QCOMPARE(boxes.shown.first().kind, BoxKind::YesNo);
        QVERIFY(dialog->SelOk);
        QVERIFY(!dialog->isVisible());
        QCOMPARE(dialog->EdtDjbh->text(), numbers.trimmed());
        QCOMPARE(dialog->EdtKeHuMin->text(), customer.trimmed());
    } else {
        QCOMPARE(boxes.texts(), QStringList{message});
        QVERIFY(!dialog->SelOk);
        QVERIFY(dialog->isVisible());
    }
    // Confirming only sets SelOk and hides the dialog; the dialog itself sends nothing to the
    // server.
    QVERIFY(remote->calls().isEmpty());
}

void TstFrmPiLiangJieZang::answeringNoKeepsItOpen()
{
    open();
    dialog->EdtKeHuMin->setText(QStringLiteral("东方贸易"));
    // Answers No, so the question is the only box and the dialog stays open and unconfirmed.
    const BoxRecorder boxes(kIdNo);
    dialog->btnJieZang->click();
    QCOMPARE(boxes.shown.size(), 1);
    QVERIFY(!dialog->SelOk);
    QVERIFY(dialog->isVisible());
}

void TstFrmPiLiangJieZang::cancelConfirmsNothing()
{
    open();
    dialog->EdtKeHuMin->setText(QStringLiteral("东方贸易"));
    // Built with no answer; cancelling must raise no box at all.
    const BoxRecorder boxes;
    dialog->btnQuXiao->click();
    QVERIFY(boxes.shown.isEmpty());
    QVERIFY(!dialog->SelOk);
    QVERIFY(!dialog->isVisible());
}

void TstFrmPiLiangJieZang::pickerFillsTheCustomer()
{
    FormRegistry::RegisterForm(
        QStringLiteral("TFrmWangLaiDanWeiGuanLi"),
        [](const FormRequest& r) -> QDialog* { return new ChoosingPartnerList(*r.dm, r.owner); });
    open();
    dialog->btnKeHu->click();
    QCOMPARE(dialog->EdtKeHuMin->text(), QStringLiteral("东方贸易"));
}

void TstFrmPiLiangJieZang::radioMovesTheFocus()
{
    open();
    dialog->activateWindow();
    // hasFocus only reports true in the active window, so the dialog must be active before the
    // focus checks.
    QVERIFY(QTest::qWaitForWindowActive(dialog.get()));
    // On the indicator: a radio button reacts to its indicator and caption only.
    const auto click = [](QRadioButton* rb) {
        // x = 6 puts the click on the indicator near the left edge, and half the height centres it
        // vertically.
        QTest::mouseClick(rb, Qt::LeftButton, {}, QPoint(6, rb->height() / 2));
    };
    click(dialog->rb1);
    QVERIFY(dialog->rb1->isChecked());
    // Focus moves after the click, so QTRY polls until the numbers box has it.
    QTRY_VERIFY(dialog->EdtDjbh->hasFocus());
    click(dialog->rb2);
    QVERIFY(dialog->rb2->isChecked());
    // Checking rb2 moves the focus to the customer box, the mirror of the rb1 case above.
    QTRY_VERIFY(dialog->EdtKeHuMin->hasFocus());
}

QTEST_MAIN(TstFrmPiLiangJieZang)
#include "tst_frmpiliangjiezang.moc"
