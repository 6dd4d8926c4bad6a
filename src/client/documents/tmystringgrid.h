#pragma once

#include <functional>
#include <QHash>
#include <QPointer>
#include <QStringList>
#include <QTableWidget>

#include "shared/widgets/numberinput.h"

class QMenu;
class QToolButton;

namespace zn::client {

class CellEditor;

// A string grid for typing lines: row 0 holds the captions and column 0 the row numbers, both
// fixed (they are the table's headers, so they stay in place when the grid scrolls); data
// cells are addressed as (col, row) from 1. The in-place editor of a cell is a plain edit, an
// edit with an ellipsis button or an edit with a pick list, as OnGetEditStyle decides.
//
// OnSelectCell runs before the current cell moves, whatever moves it (mouse, keys, code),
// with the edited text already in its cell; OnEnter and OnExit run when the focus comes into
// the grid or its cell editor from elsewhere in the same window, or leaves them for another
// control there (a modal dialog in between changes nothing). Enter is never passed on to the
// window: OnEnterKey gets it, after the cell editor has been closed.
class TMyStringGrid : public QTableWidget {
    Q_OBJECT
public:
    enum EditStyle { esSimple = 0, esEllipsis = 1, esPickList = 2 };

    explicit TMyStringGrid(QWidget* parent = nullptr);
    ~TMyStringGrid() override;

    // Counts include the fixed row and column; the grid keeps at least 2 of each.
    int ColCount() const { return columnCount() + 1; }
    void SetColCount(int count);
    int RowCount() const { return rowCount() + 1; }
    void SetRowCount(int count);

    // Row 0 are the captions, column 0 of a data row its number; (0, 0) the corner's text.
    QString Cells(int col, int row) const;
    void SetCells(int col, int row, const QString& text);
    int ColWidths(int col) const;
    void SetColWidths(int col, int width);
    // How a data column's text is aligned (left and right keep a 2-pixel margin); centred
    // until set.
    void SetColAlignment(int col, Qt::Alignment alignment);
    Qt::Alignment ColAlignment(int col) const;
    // A column of numbers: its cell editor lets through only what can be a number of the range.
    void SetColNumber(int col, const NumberRange& range);
    void ClearColNumbers();
    // The range of a number column; nullptr for a text column.
    const NumberRange* ColNumber(int col) const;

    // The current cell; 0 when there is none.
    int Col() const;
    int Row() const;
    // Makes (col, row) current, running OnSelectCell as any move does. False when refused or
    // outside the data cells.
    bool FocusCell(int col, int row);
    // The cell after the current one as Tab goes (right, then the next row's first cell).
    void SelectNextCell();

    // goEditing: whether typing, F2 or a double click open the cell editor.
    bool Editing() const { return m_editing; }
    void SetEditing(bool editing);
    // Writes the open cell editor's text into its cell and closes the editor; false when none
    // was open.
    bool EndEdit();
    bool IsEditing() const { return !m_editor.isNull(); }

    int ButtonWidth() const { return FButtonWidth; }
    void SetButtonWidth(int width);
    int DropDownRows() const { return FDropDownRows; }
    void SetDropDownRows(int rows);

    // The window's Enter handling skips controls with tag 50.
    int Tag = 0;
    // Shown at the mouse on a right click when set (not owned).
    QMenu* PopupMenu = nullptr;
    // The top-left corner shows Cells(0, 0); with an action it is a button with its own text.
    void SetCornerAction(const QString& text, std::function<void()> onClick);
    QToolButton* CornerButton() const { return m_corner; }

    std::function<void(int ACol, int ARow)> OnEditButtonClick;
    std::function<void(int ACol, int ARow, QStringList& Items)> OnGetPickListitems;
    std::function<void(int ACol, int ARow, int& EditStyle)> OnGetEditStyle;
    std::function<void(int ACol, int ARow, bool& CanSelect)> OnSelectCell;
    std::function<void()> OnEnter;
    std::function<void()> OnExit;
    std::function<void()> OnEnterKey;

    // The style of a cell: simple, then whatever OnGetEditStyle makes of it.
    int GetEditStyle(int col, int row) const;

    // ---- for the cell editor and the selection hook
    // Runs OnSelectCell for a move to index; false when the move is refused.
    bool BeforeMove(const QModelIndex& index);
    void EditorCreated(CellEditor* editor);
    void EditorButtonClicked(CellEditor* editor);
    void EditorEnterPressed(CellEditor* editor);
    void EditorDestroyed(CellEditor* editor);

signals:
    // From the destructor, while the grid is still whole: helpers let go of it here.
    void Destroying();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void updateGeometries() override;

private:
    void FocusChanged(QWidget* old, QWidget* now);
    bool Within(const QWidget* w) const;
    void PlaceCorner();
    void UpdateCorner();

    int FButtonWidth = 0;
    int FDropDownRows = 8;
    bool m_editing = true;
    bool m_focusWithin = false;
    bool m_inSelectCell = false;
    QString m_cornerText;
    QString m_cornerActionText;
    std::function<void()> m_cornerAction;
    int m_col0Width = 30;
    QToolButton* m_corner = nullptr;
    QHash<int, Qt::Alignment> m_alignments;
    QHash<int, NumberRange> m_numberCols;
    QPointer<CellEditor> m_editor;
};

}  // namespace zn::client
