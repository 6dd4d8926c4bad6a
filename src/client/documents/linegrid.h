#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <QObject>
#include <QString>
#include <QStringList>

#include "platform/dataset/decimal.h"
#include "shared/tcols_vk.h"

namespace zn::data {
class MemDataSet;
}

namespace zn::client {

class TFrmBase;
class TMyStringGrid;

// The lines of a delivery note in the editor's grid: columns from the line model, the
// normalisation of a row when a cell is left (exact decimals), the document amount, the
// product chooser with its price choice, rows added and deleted, the line-column dialog,
// loading lines and the insert statements. Every column is found by its caption, as the line
// model may be laid out by the user.
class LineGrid : public QObject {
    Q_OBJECT
public:
    // The price choice "自动填入单价", by index of its box.
    enum PriceChoice { PriceZero = 0, PricePreset = 1, PriceLast = 2, PriceCustomerLast = 3 };

    // grid and cbzd belong to the editor and outlive this object. It is a child of the grid
    // and goes with it; it installs the grid's handlers and the context menu "删除当前行" /
    // "追加一行".
    LineGrid(TFrmBase& form, TMyStringGrid& grid, TCols_vk& cbzd);
    ~LineGrid() override;

    // What the chooser needs from the editor: the price choice (-1: none selected) and the
    // customer's name (for "当前客户上次单价").
    std::function<int()> CurrentPriceChoice;
    std::function<QString()> CurrentCustomer;

    // Column 0 "序号" (width 30), then the model's columns of entry mode 0 or 2 in order.
    void BuildColumns();
    // rows counts the title row; below 2 becomes 8.
    void SetRowCount(int rows);
    int RowCount() const;
    // View mode: no buttons, no editing, no cell-change handling.
    void SetReadOnly(bool readOnly);
    bool IsReadOnly() const;
    // The grid's widths into the model (before it is saved or edited).
    void TakeWidths();

    // Fills the rows from the lines read (the grid grows when they do not fit); recomputes.
    void LoadLines(const zn::data::MemDataSet& lines);
    // Empties every data cell and recomputes.
    void Clear();
    // Ends the current cell's editing and runs the cell-change handling for it; false (after
    // saying why) when its row holds a number that cannot be kept.
    bool FinishEdit();
    // Trims every data cell.
    void TrimCells();
    // "商品数量不能为0!", "至少有一个商品条目！" or what is wrong with a row's numbers when the
    // lines cannot be saved; else empty.
    QString CheckLines() const;
    // What is wrong with the numbers of a row (a price or quantity that is no number or out of
    // range, an amount or a document amount beyond what a column holds); empty when nothing.
    QString RowProblem(int row) const;
    // One insert per row with a product name, numbered 1, 2, ... ; lshValue unquoted (the
    // placeholder when adding). On an error the statements so far and the error text.
    QStringList InsertStatements(const QString& cTbName, const QString& lshValue,
                                 QString* error = nullptr) const;

    // The sum of the amounts, exact; empty when it is beyond what a column holds.
    std::optional<zn::data::Decimal> CheckedTotal() const;
    // As CheckedTotal, 0 when that is empty.
    zn::data::Decimal Total() const;

    // The row's cells by column caption; empty when there is no such column.
    QString Cell(int row, const QString& caption) const;
    void SetCell(int row, const QString& caption, const QString& text);

    // "追加一行", "删除当前行"
    void AppendRow();
    void DeleteCurrentRow();
    // The ">>" corner button: the warning, the column dialog in entry mode, the grid rebuilt.
    void EditColumns();
    // The ellipsis of "商品名称" or "型号规格" in row: the product chooser and the price choice
    // (the last price as notesql.h's LastPriceSql reads it).
    void ChooseProduct(int row);

signals:
    // The document amount changed (after a cell was left, lines loaded or cleared).
    void TotalChanged(const zn::data::Decimal& total);

private:
    // The cell-change handling: editing for the cell about to be current, then the current
    // cell trimmed, its row normalised and the total recomputed.
    // False (after saying why when report is set) while the current row holds a number that
    // cannot be kept: the cell stays current for correcting it.
    bool SelectCell(int col, int row, bool report);
    void NormaliseRow(int row);
    void EnterKey();
    // The first row's "Dj" of a history query; "0" when the query failed, empty without a row.
    std::optional<QString> HistoryPrice(const QString& sql);
    void EmptyCells();

    struct Private;
    std::unique_ptr<Private> d;
};

}  // namespace zn::client
