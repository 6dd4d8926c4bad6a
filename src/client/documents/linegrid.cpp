/*
 * Drives the delivery note's line grid. The constructor hooks the grid's callbacks for cell
 * selection, enter, exit, the enter key, edit style and ellipsis click, and adds a context menu.
 * Every handler reaches the cells through Private, which finds each column by its row-0 caption.
 * Leaving a cell goes through SelectCell: it refuses the move while RowProblem reports a bad
 * price, quantity or amount, and otherwise normalises the row and emits TotalChanged. Amounts are
 * exact Decimal products summed at kSumScale decimals, so CheckLines, RowProblem and Total agree
 * on when the document amount no longer fits a column. Data loops start at row 1 and column 1,
 * past the captions and row numbers.
 */
#include "client/documents/linegrid.h"

#include <QAction>
#include <QMenu>
#include <QTimer>

#include "client/core/basefrm.h"
#include "client/core/clientcontext.h"
#include "client/core/lbzdsetpro.h"
#include "client/core/picker.h"
#include "client/core/sujumukuai.h"
#include "client/core/tfrmcolinfoset.h"
#include "client/documents/notesql.h"
#include "client/documents/tmystringgrid.h"
#include "platform/dataset/memdataset.h"
#include "shared/contract.h"
#include "shared/gonyoumukuai.h"
#include "shared/sqltext.h"
#include "shared/widgets/my_dlgbox.h"
#include "shared/widgets/numberinput.h"

namespace zn::client {

using zn::data::Decimal;
using zn::data::MemDataSet;

namespace {

// Captions of the line model's columns as they appear in grid row 0. Every lookup of a price,
// quantity, amount or name cell goes through these texts, so a column with another caption is not
// found (ColOf gives -1).
const QString kName = QStringLiteral("商品名称");
const QString kModel = QStringLiteral("型号规格");
const QString kUnit = QStringLiteral("单位");
const QString kPrice = QStringLiteral("单价");
const QString kQuantity = QStringLiteral("数量");
const QString kAmount = QStringLiteral("金额");
// The list class that PickRecord opens to choose a product.
const QString kProductList = QStringLiteral("TFrmSangPinZiLiaoGuanLi");
// The document amount is summed in this many decimals, each partial sum rounded to it.
constexpr int kSumScale = 4;

// Text that does not parse as a number counts as 0, so an empty or garbled amount cell adds
// nothing to a sum.
Decimal NumberOf(const QString& text)
{
    return zn::sql::ParseNumber(text).value_or(Decimal());
}

// sum + amount in units of the sum's scale, each partial sum rounded to it; empty when it does
// not fit.
std::optional<Decimal> AddedToSum(const Decimal& sum, const Decimal& amount)
{
    // The amount is brought to kSumScale before it is added, e.g. 1.23456 enters the sum as
    // 1.2346.
    const std::optional<Decimal> a = amount.tryRescaled(kSumScale);
    if (!a)
        return std::nullopt;
    const std::optional<Decimal> total = sum.tryAdd(*a);
    // The addition can overflow even when both operands fit. Either failure gives empty, which
    // ends the callers' summing loops.
    return total ? total->tryRescaled(kSumScale) : std::nullopt;
}

QString TotalTooLargeText()
{
    // Used when the sum itself could not be formed, so the message is given a value one past
    // LargestColumnNumber instead of the sum.
    return QStringLiteral("单据金额（各行金额之和）") +
           OutOfRangeText(NumberRange::Column(), LargestColumnNumber() + Decimal(1, 0));
}

// Rounded to the settings' decimals, as the cell will show it.
Decimal Rounded(const Decimal& value, int decimals)
{
    // A negative decimals setting is clamped to 0, i.e. whole numbers.
    return value.rescaled(qMax(decimals, 0));
}

// Quantity × price on all of their digits; only a product beyond 64 bits is rounded.
Decimal ExactProduct(const Decimal& a, const Decimal& b)
{
    // Multiplying the raw units adds the scales. For example, 2.5 (units 25, scale 1) × 1.20
    // (units 120, scale 2) gives units 3000 at scale 3, i.e. 3.000, with no digit lost.
    std::int64_t units = 0;
    const int scale = a.scale() + b.scale();
    if (scale <= Decimal::kMaxScale && !__builtin_mul_overflow(a.units(), b.units(), &units))
        return Decimal(units, scale);
    // Reached only when the combined scale passes kMaxScale or the unit product overflows int64.
    return a * b;
}

std::optional<Decimal> DecimalOf(const QVariant& v)
{
    // Null and invalid values give empty; LoadLines shows that as 0.
    if (!v.isValid() || v.isNull())
        return std::nullopt;
    if (v.metaType() == QMetaType::fromType<Decimal>())
        return v.value<Decimal>();
    switch (v.metaType().id()) {
        case QMetaType::Int:
        case QMetaType::Short:
        case QMetaType::LongLong:
            return Decimal::fromInt(v.toLongLong());
        case QMetaType::Double:
        case QMetaType::Float:
            // Doubles are converted at kSumScale decimals, the precision the document sum uses.
            return Decimal::tryFromDouble(v.toDouble(), kSumScale);
        default:
            // Any other type, strings included, is parsed as text; text that is not a number gives
            // empty.
            return zn::sql::ParseNumber(v.toString());
    }
}

// A field's value as the cell shows it before the row is normalised.
QString TextOf(const QVariant& v)
{
    if (!v.isValid() || v.isNull())
        return {};
    if (v.metaType() == QMetaType::fromType<Decimal>())
        return v.value<Decimal>().toString();
    // Doubles are printed with 15 significant digits rather than through QVariant's default
    // conversion.
    if (v.metaType().id() == QMetaType::Double)
        return QString::number(v.toDouble(), 'g', 15);
    return v.toString();
}

Qt::Alignment AlignmentOf(TAlignment a)
{
    switch (a) {
        case taLeftJustify:
            return Qt::AlignLeft;
        case taRightJustify:
            return Qt::AlignRight;
        case taCenter:
            break;
    }
    // taCenter, and any value not listed in the switch, centres the column.
    return Qt::AlignHCenter;
}

}  // namespace

// State shared by all the grid handlers. form, grid and cbzd are references to the editor's
// objects, so Private must not outlive them. gridAlive is cleared by the grid's Destroying signal;
// it guards the destructor and the deferred refocus.
struct LineGrid::Private {
    Private(TFrmBase& f, TMyStringGrid& g, TCols_vk& c) : form(f), grid(g), cbzd(c) {}

    TFrmBase& form;
    TMyStringGrid& grid;
    TCols_vk& cbzd;
    bool readOnly = false;
    bool gridAlive = true;
    QMenu* menu = nullptr;
    QAction* actDelete = nullptr;
    QAction* actAppend = nullptr;

    // The grid column of a row-0 caption; -1 when the grid has none.
    int ColOf(const QString& caption) const
    {
        // Starts at 1 to skip the row-number column. With duplicate captions, the leftmost column
        // wins.
        for (int c = 1; c < grid.ColCount(); ++c)
            if (grid.Cells(c, 0) == caption)
                return c;
        return -1;
    }
    // The line model's column shown in grid column col; nullptr when none.
    const TColInfo_vk* ModelColumn(int col) const
    {
        // Matched by caption through IndexOfCxXsm. A grid whose captions no longer match the model
        // maps to nullptr.
        const int i = cbzd.IndexOfCxXsm(grid.Cells(col, 0));
        return i >= 0 ? &cbzd.ColInfos[i] : nullptr;
    }
    QString CellText(int row, const QString& caption) const
    {
        const int c = ColOf(caption);
        // c > 0 also rejects -1, so column 0 is never read as a data cell.
        return c > 0 ? grid.Cells(c, row) : QString();
    }
    void SetCellText(int row, const QString& caption, const QString& text)
    {
        const int c = ColOf(caption);
        if (c > 0)
            grid.SetCells(c, row, text);
    }
    // A row counts only when its product name holds more than whitespace. Checks, saving,
    // normalising and the insert numbering all key off this.
    bool HasProduct(int row) const { return !CellText(row, kName).trimmed().isEmpty(); }
};

LineGrid::LineGrid(TFrmBase& form, TMyStringGrid& grid, TCols_vk& cbzd)
    : QObject(&grid), d(std::make_unique<Private>(form, grid, cbzd))
{
    connect(&grid, &TMyStringGrid::Destroying, this, [this] { d->gridAlive = false; });
    grid.Tag = 50;
    grid.OnSelectCell = [this](int col, int row, bool& canSelect) {
        // Moving within the grid reports the problem and vetoes the move while the row being left
        // cannot be kept.
        canSelect = SelectCell(col, row, true);
    };
    // Entering the grid runs the handling silently, which also sets editability for the focused
    // column.
    grid.OnEnter = [this] { SelectCell(d->grid.Col(), d->grid.Row(), false); };
    grid.OnExit = [this] {
        if (SelectCell(d->grid.Col(), d->grid.Row(), true))
            return;
        // Back to the number that cannot be kept, once the focus has settled elsewhere.
        QTimer::singleShot(0, &d->grid, [this] {
            if (d->gridAlive)
                d->grid.setFocus();
        });
    };
    grid.OnEnterKey = [this] { EnterKey(); };
    grid.OnGetEditStyle = [this](int col, int, int& style) {
        // Only the name, model and unit columns get an ellipsis button, and none in view mode.
        if (d->readOnly)
            return;
        const QString caption = d->grid.Cells(col, 0);
        if (caption == kName || caption == kModel || caption == kUnit)
            style = TMyStringGrid::esEllipsis;
    };
    grid.OnEditButtonClick = [this](int col, int row) {
        const QString caption = d->grid.Cells(col, 0);
        // Of the ellipsis columns, only name and model open the product chooser.
        if (caption == kName || caption == kModel)
            ChooseProduct(row);
    };

    // The menu's two actions are enabled and disabled together by SetReadOnly.
    d->menu = new QMenu(&grid);
    d->actDelete =
        d->menu->addAction(QStringLiteral("删除当前行"), this, [this] { DeleteCurrentRow(); });
    d->actAppend = d->menu->addAction(QStringLiteral("追加一行"), this, [this] { AppendRow(); });
    grid.PopupMenu = d->menu;
}

LineGrid::~LineGrid()
{
    // Deleted before the grid, it takes its handlers back; with the grid, there is nothing to do.
    if (!d->gridAlive)
        return;
    TMyStringGrid& g = d->grid;
    g.OnSelectCell = {};
    g.OnEnter = {};
    g.OnExit = {};
    g.OnEnterKey = {};
    g.OnGetEditStyle = {};
    g.OnEditButtonClick = {};
    // The popup menu is cleared only if it is still this one, leaving alone any menu installed on
    // the grid since.
    if (g.PopupMenu == d->menu)
        g.PopupMenu = nullptr;
}

void LineGrid::BuildColumns()
{
    TMyStringGrid& g = d->grid;
    // The open editor is ended before the column count changes under it.
    g.EndEdit();
    const QList<const TColInfo_vk*> shown = EnteredLineColumns(d->cbzd);
    g.SetColCount(int(shown.size()) + 1);
    g.SetCells(0, 0, QStringLiteral("序号"));
    g.SetColWidths(0, 30);
    // Number formatting is reset for every column, then set again only for decimal (sjlxXs)
    // columns, which get a column's number range.
    g.ClearColNumbers();
    for (int i = 0; i < shown.size(); ++i) {
        g.SetCells(i + 1, 0, shown[i]->CxXsm);
        // Widths and alignment come from the model, so TakeWidths must run before the model is
        // saved if the user's resizing is to be kept.
        g.SetColWidths(i + 1, shown[i]->Lk);
        g.SetColAlignment(i + 1, AlignmentOf(shown[i]->Dqfs));
        if (shown[i]->Sjlx == sjlxXs)
            g.SetColNumber(i + 1, NumberRange::Column());
    }
}

void LineGrid::SetRowCount(int rows)
{
    d->grid.EndEdit();
    // The count includes the title row. SetRowCount(1) gives 8 rows, i.e. 7 data rows;
    // SetRowCount(2) gives a single data row.
    d->grid.SetRowCount(rows < 2 ? 8 : rows);
}

int LineGrid::RowCount() const
{
    return d->grid.RowCount();
}

void LineGrid::SetReadOnly(bool readOnly)
{
    d->readOnly = readOnly;
    // The open editor is ended only when locking. Unlocking just turns editing back on.
    if (readOnly)
        d->grid.EndEdit();
    d->grid.SetEditing(!readOnly);
    d->actDelete->setEnabled(!readOnly);
    d->actAppend->setEnabled(!readOnly);
}

bool LineGrid::IsReadOnly() const
{
    return d->readOnly;
}

void LineGrid::TakeWidths()
{
    // Starts at column 0, but only columns whose caption is found in the model have their width
    // written back.
    for (int c = 0; c < d->grid.ColCount(); ++c) {
        const int i = d->cbzd.IndexOfCxXsm(d->grid.Cells(c, 0));
        if (i >= 0)
            d->cbzd.ColInfos[i].Lk = d->grid.ColWidths(c);
    }
}

void LineGrid::LoadLines(const MemDataSet& lines)
{
    TMyStringGrid& g = d->grid;
    g.EndEdit();
    EmptyCells();
    // A dataset larger than the grid grows it to exactly one title row plus the data. A smaller
    // one leaves the remaining rows empty.
    if (lines.rowCount() > g.RowCount() - 1)
        g.SetRowCount(lines.rowCount() + 1);
    for (int r = 1; r <= lines.rowCount(); ++r) {
        for (int c = 1; c < g.ColCount(); ++c) {
            const TColInfo_vk* col = d->ModelColumn(c);
            if (col == nullptr)
                continue;
            const int field = lines.fieldIndex(col->DbZdm);
            if (field < 0)
                continue;
            // Dataset row r - 1 fills grid row r. Columns absent from the model or the dataset are
            // skipped, and rows are not normalised, so amounts show as stored.
            const QVariant v = lines.value(r - 1, field);
            // Decimal columns use the column's own XSWS decimals, with a null or unparsable value
            // shown as a formatted 0. Other columns show the raw text.
            g.SetCells(c, r,
                       col->Sjlx == sjlxXs
                           ? FormatDecimals(col->XSWS, DecimalOf(v).value_or(Decimal()))
                           : TextOf(v));
        }
    }
    emit TotalChanged(Total());
}

void LineGrid::Clear()
{
    d->grid.EndEdit();
    EmptyCells();
    emit TotalChanged(Total());
}

bool LineGrid::FinishEdit()
{
    d->grid.EndEdit();
    // Targets the current cell itself, so the current row is checked and normalised before a save
    // reads the cells.
    return SelectCell(d->grid.Col(), d->grid.Row(), true);
}

void LineGrid::TrimCells()
{
    TMyStringGrid& g = d->grid;
    for (int r = 1; r < g.RowCount(); ++r)
        for (int c = 1; c < g.ColCount(); ++c) {
            const QString text = g.Cells(c, r);
            const QString trimmed = text.trimmed();
            // A cell is written only when trimming changes it.
            if (trimmed != text)
                g.SetCells(c, r, trimmed);
        }
}

QString LineGrid::CheckLines() const
{
    bool any = false;
    // Rows without a product are skipped. The first failing row's message is returned, with its
    // number problems taking precedence over a zero quantity.
    for (int r = 1; r < d->grid.RowCount(); ++r) {
        if (!d->HasProduct(r))
            continue;
        any = true;
        if (const QString problem = RowProblem(r); !problem.isEmpty())
            return problem;
        // Tested only after RowProblem has passed, so the quantity text is a valid number here.
        if (NumberOf(d->CellText(r, kQuantity)) == Decimal())
            return QStringLiteral("商品数量不能为0!");
    }
    if (!any)
        return QStringLiteral("至少有一个商品条目！");
    // CheckedTotal reads the shown amount cells, so this relies on the rows having been
    // normalised.
    if (!CheckedTotal())
        return TotalTooLargeText();
    return {};
}

QString LineGrid::RowProblem(int row) const
{
    if (!d->HasProduct(row))
        return {};
    const TXtszInfo& x = XtszInfo();
    std::optional<Decimal> values[2];
    const QString captions[2] = {kPrice, kQuantity};
    const int decimals[2] = {x.DanJiaXiaoSu, x.SuLiangXiaoSu};
    for (int i = 0; i < 2; ++i) {
        const CheckedNumber n =
            CheckNumber(d->CellText(row, captions[i]), NumberRange::Column(), true);
        if (!n.value)
            return QStringLiteral("第%1行%2：").arg(row).arg(captions[i]) + n.error;
        // Rounded to the settings' decimals as NormaliseRow will do, so the amount checked is the
        // one the row will get.
        values[i] = Rounded(*n.value, decimals[i]);
    }
    // E.g. quantity 3 at price 2.50 gives 7.50 exactly, before any rounding to JinEXiaoSu.
    const Decimal amount = ExactProduct(*values[1], *values[0]);
    if (!NumberRange::Column().Contains(amount))
        return QStringLiteral("第%1行金额（数量×单价）").arg(row) +
               OutOfRangeText(NumberRange::Column(), amount);
    // The amount as the cell will show it, in the sum of the other rows.
    std::optional<Decimal> sum = Decimal(0, kSumScale);
    // This row's new amount replaces its cell, which may still hold a stale value. The other rows
    // use their shown amounts, and the loop stops once a partial sum no longer fits.
    for (int r = 1; r < d->grid.RowCount() && sum; ++r)
        sum = AddedToSum(
            *sum, r == row ? Rounded(amount, x.JinEXiaoSu) : NumberOf(d->CellText(r, kAmount)));
    if (!sum || !NumberRange::Column().Contains(*sum))
        return TotalTooLargeText();
    return {};
}

QStringList LineGrid::InsertStatements(const QString& cTbName, const QString& lshValue,
                                       QString* error) const
{
    const TMyStringGrid& g = d->grid;
    QStringList statements;
    // xh counts only rows with a product, so empty rows leave no gaps in the numbering.
    int xh = 0;
    for (int r = 1; r < g.RowCount(); ++r) {
        if (!d->HasProduct(r))
            continue;
        QList<NoteLineCell> cells;
        for (int c = 1; c < g.ColCount(); ++c) {
            const TColInfo_vk* col = d->ModelColumn(c);
            // A grid column unknown to the model stops everything, and the statements built so far
            // are returned. A caller must therefore test error rather than an empty list.
            if (col == nullptr) {
                if (error)
                    *error = QStringLiteral("明细列“%1”不在列设置中").arg(g.Cells(c, 0));
                return statements;
            }
            cells.append({col, g.Cells(c, r)});
        }
        statements.append(NoteLineInsertSql(cTbName, lshValue, ++xh, cells));
    }
    return statements;
}

std::optional<Decimal> LineGrid::CheckedTotal() const
{
    std::optional<Decimal> sum = Decimal(0, kSumScale);
    // Each shown amount is rescaled to kSumScale and added. Empty when a partial sum overflows or
    // the final sum leaves the column range.
    for (int r = 1; r < d->grid.RowCount() && sum; ++r)
        sum = AddedToSum(*sum, NumberOf(d->CellText(r, kAmount)));
    if (!sum || !NumberRange::Column().Contains(*sum))
        return std::nullopt;
    return sum;
}

Decimal LineGrid::Total() const
{
    // The fallback zero has scale kSumScale, like a real sum.
    return CheckedTotal().value_or(Decimal(0, kSumScale));
}

QString LineGrid::Cell(int row, const QString& caption) const
{
    return d->CellText(row, caption);
}

void LineGrid::SetCell(int row, const QString& caption, const QString& text)
{
    d->SetCellText(row, caption, text);
}

void LineGrid::AppendRow()
{
    if (d->readOnly)
        return;
    d->grid.EndEdit();
    // A new row is added at the bottom, whatever the current row is.
    d->grid.SetRowCount(d->grid.RowCount() + 1);
}

void LineGrid::DeleteCurrentRow()
{
    TMyStringGrid& g = d->grid;
    if (d->readOnly)
        return;
    g.EndEdit();
    const int row = g.Row();
    const int col = qMax(g.Col(), 1);
    // Nothing happens when the title row is current.
    if (row < 1)
        return;
    if (g.RowCount() <= 2) {
        // The last data row stays, emptied: the grid always has a row to type into.
        for (int c = 1; c < g.ColCount(); ++c)
            g.SetCells(c, row, QString());
    } else {
        g.removeRow(row - 1);
        // The focus stays in the same column, on the row that moved up, or on the new last row.
        // E.g. with 5 rows, deleting row 4 leaves 4 rows and focuses row min(4, 3) = 3.
        g.FocusCell(col, qMin(row, g.RowCount() - 1));
    }
    emit TotalChanged(Total());
}

void LineGrid::EditColumns()
{
    if (d->readOnly)
        return;
    // The user is asked first because a saved column layout empties every cell.
    if (AskYesNo(QStringLiteral("注意，执行此操作，将会清空表格内的数据！！！")) != kIdYes)
        return;
    d->grid.EndEdit();
    // Widths go into the model first, so the dialog starts from the current layout.
    TakeWidths();
    TFrmColInfoSet dialog(&d->form);
    dialog.Lbzd = &d->cbzd;
    dialog.ShowType = TSetType::Tx;
    dialog.exec();
    // A dialog closed without saving leaves the columns and the data untouched.
    if (!dialog.HasSave)
        return;
    EmptyCells();
    BuildColumns();
    emit TotalChanged(Total());
}

void LineGrid::ChooseProduct(int row)
{
    TMyStringGrid& g = d->grid;
    if (d->readOnly || row < 1 || row >= g.RowCount())
        return;
    g.EndEdit();
    MemDataSet chosen;
    // Cancelling, or choosing nothing, changes no cell.
    if (!PickRecord(kProductList, &d->form, &d->form.Dm(), chosen) || chosen.isEmpty())
        return;
    // The first chosen row; a field the list lacks leaves its cell alone.
    auto field = [&chosen](const QString& name) {
        const int i = chosen.fieldIndex(name);
        return i >= 0 ? TextOf(chosen.value(0, i)) : QString();
    };
    TCols_vk products;
    // Columns are matched through the product list's own model: a grid caption that is also a
    // product-list caption receives that product field.
    SangPinLbzdSetPro(products);
    for (int c = 1; c < g.ColCount(); ++c) {
        const int i = products.IndexOfCxXsm(g.Cells(c, 0));
        if (i >= 0 && chosen.fieldIndex(products.ColInfos[i].DbZdm) >= 0)
            g.SetCells(c, row, field(products.ColInfos[i].DbZdm));
    }

    // Without the callbacks the choice is -1 and the customer empty, so the preset price stays.
    const int choice = CurrentPriceChoice ? CurrentPriceChoice() : -1;
    const QString customer = CurrentCustomer ? CurrentCustomer().trimmed() : QString();
    // Name and model, as read from the chosen product, select the history rows for the last price.
    const QString name = field(QStringLiteral("SPMC"));
    const QString model = field(QStringLiteral("XHGG"));
    switch (choice) {
        case PriceZero:
            d->SetCellText(row, kPrice, QStringLiteral("0"));
            break;
        case PriceLast:
            d->SetCellText(
                row, kPrice,
                HistoryPrice(LastPriceSql(name, model, QString())).value_or(QStringLiteral("0")));
            break;
        case PriceCustomerLast:
            // A customer who never had the product gets its own price, not 0.
            if (!customer.isEmpty()) {
                if (const auto price = HistoryPrice(LastPriceSql(name, model, customer)))
                    d->SetCellText(row, kPrice, *price);
            }
            break;
        default:  // the preset price stays
            break;
    }

    // The focus moves to whichever of price and quantity lies further left, e.g. price in column 5
    // and quantity in column 4 gives column 4.
    int target = -1;
    for (const QString& caption : {kPrice, kQuantity}) {
        const int c = d->ColOf(caption);
        if (c > 0 && (target < 0 || c < target))
            target = c;
    }
    if (target > 0)
        g.FocusCell(target, row);
}

// ---- private

bool LineGrid::SelectCell(int col, int /*row*/, bool report)
{
    // In view mode every move is allowed and nothing is trimmed, checked or normalised.
    if (d->readOnly)
        return true;
    TMyStringGrid& g = d->grid;
    // The check applies to the row being left, which is still the grid's current row, not to the
    // target.
    const int current = g.Row();
    if (g.Col() >= 1 && current >= 1) {
        const QString text = g.Cells(g.Col(), current);
        if (text.trimmed() != text)
            g.SetCells(g.Col(), current, text.trimmed());
        // Left as typed, so that the user sees and corrects it.
        if (const QString problem = RowProblem(current); !problem.isEmpty()) {
            if (report)
                ShowInfo(problem);
            return false;
        }
    }
    if (col > 0) {
        const TColInfo_vk* target = d->ModelColumn(col);
        // Editability follows the target column: model columns marked SFZD are not editable, and
        // columns unknown to the model are.
        g.SetEditing(target == nullptr || !target->SFZD);
    }
    if (g.Col() < 1 || current < 1)
        return true;
    // Runs only after the check has passed, so a row is normalised only when its numbers fit.
    NormaliseRow(current);
    emit TotalChanged(Total());
    return true;
}

void LineGrid::NormaliseRow(int row)
{
    // A row without a product has its price, quantity and amount emptied, so leftover numbers
    // never count in the total.
    if (!d->HasProduct(row)) {
        for (const QString& caption : {kPrice, kQuantity, kAmount})
            d->SetCellText(row, caption, QString());
        return;
    }
    const TXtszInfo& x = XtszInfo();
    const Decimal price = Rounded(NumberOf(d->CellText(row, kPrice)), x.DanJiaXiaoSu);
    const Decimal quantity = Rounded(NumberOf(d->CellText(row, kQuantity)), x.SuLiangXiaoSu);
    d->SetCellText(row, kPrice, FormatDecimals(x.DanJiaXiaoSu, price));
    d->SetCellText(row, kQuantity, FormatDecimals(x.SuLiangXiaoSu, quantity));
    // The amount comes from the rounded values. E.g. quantity 2 and price 1.255 with two price
    // decimals give price 1.26 and amount 2.52.
    d->SetCellText(row, kAmount, FormatDecimals(x.JinEXiaoSu, ExactProduct(quantity, price)));
}

void LineGrid::EnterKey()
{
    TMyStringGrid& g = d->grid;
    const int col = g.Col();
    const int row = g.Row();
    if (col < 1 || row < 1)
        return;
    const QString caption = g.Cells(col, 0);
    // Enter in an empty name or model cell opens the chooser; anywhere else it moves to the next
    // cell.
    if (!d->readOnly && (caption == kName || caption == kModel) &&
        g.Cells(col, row).trimmed().isEmpty())
        ChooseProduct(row);
    else
        g.SelectNextCell();
}

std::optional<QString> LineGrid::HistoryPrice(const QString& sql)
{
    QList<MemDataSet> result;
    bool ok = false;
    {
        // The busy scope closes before any message box, so the busy state is over when the failure
        // is shown.
        const BusyScope busy = d->form.Busy();
        ok = d->form.Dm().dmQuery({sql}, result, busy.TiShi(), QxNone);
    }
    if (!ok) {
        ShowInfo(QStringLiteral("取得历史单价失败！"));
        return QStringLiteral("0");
    }
    // No row means no history. PriceLast then writes 0, and PriceCustomerLast keeps the preset
    // price.
    if (result.isEmpty() || result.first().isEmpty())
        return std::nullopt;
    const MemDataSet& rows = result.first();
    const int field = rows.fieldIndex(QStringLiteral("Dj"));
    const QString price = field >= 0 ? TextOf(rows.value(0, field)) : QString();
    // A null or empty Dj also gives "0".
    return price.isEmpty() ? QStringLiteral("0") : price;
}

void LineGrid::EmptyCells()
{
    // Titles and row numbers stay. Nothing is emitted here, so callers emit TotalChanged
    // themselves.
    TMyStringGrid& g = d->grid;
    for (int r = 1; r < g.RowCount(); ++r)
        for (int c = 1; c < g.ColCount(); ++c)
            g.SetCells(c, r, QString());
}

}  // namespace zn::client
