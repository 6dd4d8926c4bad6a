// The delivery-note lines in their grid, against the recording fake server: normalising a row,
// the document amount, the product chooser with each price choice, rows, the line-column
// dialog, loading, the insert statements and view mode.

#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include "boxrecorder.h"
#include "client/basicdata/basicdatawindows.h"
#include "client/basicdata/frmsangpinziliaoguanli.h"
#include "client/core/basefrm.h"
#include "client/core/clientcontext.h"
#include "client/core/lbzdsetpro.h"
#include "client/core/tfrmcolinfoset.h"
#include "client/documents/linegrid.h"
#include "client/documents/tmystringgrid.h"
#include "fakesession.h"
#include "platform/grid/datagrid.h"
#include "whenmodal.h"

using namespace zn::test;
using namespace zn::client;
using zn::data::Decimal;
using zn::data::FieldDef;
using zn::data::FieldType;
using zn::data::MemDataSet;

namespace {

// Default line columns: 1 商品名称, 2 型号规格, 3 单位, 4 单价, 5 数量, 6 金额, 7 备注.
enum Col { cName = 1, cModel, cUnit, cPrice, cQuantity, cAmount, cRemark };

// Captions address cells through LineGrid::SetCell and Cell by the model's column caption, while
// the Col enum gives grid positions for FocusCell, Cells and SetCells.
const QString kName = QStringLiteral("商品名称");
const QString kPrice = QStringLiteral("单价");
const QString kQuantity = QStringLiteral("数量");
const QString kAmount = QStringLiteral("金额");

// Builds an empty MemDataSet with one field per name/type pair in the given order; Decimal fields
// get scale 4 and every other type scale 0, so table({{"DJ", FieldType::Decimal}}) yields a single
// DJ field holding ten-thousandths.
MemDataSet table(std::initializer_list<std::pair<const char*, FieldType>> fields)
{
    MemDataSet ds;
    for (const auto& [name, type] : fields) {
        FieldDef f;
        f.name = QString::fromUtf8(name);
        f.type = type;
        f.scale = type == FieldType::Decimal ? 4 : 0;
        ds.addField(f);
    }
    return ds;
}

// Dereferences the parse result without a check, so the text must be a valid number; every caller
// passes a literal.
Decimal dec(const char* text)
{
    return *Decimal::fromString(QString::fromLatin1(text));
}

// Gives the exact statement the grid is expected to send for the last price of the one product the
// chooser offers. Without a customer it reads "... xhgg = '加厚型' order by ywrq desc, lsh desc";
// with one it adds a khmc condition. The name is inserted as given, so callers pass it already
// quote-doubled, as with O''Neil, because the expected text is compared verbatim.
QString historySql(const QString& customer = {})
{
    return QStringLiteral(
               "select first 1 dj from shdmxst where spmc = '膨胀螺丝' and xhgg = '加厚型' ") +
           (customer.isEmpty() ? QString() : QStringLiteral("and khmc = '") + customer + "' ") +
           QStringLiteral("order by ywrq desc, lsh desc");
}

}  // namespace

// QObject lets QtTest run the slots; FakeSession supplies remote, boxes, dm and
// startSession/endSession. Each slot runs between init and cleanup, so every test gets a fresh
// session, form, grid and column model.
class TstLineGrid : public QObject, public FakeSession {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void columnsFromTheLineModel();
    void leavingACellNormalisesItsRow_data();
    void leavingACellNormalisesItsRow();
    void clearedProductNameEmptiesItsNumbers();
    void totalIsSummedInTenThousandths_data();
    void totalIsSummedInTenThousandths();
    void numbersThatCannotBeKeptHoldTheCell_data();
    void numbersThatCannotBeKeptHoldTheCell();
    void totalBeyondTheColumnIsNoTotal();
    void numberCellsTakeOnlyNumbers_data();
    void numberCellsTakeOnlyNumbers();
    void amountColumnIsReadOnly();
    void editStyles();
    void enterKey();
    void chooserAndPriceChoice_data();
    void chooserAndPriceChoice();
    void chooserClosedWithoutChoiceChangesNothing();
    void deleteRow_data();
    void deleteRow();
    void appendRow();
    void lineColumnsAfterTheWarning();
    void loadingGrowsTheGrid();
    void checkLines_data();
    void checkLines();
    void insertStatements_data();
    void insertStatements();
    void columnMissingFromTheModelStopsTheStatements();
    void viewMode();

private:
    // Sets the row's name, price and quantity, then focuses the price and calls FinishEdit, so the
    // row goes through the same normalisation and TotalChanged as a typed row. A failing QVERIFY
    // here returns only from this helper, not from the calling test.
    void typeRow(int row, const QString& name, const QString& price, const QString& quantity);
    // Opens the chooser on row and picks the only product; before runs once the list is up.
    void choose(int row, const std::function<void()>& before = {});

    // Reset in cleanup; the grid is parented to it and goes with it.
    std::unique_ptr<TFrmBase> form;
    // The line-column model the grid is built from; tests read widths back from it after
    // TakeWidths, so they expect the grid to work on this member itself.
    TCols_vk cbzd;
    TMyStringGrid* grid = nullptr;
    LineGrid* lines = nullptr;
    // Every TotalChanged value in emission order; tests clear it just before an action and then
    // look at its size or last entry.
    QList<Decimal> totals;
};

// Runs once for the whole run, before any test opens a basic-data window such as the product
// chooser.
void TstLineGrid::initTestCase()
{
    RegisterBasicDataWindows();
}

void TstLineGrid::init()
{
    // Message boxes answer kIdYes unless a test installs its own BoxRecorder, so confirmations
    // such as the column warning go ahead by default.
    QVERIFY(startSession({.boxAnswer = kIdYes}));

    // The one product the chooser lists; its DJ of 32.5 becomes "32.50" wherever the product's own
    // price is chosen, and its BZ fills the remark cell.
    MemDataSet product = table({{"SPMC", FieldType::String},
                                {"XHGG", FieldType::String},
                                {"DW", FieldType::String},
                                {"DJ", FieldType::Decimal},
                                {"BZ", FieldType::String},
                                {"LBBH", FieldType::String},
                                {"JM", FieldType::String},
                                {"ID", FieldType::String}});
    product.appendRow({QStringLiteral("膨胀螺丝"), QStringLiteral("加厚型"), QStringLiteral("盒"),
                       QVariant::fromValue(dec("32.5000")), QStringLiteral("进口"), QVariant(),
                       QStringLiteral("PZLS"), QStringLiteral("P1")});
    // Any count query answers 1, matching the single product row.
    MemDataSet count = table({{"jls", FieldType::Int64}});
    count.appendRow({qlonglong(1)});
    // The category query is answered with an empty table.
    remote->answer(QStringLiteral("select lbbh, lbmc, flbh from spfl order by cc asc"),
                   table({{"lbbh", FieldType::String},
                          {"lbmc", FieldType::String},
                          {"flbh", FieldType::String}}));
    // Predicate answers match by prefix only, so the exact column list and conditions of the
    // chooser's queries do not matter.
    remote->answer([](const QString& s) { return s.startsWith(u"select count"); }, count);
    remote->answer([](const QString& s) { return s.startsWith(u"select SPMC,XHGG"); }, product);

    // All three settings are 2 before the form is built, so the default expectations such as
    // "32.50" and "0.00" use two places; tests needing other places set them again before acting.
    XtszInfo().DanJiaXiaoSu = 2;
    XtszInfo().SuLiangXiaoSu = 2;
    XtszInfo().JinEXiaoSu = 2;
    form = std::make_unique<TFrmBase>(*dm);
    grid = new TMyStringGrid(form.get());
    (new QVBoxLayout(form.get()))->addWidget(grid);
    // The model is filled before LineGrid is built, and BuildColumns reads it; SetRowCount(8)
    // gives a header row plus seven line rows.
    DanJuCbzdSetPro(cbzd);
    lines = new LineGrid(*form, *grid, cbzd);
    lines->BuildColumns();
    lines->SetRowCount(8);
    totals.clear();
    // Connected before anything is typed, so no emission is lost.
    connect(lines, &LineGrid::TotalChanged, this, [this](const Decimal& t) { totals << t; });
    form->resize(800, 400);
    form->show();
    // Focus moves and key clicks need the window to be shown and exposed.
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
}

void TstLineGrid::cleanup()
{
    // The widgets go before the session that they and the chooser use.
    form.reset();
    endSession();
}

void TstLineGrid::typeRow(int row, const QString& name, const QString& price,
                          const QString& quantity)
{
    lines->SetCell(row, kName, name);
    lines->SetCell(row, kPrice, price);
    lines->SetCell(row, kQuantity, quantity);
    // Leaving the price starts the row's normalisation; FinishEdit commits whatever editor is
    // still open.
    QVERIFY(grid->FocusCell(cPrice, row));
    lines->FinishEdit();
}

void TstLineGrid::choose(int row, const std::function<void()>& before)
{
    // The handler must be registered before ChooseProduct, which blocks in the modal loop. It
    // waits until the chooser's data set holds the single product, runs before, selects that row
    // and clicks the choose button.
    whenModal<TFrmSangPinZiLiaoGuanLi>([before](TFrmSangPinZiLiaoGuanLi* list) {
        QVERIFY(QTest::qWaitFor([list] { return list->ClientDataSetZb().rowCount() == 1; }));
        if (before)
            before();
        list->DbGrd1->setCurrentRow(0);
        list->btnXuanZe->click();
    });
    lines->ChooseProduct(row);
}

// Column 0 is the number column, 30 wide; the line columns follow in model order.
void TstLineGrid::columnsFromTheLineModel()
{
    QStringList captions;
    for (int c = 0; c < grid->ColCount(); ++c)
        captions << grid->Cells(c, 0);
    QCOMPARE(captions,
             (QStringList{"序号", "商品名称", "型号规格", "单位", "单价", "数量", "金额", "备注"}));
    QCOMPARE(grid->ColWidths(0), 30);
    QCOMPARE(grid->ColWidths(cName), 80);
    QCOMPARE(lines->RowCount(), 8);
    // A count of 1, header only, is ignored and the grid keeps 8 rows, while 3 is taken as given.
    lines->SetRowCount(1);
    QCOMPARE(lines->RowCount(), 8);
    lines->SetRowCount(3);
    QCOMPARE(grid->RowCount(), 3);
    QCOMPARE(grid->Tag, 50);

    // Widths go back into the model by caption, "序号" to the never-entered XH.
    grid->SetColWidths(cUnit, 123);
    lines->TakeWidths();
    QCOMPARE(cbzd.ColInfos[cbzd.IndexOfDbZdm(QStringLiteral("DW"))].Lk, 123);
    QCOMPARE(cbzd.ColInfos[cbzd.IndexOfDbZdm(QStringLiteral("XH"))].Lk, 30);
}

// Worked rows: 12.346 at two places is 12.35, times 2 is 24.70; " 2.675 " is trimmed and rounds to
// 2.68; -1.005 rounds away from zero to -1.01, and the amount -3.03 comes from the rounded price
// rather than -3.015; 0.3333×3 is 0.9999, rounded once to 1.00; empty cells become 0.00, 0 and
// 0.000 at 2, 0 and 3 places.
void TstLineGrid::leavingACellNormalisesItsRow_data()
{
    QTest::addColumn<QString>("price");
    QTest::addColumn<QString>("quantity");
    QTest::addColumn<int>("priceDecimals");
    QTest::addColumn<int>("quantityDecimals");
    QTest::addColumn<int>("amountDecimals");
    QTest::addColumn<QString>("newPrice");
    QTest::addColumn<QString>("newQuantity");
    QTest::addColumn<QString>("amount");
    QTest::newRow("rounded price") << "12.346"
                                   << "2" << 2 << 0 << 2 << "12.35"
                                   << "2"
                                   << "24.70";
    QTest::newRow("blanks around") << " 2.675 "
                                   << "1" << 2 << 0 << 2 << "2.68"
                                   << "1"
                                   << "2.68";
    QTest::newRow("exact product") << "1.5"
                                   << "1.5" << 1 << 1 << 2 << "1.5"
                                   << "1.5"
                                   << "2.25";
    QTest::newRow("product rounded once") << "0.3333"
                                          << "3" << 4 << 0 << 2 << "0.3333"
                                          << "3"
                                          << "1.00";
    QTest::newRow("negative") << "-1.005"
                              << "3" << 2 << 0 << 2 << "-1.01"
                              << "3"
                              << "-3.03";
    QTest::newRow("empty") << ""
                           << "" << 2 << 0 << 3 << "0.00"
                           << "0"
                           << "0.000";
}

void TstLineGrid::leavingACellNormalisesItsRow()
{
    QFETCH(QString, price);
    QFETCH(QString, quantity);
    QFETCH(int, priceDecimals);
    QFETCH(int, quantityDecimals);
    QFETCH(int, amountDecimals);
    // The data's priceDecimals, quantityDecimals and amountDecimals go into these three settings
    // before the row is typed.
    XtszInfo().DanJiaXiaoSu = priceDecimals;
    XtszInfo().SuLiangXiaoSu = quantityDecimals;
    XtszInfo().JinEXiaoSu = amountDecimals;
    lines->SetCell(2, kName, QStringLiteral("螺栓"));
    lines->SetCell(2, kPrice, price);
    lines->SetCell(2, kQuantity, quantity);
    QVERIFY(grid->FocusCell(cQuantity, 2));
    // Cleared after entering the quantity, so only the emission from leaving it is counted.
    totals.clear();
    QVERIFY(grid->FocusCell(cRemark, 2));  // leaving the quantity
    QTEST(lines->Cell(2, kPrice), "newPrice");
    QTEST(lines->Cell(2, kQuantity), "newQuantity");
    QTEST(lines->Cell(2, kAmount), "amount");
    // Row 2 is the only filled row, so the single emitted total equals its amount.
    QCOMPARE(totals.size(), 1);
    QFETCH(QString, amount);
    QCOMPARE(totals.first(), *Decimal::fromString(amount));
}

// Rows 1 and 3 give 10×2 + 5×1 = 25; clearing row 1's name then leaves 5, and row 3 is not
// touched.
void TstLineGrid::clearedProductNameEmptiesItsNumbers()
{
    typeRow(1, QStringLiteral("螺栓"), QStringLiteral("10"), QStringLiteral("2"));
    typeRow(3, QStringLiteral("扳手"), QStringLiteral("5"), QStringLiteral("1"));
    QCOMPARE(lines->Total(), dec("25"));
    QCOMPARE(totals.last(), dec("25"));

    lines->SetCell(1, kName, QStringLiteral("   "));  // blanks only: trimmed when left
    QVERIFY(grid->FocusCell(cName, 1));
    QVERIFY(grid->FocusCell(cModel, 1));
    QCOMPARE(grid->Cells(cName, 1), QString());
    for (const QString& caption : {kPrice, kQuantity, kAmount})
        QCOMPARE(lines->Cell(1, caption), QString());
    QCOMPARE(totals.last(), dec("5"));
    QCOMPARE(lines->Cell(3, kAmount), QStringLiteral("5.00"));
}

// Each amount cell is rounded to four places before summing: 1.10 + 2.205 = 3.3050 with the empty
// cell ignored, and 0.00005 becomes 0.0001 twice for 0.0002, where summing first would give
// 0.0001; text that does not parse counts as nothing, leaving -1.5000.
void TstLineGrid::totalIsSummedInTenThousandths_data()
{
    QTest::addColumn<QStringList>("amounts");
    QTest::addColumn<QString>("total");
    QTest::newRow("empty grid") << QStringList{} << "0.0000";
    QTest::newRow("plain") << QStringList{"1.10", "2.205", ""} << "3.3050";
    QTest::newRow("each rounded") << QStringList{"0.00005", "0.00005"} << "0.0002";
    QTest::newRow("text") << QStringList{"abc", "-1.5"} << "-1.5000";
}

void TstLineGrid::totalIsSummedInTenThousandths()
{
    QFETCH(QStringList, amounts);
    QFETCH(QString, total);
    for (int i = 0; i < amounts.size(); ++i)
        lines->SetCell(i + 1, kAmount, amounts[i]);
    QCOMPARE(lines->Total().toString(), total);
}

// The limit in the messages is 99999999999999.9999. 100000000000000 passes it by one; the 20-digit
// quantity does not even fit 64 bits; 12.50 × 99999999999999 is about 1.25e15; and two rows of
// 60000000000000 each fit but sum to 1.2e14.
void TstLineGrid::numbersThatCannotBeKeptHoldTheCell_data()
{
    QTest::addColumn<QStringList>("rows");  // name|price|quantity; the last row is left
    QTest::addColumn<QString>("message");
    const QString tooLarge = QStringLiteral("数值超出允许范围：不能大于99999999999999.9999！");
    QTest::newRow("letters in the price")
        << QStringList{"螺栓|x7|2"} << "第1行单价：请输入正确的数字类型！";
    QTest::newRow("quantity beyond the column")
        << QStringList{"螺栓|1|100000000000000"} << "第1行数量：" + tooLarge;
    QTest::newRow("quantity beyond 64 bits")
        << QStringList{"螺栓|1|99999999999999999999"} << "第1行数量：" + tooLarge;
    // The total that read 922337203685477.58.
    QTest::newRow("quantity times price")
        << QStringList{"螺栓|12.50|99999999999999"} << "第1行金额（数量×单价）" + tooLarge;
    QTest::newRow("the sum of the rows")
        << QStringList{"螺栓|1|60000000000000", "扳手|1|60000000000000"}
        << "单据金额（各行金额之和）" + tooLarge;
}

void TstLineGrid::numbersThatCannotBeKeptHoldTheCell()
{
    QFETCH(QStringList, rows);
    QFETCH(QString, message);
    // Each row's quantity is focused before its texts are set, so the cell being left is always
    // the quantity. Rows before the last are left through the remark and normalised; only the last
    // row's leave is under test.
    for (int r = 1; r <= rows.size(); ++r) {
        // Typed into the quantity of a row, then left.
        QVERIFY(grid->FocusCell(cQuantity, r));
        const QStringList parts = rows[r - 1].split(QLatin1Char('|'));
        lines->SetCell(r, kName, parts[0]);
        lines->SetCell(r, kPrice, parts[1]);
        lines->SetCell(r, kQuantity, parts[2]);
        if (r < rows.size())
            QVERIFY(grid->FocusCell(cRemark, r));
    }
    const int row = int(rows.size());
    const QStringList typed = rows.last().split(QLatin1Char('|'));
    boxes->shown.clear();
    totals.clear();
    // The cell stays current with the text as typed; no total is shown for it.
    QVERIFY(!grid->FocusCell(cRemark, row));
    QCOMPARE(QPoint(grid->Col(), grid->Row()), QPoint(int(cQuantity), row));
    QCOMPARE(boxes->texts(), QStringList{message});
    QCOMPARE(lines->Cell(row, kPrice), typed[1]);
    QCOMPARE(lines->Cell(row, kQuantity), typed[2]);
    QVERIFY(totals.isEmpty());
    // FinishEdit refuses for the same reason, and CheckLines reports the same message, so a
    // document cannot be saved past such a row.
    QVERIFY(!lines->FinishEdit());
    QCOMPARE(lines->CheckLines(), message);
}

// 99999999999999 + 1 passes the column limit and gives no value; + 0.9999 reaches the limit
// exactly and is accepted, so the limit is inclusive.
void TstLineGrid::totalBeyondTheColumnIsNoTotal()
{
    lines->SetCell(1, kAmount, QStringLiteral("99999999999999"));
    lines->SetCell(2, kAmount, QStringLiteral("1"));
    QVERIFY(!lines->CheckedTotal().has_value());
    lines->SetCell(2, kAmount, QStringLiteral("0.9999"));
    QCOMPARE(lines->CheckedTotal(), std::optional<Decimal>(dec("99999999999999.9999")));
}

// Number columns keep a leading sign, digits and the first point: "abc" leaves the quantity empty,
// "x7" gives 7 and "-1.2.5" gives -1.25; the remark takes the keys as typed.
void TstLineGrid::numberCellsTakeOnlyNumbers_data()
{
    QTest::addColumn<int>("col");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("cell");
    QTest::newRow("letters in the quantity") << int(cQuantity) << "abc"
                                             << "";
    QTest::newRow("a letter before the price") << int(cPrice) << "x7"
                                               << "7";
    QTest::newRow("sign, digits, one point") << int(cPrice) << "-1.2.5"
                                             << "-1.25";
    QTest::newRow("text column takes anything") << int(cRemark) << "x7"
                                                << "x7";
}

void TstLineGrid::numberCellsTakeOnlyNumbers()
{
    QFETCH(int, col);
    QFETCH(QString, keys);
    QFETCH(QString, cell);
    // The window is activated and the grid focused so the key clicks reach the grid.
    form->activateWindow();
    QVERIFY(grid->FocusCell(col, 1));
    grid->setFocus();
    // The first key opens the cell editor and lands in it; the rest go to the editor.
    QTest::keyClick(grid, keys.at(0).toLatin1());
    auto* editor = grid->viewport()->findChild<QLineEdit*>();
    QVERIFY(editor != nullptr);
    QTest::keyClicks(editor, keys.mid(1));
    // EndEdit commits the editor text into the cell that is compared.
    QVERIFY(grid->EndEdit());
    QCOMPARE(grid->Cells(col, 1), cell);
}

// Focusing the amount does not open an editor, while the remark next to it does.
void TstLineGrid::amountColumnIsReadOnly()
{
    QVERIFY(grid->FocusCell(cAmount, 1));
    QVERIFY(!grid->Editing());
    QVERIFY(grid->FocusCell(cRemark, 1));
    QVERIFY(grid->Editing());
}

void TstLineGrid::editStyles()
{
    QList<int> styles;
    for (int c = 1; c < grid->ColCount(); ++c)
        styles << grid->GetEditStyle(c, 1);
    // Name, model and unit have style 1; price, quantity, amount and remark have 0.
    QCOMPARE(styles, (QList<int>{1, 1, 1, 0, 0, 0, 0}));
    // "单位" shows the button but nothing answers it.
    grid->OnEditButtonClick(cUnit, 1);
    QVERIFY(remote->calls().isEmpty());
}

void TstLineGrid::enterKey()
{
    lines->SetCell(1, kName, QStringLiteral("螺栓"));
    grid->setFocus();
    QVERIFY(grid->FocusCell(cName, 1));
    // Return on a filled name moves one column right to the model.
    QTest::keyClick(grid, Qt::Key_Return);
    QCOMPARE(QPoint(grid->Col(), grid->Row()), QPoint(cModel, 1));
    QVERIFY(grid->FocusCell(cPrice, 1));
    // Return on the price moves to the quantity, and neither move queries the server.
    QTest::keyClick(grid, Qt::Key_Return);
    QCOMPARE(QPoint(grid->Col(), grid->Row()), QPoint(cQuantity, 1));
    QVERIFY(remote->calls().isEmpty());

    // An empty model cell opens the chooser.
    bool opened = false;
    whenModal<TFrmSangPinZiLiaoGuanLi>([&opened](TFrmSangPinZiLiaoGuanLi* list) {
        opened = true;
        list->reject();
    });
    QVERIFY(grid->FocusCell(cModel, 1));
    QTest::keyClick(grid, Qt::Key_Return);
    QVERIFY(opened);
    // After the chooser is rejected the cursor stays on the model cell instead of moving right.
    QCOMPARE(QPoint(grid->Col(), grid->Row()), QPoint(cModel, 1));
}

// Choice 0 gives 0.00; 1 gives the product's own 32.50; 2 asks for the last price with no customer
// condition; 3 adds the current customer, whose quote is doubled. A failed query gives 0.00 and a
// message box. A blank customer with choice 3 and a choice of -1 send no query and take 32.50.
void TstLineGrid::chooserAndPriceChoice_data()
{
    QTest::addColumn<int>("choice");
    QTest::addColumn<QString>("customer");
    QTest::addColumn<QString>("history");  // "row", "none", "fail"
    QTest::addColumn<QString>("sql");      // empty: no query
    QTest::addColumn<QString>("price");
    QTest::addColumn<bool>("failureShown");
    const QString customer = QStringLiteral("长兴装饰有限公司");
    QTest::newRow("单价为0") << 0 << customer << ""
                             << ""
                             << "0.00" << false;
    QTest::newRow("预设单价") << 1 << customer << ""
                              << ""
                              << "32.50" << false;
    QTest::newRow("上次单价") << 2 << customer << "row" << historySql() << "31.20" << false;
    QTest::newRow("上次单价, never sold") << 2 << ""
                                          << "none" << historySql() << "0.00" << false;
    QTest::newRow("上次单价, failed") << 2 << ""
                                      << "fail" << historySql() << "0.00" << true;
    QTest::newRow("当前客户上次单价")
        << 3 << customer << "row" << historySql(customer) << "31.20" << false;
    QTest::newRow("当前客户上次单价, quote in name")
        << 3 << "O'Neil"
        << "row" << historySql("O''Neil") << "31.20" << false;
    // A customer who never had the product gets its own price, not 0.
    QTest::newRow("当前客户上次单价, never sold to the customer")
        << 3 << customer << "none" << historySql(customer) << "32.50" << false;
    QTest::newRow("当前客户上次单价, failed")
        << 3 << customer << "fail" << historySql(customer) << "0.00" << true;
    QTest::newRow("当前客户上次单价, no customer") << 3 << " "
                                                   << ""
                                                   << ""
                                                   << "32.50" << false;
    QTest::newRow("nothing chosen") << -1 << customer << ""
                                    << ""
                                    << "32.50" << false;
}

void TstLineGrid::chooserAndPriceChoice()
{
    QFETCH(int, choice);
    QFETCH(QString, customer);
    QFETCH(QString, history);
    QFETCH(QString, sql);
    QFETCH(bool, failureShown);
    // The grid asks these hooks for the price choice and the customer when a product is chosen.
    lines->CurrentPriceChoice = [choice] { return choice; };
    lines->CurrentCustomer = [customer] { return customer; };
    MemDataSet last = table({{"DJ", FieldType::Decimal}});
    if (history == u"row")
        last.appendRow({QVariant::fromValue(dec("31.2"))});
    // The history answer is registered only for rows that expect a query; for the "none" rows it
    // is an empty table.
    if (!sql.isEmpty())
        remote->answer(sql, last);
    QVERIFY(grid->FocusCell(cName, 2));
    // Clearing inside the handler drops the chooser's own queries, so callsOf sees only the price
    // query; failNext makes that next smGetSj call fail.
    choose(2, [&] {
        remote->clearCalls();
        if (history == u"fail")
            remote->failNext(QStringLiteral("连接中断"), QStringLiteral("smGetSj"));
    });

    QCOMPARE(lines->Cell(2, kName), QStringLiteral("膨胀螺丝"));
    QCOMPARE(lines->Cell(2, QStringLiteral("型号规格")), QStringLiteral("加厚型"));
    QCOMPARE(lines->Cell(2, QStringLiteral("单位")), QStringLiteral("盒"));
    QCOMPARE(lines->Cell(2, QStringLiteral("备注")), QStringLiteral("进口"));
    // The cursor went to the price, which normalised the row.
    QCOMPARE(QPoint(grid->Col(), grid->Row()), QPoint(int(cPrice), 2));
    QTEST(lines->Cell(2, kPrice), "price");
    // The quantity is empty, so the normalised amount is zero.
    QCOMPARE(lines->Cell(2, kAmount), QStringLiteral("0.00"));

    const QList<FakeRemote::Call> queries = remote->callsOf(QStringLiteral("smGetSj"));
    if (sql.isEmpty()) {
        QVERIFY(queries.isEmpty());
    } else {
        QCOMPARE(queries.size(), 1);
        QCOMPARE(queries.first().statements, QStringList{sql});
        // The price query asks for no rights.
        QCOMPARE(queries.first().needQx, std::uint8_t(QxNone));
    }
    QCOMPARE(boxes->texts().contains(QStringLiteral("取得历史单价失败！")), failureShown);
}

void TstLineGrid::chooserClosedWithoutChoiceChangesNothing()
{
    lines->CurrentPriceChoice = [] { return 0; };
    lines->SetCell(1, kName, QStringLiteral("螺栓"));
    whenModal<TFrmSangPinZiLiaoGuanLi>([](TFrmSangPinZiLiaoGuanLi* list) { list->reject(); });
    lines->ChooseProduct(1);
    QCOMPARE(lines->Cell(1, kName), QStringLiteral("螺栓"));
    // The price stays empty rather than "0.00", so no normalisation ran after the rejection.
    QCOMPARE(lines->Cell(1, kPrice), QString());
}

// Amounts 1, 2 and 4: removing B leaves 1 + 4 = 5, removing C leaves 3, removing A leaves 6. With
// a single line row, the row is emptied instead of removed and the total is 0.0000.
void TstLineGrid::deleteRow_data()
{
    QTest::addColumn<int>("rowCount");
    QTest::addColumn<int>("current");
    QTest::addColumn<QStringList>("namesAfter");
    QTest::addColumn<QString>("totalAfter");
    QTest::newRow("middle row") << 4 << 2 << QStringList{"A", "C"} << "5.0000";
    QTest::newRow("last row") << 4 << 3 << QStringList{"A", "B"} << "3.0000";
    QTest::newRow("first row") << 4 << 1 << QStringList{"B", "C"} << "6.0000";
    QTest::newRow("only row stays, emptied") << 2 << 1 << QStringList{""} << "0.0000";
}

void TstLineGrid::deleteRow()
{
    QFETCH(int, rowCount);
    QFETCH(int, current);
    QFETCH(QStringList, namesAfter);
    QFETCH(QString, totalAfter);
    lines->SetRowCount(rowCount);
    const QStringList names{"A", "B", "C"};
    const QStringList amounts{"1.00", "2.00", "4.00"};
    // Every line row gets a product, with its amount set to match its price and quantity of 1.
    for (int r = 1; r < rowCount; ++r) {
        lines->SetCell(r, kName, names[r - 1]);
        lines->SetCell(r, kPrice, amounts[r - 1]);
        lines->SetCell(r, kQuantity, QStringLiteral("1.00"));
        lines->SetCell(r, kAmount, amounts[r - 1]);
    }
    QVERIFY(grid->FocusCell(cName, current));
    totals.clear();
    lines->DeleteCurrentRow();
    // One row fewer, except in the single-row case, where the count stays 2.
    QCOMPARE(lines->RowCount(), int(namesAfter.size()) + 1);
    QStringList after;
    for (int r = 1; r < lines->RowCount(); ++r)
        after << lines->Cell(r, kName);
    QCOMPARE(after, namesAfter);
    // Deleting re-emits the total, whose last value reflects the remaining rows.
    QVERIFY(!totals.isEmpty());
    QCOMPARE(totals.last().toString(), totalAfter);
}

void TstLineGrid::appendRow()
{
    lines->SetCell(7, kName, QStringLiteral("末行"));
    // A new empty row goes at the end and earlier rows keep their content.
    lines->AppendRow();
    QCOMPARE(lines->RowCount(), 9);
    QCOMPARE(lines->Cell(7, kName), QStringLiteral("末行"));
    QCOMPARE(lines->Cell(8, kName), QString());
}

// EditColumns asks first; "No" leaves everything; after the default "Yes", cancelling the dialog
// keeps the lines; saving rebuilds the columns and empties the grid.
void TstLineGrid::lineColumnsAfterTheWarning()
{
    typeRow(1, QStringLiteral("螺栓"), QStringLiteral("10"), QStringLiteral("2"));
    const QString warning = QStringLiteral("注意，执行此操作，将会清空表格内的数据！！！");

    {  // "No": nothing happens.
        BoxRecorder no(kIdNo);
        lines->EditColumns();
        QCOMPARE(no.texts(), QStringList{warning});
        QCOMPARE(lines->Cell(1, kName), QStringLiteral("螺栓"));
    }
    // The dialog cancelled: the lines stay.
    whenModal<TFrmColInfoSet>([](TFrmColInfoSet* dlg) {
        dlg->findChild<QPushButton*>(QStringLiteral("btnCancel"))->click();
    });
    lines->EditColumns();
    QCOMPARE(lines->Cell(1, kName), QStringLiteral("螺栓"));

    // Saved in entry mode with "型号规格" switched to "不填": the grid is emptied and rebuilt.
    grid->SetColWidths(cUnit, 111);
    bool entryMode = false;
    // Records whether the dialog opened in Tx mode, selects the row whose second column reads
    // 型号规格, toggles its mode, then saves.
    whenModal<TFrmColInfoSet>([&entryMode](TFrmColInfoSet* dlg) {
        entryMode = dlg->ShowType == TSetType::Tx;
        auto* rows = dlg->findChild<QTableWidget*>(QStringLiteral("grdCols"));
        for (int r = 0; r < rows->rowCount(); ++r)
            if (rows->item(r, 1)->text() == u"型号规格")
                rows->setCurrentCell(r, 1);
        dlg->findChild<QPushButton*>(QStringLiteral("btnToggleMode"))->click();
        dlg->findChild<QPushButton*>(QStringLiteral("btnSave"))->click();
    });
    totals.clear();
    lines->EditColumns();
    QVERIFY(entryMode);
    QStringList captions;
    for (int c = 1; c < grid->ColCount(); ++c)
        captions << grid->Cells(c, 0);
    // With 型号规格 gone, the unit column moves from 3 to 2 and keeps its width of 111.
    QCOMPARE(captions, (QStringList{"商品名称", "单位", "单价", "数量", "金额", "备注"}));
    QCOMPARE(grid->ColWidths(2), 111);  // the width taken before the dialog
    for (int r = 1; r < grid->RowCount(); ++r)
        for (int c = 1; c < grid->ColCount(); ++c)
            QCOMPARE(grid->Cells(c, r), QString());
    // The rebuild emits the total once, as zero with four places.
    QCOMPARE(totals, QList<Decimal>{Decimal(0, 4)});
}

// Ten lines go into a grid of seven line rows; it grows to 11 rows, header included.
void TstLineGrid::loadingGrowsTheGrid()
{
    XtszInfo().SuLiangXiaoSu = 0;
    cbzd = TCols_vk();
    DanJuCbzdSetPro(cbzd);  // the table takes the decimals as they stand
    MemDataSet rows = table({{"lsh", FieldType::String},
                             {"XH", FieldType::Int32},
                             {"SPMC", FieldType::String},
                             {"XHGG", FieldType::String},
                             {"DW", FieldType::String},
                             {"DJ", FieldType::Decimal},
                             {"SL", FieldType::Decimal},
                             {"JE", FieldType::Decimal},
                             {"BZ", FieldType::String}});
    for (int i = 1; i <= 10; ++i)
        rows.appendRow({QStringLiteral("L1"), i, QStringLiteral("商品%1").arg(i), QVariant(),
                        QStringLiteral("个"), QVariant::fromValue(dec("12.3456")),
                        QVariant::fromValue(dec("3.0000")), QVariant::fromValue(dec("37.0368")),
                        QVariant()});
    // Loaded values are shown at the current places: 12.3456 becomes 12.35, 3.0000 becomes 3 with
    // zero quantity places, 37.0368 becomes 37.04, and the null XHGG shows as empty. The total of
    // 370.40 is ten displayed amounts of 37.04, not ten of 37.0368.
    lines->LoadLines(rows);
    QCOMPARE(lines->RowCount(), 11);
    QCOMPARE(lines->Cell(10, kName), QStringLiteral("商品10"));
    QCOMPARE(lines->Cell(10, QStringLiteral("型号规格")), QString());
    QCOMPARE(lines->Cell(10, kPrice), QStringLiteral("12.35"));
    QCOMPARE(lines->Cell(10, kQuantity), QStringLiteral("3"));
    QCOMPARE(lines->Cell(10, kAmount), QStringLiteral("37.04"));
    QCOMPARE(totals.last(), dec("370.40"));

    // Fewer lines than rows: the rows below stay empty.
    MemDataSet one = rows;
    while (one.rowCount() > 1)
        one.removeRow(1);
    lines->LoadLines(one);
    // A smaller load does not shrink the grid.
    QCOMPARE(lines->RowCount(), 11);
    QCOMPARE(lines->Cell(2, kName), QString());
}

// Rows with a quantity but no name count as no product. Row numbers in messages are grid rows, so
// "扳手|x" is reported as row 2. Empty and nameless rows are skipped, a negative quantity passes,
// and an empty message means no problem.
void TstLineGrid::checkLines_data()
{
    QTest::addColumn<QStringList>("rows");  // name|quantity per row
    QTest::addColumn<QString>("message");
    QTest::newRow("no product") << QStringList{"|5", "|"} << "至少有一个商品条目！";
    QTest::newRow("zero quantity") << QStringList{"", "螺栓|0.00"} << "商品数量不能为0!";
    QTest::newRow("unparsable quantity")
        << QStringList{"螺栓|2", "扳手|x"} << "第2行数量：请输入正确的数字类型！";
    QTest::newRow("quantity beyond the column")
        << QStringList{"螺栓|100000000000000"}
        << "第1行数量：数值超出允许范围：不能大于99999999999999.9999！";
    QTest::newRow("fine") << QStringList{"", "螺栓|-1", "|"} << "";
}

void TstLineGrid::checkLines()
{
    QFETCH(QStringList, rows);
    for (int r = 0; r < rows.size(); ++r) {
        const QStringList parts = rows[r].split(QLatin1Char('|'));
        // value() tolerates missing parts, so an empty entry sets both cells empty.
        lines->SetCell(r + 1, kName, parts.value(0));
        lines->SetCell(r + 1, kQuantity, parts.value(1));
    }
    QTEST(lines->CheckLines(), "message");
}

// One statement per product row, with xh numbered from 1 in row order and lsh quoted as given. A
// quantity text that is not a number goes in as 0, and so does the empty amount.
void TstLineGrid::insertStatements_data()
{
    QTest::addColumn<QString>("lsh");
    QTest::addColumn<QStringList>("statements");
    const QString head =
        QStringLiteral("insert into shdcb(lsh, xh, SPMC,XHGG,DW,DJ,SL,JE,BZ) values (");
    QTest::newRow("adding")
        << "||L|S|H||"
        << QStringList{head + "'||L|S|H||',1,'螺栓','M8','盒',12.35,2,24.70,'')",
                       head + "'||L|S|H||',2,'O''Neil 扳手','','把',5.00,0,0,'含 ''引号''')"};
    QTest::newRow("editing")
        << "20110227000000001"
        << QStringList{
               head + "'20110227000000001',1,'螺栓','M8','盒',12.35,2,24.70,'')",
               head + "'20110227000000001',2,'O''Neil 扳手','','把',5.00,0,0,'含 ''引号''')"};
}

// Rows 2 and 5 of seven hold products: two lines numbered 1 and 2. Texts keep their quotes;
// a number cell goes in as a number whatever was typed into it.
void TstLineGrid::insertStatements()
{
    QFETCH(QString, lsh);
    QCOMPARE(lines->RowCount(), 8);
    const QStringList row2{"螺栓", "M8", "盒", "12.35", "2", "24.70", ""};
    const QStringList row5{"O'Neil 扳手", "", "把", "5.00", "1); drop table x", "", "含 '引号'"};
    for (int c = 1; c < grid->ColCount(); ++c) {
        // Row 2 and row 5 are filled column by column from these lists; row 7, with only a remark,
        // has no name and yields no statement.
        grid->SetCells(c, 2, row2[c - 1]);
        grid->SetCells(c, 5, row5[c - 1]);
    }
    grid->SetCells(cRemark, 7, QStringLiteral("只有备注"));
    QString error = QStringLiteral("untouched");
    QTEST(lines->InsertStatements(QStringLiteral("shdcb"), lsh, &error), "statements");
    // The error text stays as it was on success, so InsertStatements writes it only when it fails.
    QCOMPARE(error, QStringLiteral("untouched"));
}

void TstLineGrid::columnMissingFromTheModelStopsTheStatements()
{
    lines->SetCell(1, kName, QStringLiteral("螺栓"));
    lines->SetCell(2, kName, QStringLiteral("扳手"));
    // The remark header is renamed to a caption no model column has, so the statements cannot be
    // mapped.
    grid->SetCells(cRemark, 0, QStringLiteral("附注"));
    QString error;
    QVERIFY(
        lines->InsertStatements(QStringLiteral("shdcb"), QStringLiteral("L"), &error).isEmpty());
    QVERIFY(error.contains(QStringLiteral("附注")));
}

void TstLineGrid::viewMode()
{
    lines->CurrentPriceChoice = [] { return 0; };
    lines->SetCell(1, kName, QStringLiteral("螺栓"));
    lines->SetCell(1, kPrice, QStringLiteral("abc"));
    // In read-only mode every column has edit style 0 and no editor is open.
    lines->SetReadOnly(true);
    QVERIFY(lines->IsReadOnly());
    QVERIFY(!grid->Editing());
    for (int c = 1; c < grid->ColCount(); ++c)
        QCOMPARE(grid->GetEditStyle(c, 1), 0);

    totals.clear();
    grid->setFocus();
    QVERIFY(grid->FocusCell(cPrice, 1));
    // Moving between cells does not normalise: "abc" stays and no total is emitted.
    QVERIFY(grid->FocusCell(cQuantity, 1));
    QVERIFY(!grid->Editing());  // not even in an editable column
    QCOMPARE(lines->Cell(1, kPrice), QStringLiteral("abc"));
    QVERIFY(totals.isEmpty());

    // Enter on an empty name moves on; the chooser, rows and columns do nothing.
    QVERIFY(grid->FocusCell(cName, 2));
    // Return on the empty name only moves right; the chooser does not open.
    QTest::keyClick(grid, Qt::Key_Return);
    QCOMPARE(QPoint(grid->Col(), grid->Row()), QPoint(cModel, 2));
    lines->ChooseProduct(2);
    lines->AppendRow();
    lines->DeleteCurrentRow();
    lines->EditColumns();
    // ChooseProduct, AppendRow, DeleteCurrentRow and EditColumns do nothing: no calls, no message
    // boxes, the same row count and the same content.
    QVERIFY(remote->calls().isEmpty());
    QVERIFY(boxes->texts().isEmpty());
    QCOMPARE(lines->RowCount(), 8);
    QCOMPARE(lines->Cell(1, kName), QStringLiteral("螺栓"));
}

// QTEST_MAIN supplies the application and main; the moc include is needed because the Q_OBJECT
// class is declared in this file.
QTEST_MAIN(TstLineGrid)
#include "tst_linegrid.moc"
