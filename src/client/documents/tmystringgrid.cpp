/*
 * Wraps QTableWidget in a grid addressed like a classic string grid. Column 0 is the drawn
 * row-number header and row 0 the caption header, so each public col and row is one more than its
 * Qt index, and 0 means no current cell. HookedSelectionModel routes every move of the current
 * cell through BeforeMove, which ends any open edit and lets OnSelectCell refuse the move.
 * CellDelegate builds a CellEditor for each edit in the style OnGetEditStyle gives, records it in
 * m_editor and paints the cells with their column alignment. The corner button shows the corner
 * caption or runs an action, and application focus changes drive OnEnter and OnExit.
 */
#include "client/documents/tmystringgrid.h"

#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QToolButton>

namespace zn::client {

namespace {

// Horizontal padding of the painted cell text, in pixels, on each side.
constexpr int kTextMargin = 2;

// Only a press counts, so the matching key release passes through untouched.
bool isEnterKey(const QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    const int key = static_cast<const QKeyEvent*>(event)->key();
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

// Every move of the current cell passes here, so that the owner sees it before it happens.
class HookedSelectionModel : public QItemSelectionModel {
public:
    HookedSelectionModel(QAbstractItemModel* model, TMyStringGrid* grid)
        : QItemSelectionModel(model, grid), m_grid(grid)
    {
    }

    void setCurrentIndex(const QModelIndex& index, SelectionFlags command) override
    {
        // A move to the cell already current is never asked about; a refused move keeps the
        // current index, so keyboard and mouse navigation stop there too.
        if (index != currentIndex() && !m_grid->BeforeMove(index))
            return;
        QItemSelectionModel::setCurrentIndex(index, command);
    }

private:
    TMyStringGrid* m_grid;
};

}  // namespace

// The in-place editor: an edit, with the ellipsis button or as a pick list by style.
class CellEditor : public QWidget {
public:
    CellEditor(TMyStringGrid* grid, int style, QWidget* parent) : QWidget(parent), m_grid(grid)
    {
        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        // esPickList gets an editable combo that never adds typed text to its list; any other
        // style gets a frameless line edit, with the button added for esEllipsis.
        if (style == TMyStringGrid::esPickList) {
            combo = new QComboBox(this);
            combo->setEditable(true);
            combo->setInsertPolicy(QComboBox::NoInsert);
            // Both the combo and its inner line edit are filtered, since Enter reaches whichever
            // of them holds the focus.
            combo->installEventFilter(this);
            combo->lineEdit()->installEventFilter(this);
            layout->addWidget(combo);
            setFocusProxy(combo);
        } else {
            edit = new QLineEdit(this);
            edit->setFrame(false);
            edit->installEventFilter(this);
            layout->addWidget(edit);
            setFocusProxy(edit);
            if (style == TMyStringGrid::esEllipsis) {
                button = new QToolButton(this);
                button->setText(QStringLiteral("..."));
                // The click must not take the focus from the edit, or the editor closes first.
                button->setFocusPolicy(Qt::NoFocus);
                layout->addWidget(button);
                QObject::connect(button, &QToolButton::clicked, this,
                                 [this] { m_grid->EditorButtonClicked(this); });
            }
        }
        setAutoFillBackground(true);
        // A new editor takes the grid's current settings; SetButtonWidth and SetDropDownRows pass
        // later changes on to the open editor.
        ApplyButtonWidth(grid->ButtonWidth());
        ApplyDropDownRows(grid->DropDownRows());
    }

    QString text() const { return combo ? combo->currentText() : edit->text(); }
    void setText(const QString& text)
    {
        if (combo)
            combo->setCurrentText(text);
        else
            edit->setText(text);
    }
    void setPickList(const QStringList& items)
    {
        if (!combo)
            return;
        // The typed text is saved and restored around the refill, since clear() empties it.
        const QString current = combo->currentText();
        combo->clear();
        combo->addItems(items);
        combo->setCurrentText(current);
    }
    void ApplyButtonWidth(int width)
    {
        // A width of 0 or less keeps the style's default widths.
        if (width <= 0)
            return;
        if (button)
            button->setFixedWidth(width);
        if (combo)
            combo->setStyleSheet(
                QStringLiteral("QComboBox::drop-down { width: %1px; }").arg(width));
    }
    void ApplyDropDownRows(int rows)
    {
        if (combo && rows > 0)
            combo->setMaxVisibleItems(rows);
    }

    QLineEdit* edit = nullptr;
    QComboBox* combo = nullptr;
    QToolButton* button = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // While the pick list's popup is open, Enter is left to the combo to take the highlighted
        // item; otherwise it ends the edit and is swallowed.
        if (isEnterKey(event) && !(combo && combo->view()->isVisible())) {
            m_grid->EditorEnterPressed(this);
            return true;
        }
        return QWidget::eventFilter(watched, event);
    }

private:
    TMyStringGrid* m_grid;
};

namespace {

class CellDelegate : public QStyledItemDelegate {
public:
    explicit CellDelegate(TMyStringGrid* grid) : QStyledItemDelegate(grid), m_grid(grid) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&,
                          const QModelIndex& index) const override
    {
        // With editing off no editor is made, whatever triggered the request.
        if (!m_grid->Editing())
            return nullptr;
        // Qt's indexes become the grid's numbering before any callback sees them: Qt column 0 is
        // grid column 1.
        const int col = index.column() + 1;
        const int row = index.row() + 1;
        const int style = m_grid->GetEditStyle(col, row);
        auto* editor = new CellEditor(m_grid, style, parent);
        // Number input is set only on a line edit; a pick-list column with a range gets no such
        // restriction.
        if (const NumberRange* range = m_grid->ColNumber(col); range && editor->edit)
            SetNumberInput(editor->edit, *range);
        // The items are asked for each time an editor is created, so each cell can have its own
        // list.
        if (style == TMyStringGrid::esPickList && m_grid->OnGetPickListitems) {
            QStringList items;
            m_grid->OnGetPickListitems(col, row, items);
            editor->setPickList(items);
        }
        m_grid->EditorCreated(editor);
        return editor;
    }

    void destroyEditor(QWidget* editor, const QModelIndex& index) const override
    {
        // The grid forgets the editor before it is destroyed, so m_editor is not left on a deleted
        // editor.
        m_grid->EditorDestroyed(static_cast<CellEditor*>(editor));
        QStyledItemDelegate::destroyEditor(editor, index);
    }

    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        static_cast<CellEditor*>(editor)->setText(index.data(Qt::EditRole).toString());
    }

    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override
    {
        model->setData(index, static_cast<CellEditor*>(editor)->text(), Qt::EditRole);
    }

    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex&) const override
    {
        editor->setGeometry(option.rect);
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override
    {
        painter->save();
        // Every cell is painted white whatever its selection state, so only the focus frame marks
        // the current cell.
        painter->fillRect(option.rect, Qt::white);
        const Qt::Alignment horizontal = m_grid->ColAlignment(index.column() + 1);
        const QRect text = option.rect.adjusted(kTextMargin, 0, -kTextMargin, 0);
        painter->setPen(option.palette.color(QPalette::Text));
        painter->setFont(option.font);
        // Text that does not fit is cut with an ellipsis at the right, since word wrap is off.
        painter->drawText(text, int(horizontal | Qt::AlignVCenter),
                          option.fontMetrics.elidedText(index.data(Qt::DisplayRole).toString(),
                                                        Qt::ElideRight, text.width()));
        if (option.state & QStyle::State_HasFocus) {
            QStyleOptionFocusRect focus;
            focus.QStyleOption::operator=(option);
            // The focus frame is inset one pixel on each side of the cell.
            focus.rect = option.rect.adjusted(1, 1, -1, -1);
            focus.backgroundColor = Qt::white;
            m_grid->style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, painter, m_grid);
        }
        painter->restore();
    }

private:
    TMyStringGrid* m_grid;
};

}  // namespace

TMyStringGrid::TMyStringGrid(QWidget* parent) : QTableWidget(parent)
{
    setColumnCount(1);
    setRowCount(1);
    // Replacing the default selection model makes every current-cell change, by keyboard, mouse or
    // code, pass BeforeMove.
    setSelectionModel(new HookedSelectionModel(model(), this));
    setItemDelegate(new CellDelegate(this));
    setSelectionMode(QAbstractItemView::ContiguousSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setTabKeyNavigation(true);
    setShowGrid(true);
    setWordWrap(false);
    setCornerButtonEnabled(false);
    horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setStretchLastSection(false);
    verticalHeader()->setDefaultAlignment(Qt::AlignCenter);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setHighlightSections(false);
    verticalHeader()->setFixedWidth(m_col0Width);
    // Sets the edit triggers, so the grid starts editable.
    SetEditing(true);

    m_corner = new QToolButton(this);
    m_corner->setAutoRaise(true);
    // A click on the corner leaves the focus where it is.
    m_corner->setFocusPolicy(Qt::NoFocus);
    connect(m_corner, &QToolButton::clicked, this, [this] {
        if (m_cornerAction)
            m_cornerAction();
    });
    UpdateCorner();

    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        if (PopupMenu)
            PopupMenu->exec(viewport()->mapToGlobal(pos));
    });
    // Application-wide focus changes feed OnEnter and OnExit; the destructor undoes this
    // connection first.
    connect(qApp, &QApplication::focusChanged, this, &TMyStringGrid::FocusChanged);
}

TMyStringGrid::~TMyStringGrid()
{
    // Focus moves while the widget is taken down; no handler may see a half-destroyed grid.
    disconnect(qApp, nullptr, this, nullptr);
    emit Destroying();
    // The callbacks are emptied after Destroying, so nothing the rest of the teardown sets off
    // reaches the owner's handlers.
    OnEditButtonClick = {};
    OnGetPickListitems = {};
    OnGetEditStyle = {};
    OnSelectCell = {};
    OnEnter = {};
    OnExit = {};
    OnEnterKey = {};
    m_cornerAction = {};
}

void TMyStringGrid::SetColCount(int count)
{
    // The count includes the row-number column, so Qt gets one less, and at least one data column
    // stays: SetColCount(5) gives 4 Qt columns, SetColCount(0) gives 1.
    setColumnCount(qMax(count, 2) - 1);
}

void TMyStringGrid::SetRowCount(int count)
{
    setRowCount(qMax(count, 2) - 1);
}

QString TMyStringGrid::Cells(int col, int row) const
{
    // Positions out of range read as empty text.
    if (col < 0 || row < 0 || col >= ColCount() || row >= RowCount())
        return {};
    // Row 0 is the header row: its column 0 is the corner caption and the others are the
    // horizontal header captions.
    if (row == 0) {
        if (col == 0)
            return m_cornerText;
        const QTableWidgetItem* caption = horizontalHeaderItem(col - 1);
        return caption ? caption->text() : QString();
    }
    if (col == 0)
        return QString::number(row);
    const QTableWidgetItem* cell = item(row - 1, col - 1);
    return cell ? cell->text() : QString();
}

void TMyStringGrid::SetCells(int col, int row, const QString& text)
{
    if (col < 0 || row < 0 || col >= ColCount() || row >= RowCount())
        return;
    if (row == 0) {
        if (col == 0) {
            m_cornerText = text;
            UpdateCorner();
        } else if (QTableWidgetItem* caption = horizontalHeaderItem(col - 1)) {
            caption->setText(text);
        } else {
            setHorizontalHeaderItem(col - 1, new QTableWidgetItem(text));
        }
        return;
    }
    if (col == 0)
        return;  // the row number is drawn, not kept
    // An empty text never creates an item, so blank cells stay without items; an existing item is
    // overwritten even with empty text.
    if (QTableWidgetItem* cell = item(row - 1, col - 1))
        cell->setText(text);
    else if (!text.isEmpty())
        setItem(row - 1, col - 1, new QTableWidgetItem(text));
}

int TMyStringGrid::ColWidths(int col) const
{
    // The row-number column's width is kept in m_col0Width and sets the vertical header's fixed
    // width.
    if (col == 0)
        return m_col0Width;
    return col > 0 && col < ColCount() ? columnWidth(col - 1) : 0;
}

void TMyStringGrid::SetColWidths(int col, int width)
{
    if (col == 0) {
        // A negative width is clamped to 0; updateGeometries then lays out the viewport and the
        // corner again.
        m_col0Width = qMax(width, 0);
        verticalHeader()->setFixedWidth(m_col0Width);
        updateGeometries();
    } else if (col > 0 && col < ColCount()) {
        setColumnWidth(col - 1, width);
    }
}

void TMyStringGrid::SetColAlignment(int col, Qt::Alignment alignment)
{
    // Only the horizontal bits are stored; painting always adds vertical centering.
    m_alignments.insert(col, alignment & Qt::AlignHorizontal_Mask);
    viewport()->update();
}

Qt::Alignment TMyStringGrid::ColAlignment(int col) const
{
    // A column never given an alignment is centered.
    return m_alignments.value(col, Qt::AlignHCenter);
}

void TMyStringGrid::SetColNumber(int col, const NumberRange& range)
{
    m_numberCols.insert(col, range);
}

void TMyStringGrid::ClearColNumbers()
{
    m_numberCols.clear();
}

const NumberRange* TMyStringGrid::ColNumber(int col) const
{
    const auto it = m_numberCols.constFind(col);
    // The pointer points into the hash and holds only until the hash is next changed by
    // SetColNumber or ClearColNumbers.
    return it == m_numberCols.constEnd() ? nullptr : &it.value();
}

int TMyStringGrid::Col() const
{
    const QModelIndex current = currentIndex();
    // 0 when there is no current cell, otherwise the Qt column plus one.
    return current.isValid() ? current.column() + 1 : 0;
}

int TMyStringGrid::Row() const
{
    const QModelIndex current = currentIndex();
    return current.isValid() ? current.row() + 1 : 0;
}

bool TMyStringGrid::FocusCell(int col, int row)
{
    // Header positions and cells out of range are refused before any move.
    if (col < 1 || row < 1 || col >= ColCount() || row >= RowCount())
        return false;
    setCurrentCell(row - 1, col - 1);
    // setCurrentCell passes through BeforeMove, where OnSelectCell may refuse, so the result
    // checks where the cursor actually ended.
    return Col() == col && Row() == row;
}

void TMyStringGrid::SelectNextCell()
{
    // MoveNext gives the cell Tab would move to; when there is none the current cell stays.
    const QModelIndex next = moveCursor(MoveNext, Qt::NoModifier);
    if (next.isValid())
        selectionModel()->setCurrentIndex(next, QItemSelectionModel::ClearAndSelect);
}

void TMyStringGrid::SetEditing(bool editing)
{
    m_editing = editing;
    // With editing on, a double click, the platform's edit key, any typed key or a click on the
    // selected cell opens the editor.
    setEditTriggers(editing
                        ? QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                              QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked
                        : QAbstractItemView::NoEditTriggers);
}

bool TMyStringGrid::EndEdit()
{
    CellEditor* editor = m_editor.data();
    // Without an open editor there is nothing to commit, and false tells the caller so.
    if (editor == nullptr)
        return false;
    // The text is committed before the editor closes, so the typed value reaches the cell; NoHint
    // keeps the current cell where it is.
    commitData(editor);
    closeEditor(editor, QAbstractItemDelegate::NoHint);
    m_editor = nullptr;
    return true;
}

void TMyStringGrid::SetButtonWidth(int width)
{
    FButtonWidth = width;
    if (m_editor)
        m_editor->ApplyButtonWidth(width);
}

void TMyStringGrid::SetDropDownRows(int rows)
{
    FDropDownRows = rows;
    if (m_editor)
        m_editor->ApplyDropDownRows(rows);
}

void TMyStringGrid::SetCornerAction(const QString& text, std::function<void()> onClick)
{
    m_cornerActionText = text;
    m_cornerAction = std::move(onClick);
    UpdateCorner();
}

int TMyStringGrid::GetEditStyle(int col, int row) const
{
    int style = esSimple;
    if (OnGetEditStyle)
        OnGetEditStyle(col, row, style);
    return style;
}

bool TMyStringGrid::BeforeMove(const QModelIndex& index)
{
    // Moves started from inside OnSelectCell, and moves to no cell, pass without asking again.
    if (m_inSelectCell || !index.isValid())
        return true;
    // The open edit is committed before the owner decides, so OnSelectCell sees the new text, and
    // it stays committed even if the move is refused.
    EndEdit();
    if (!OnSelectCell)
        return true;
    bool canSelect = true;
    // The flag spans the callback, so a FocusCell made from inside it is not offered to
    // OnSelectCell a second time.
    m_inSelectCell = true;
    OnSelectCell(index.column() + 1, index.row() + 1, canSelect);
    m_inSelectCell = false;
    return canSelect;
}

void TMyStringGrid::EditorCreated(CellEditor* editor)
{
    m_editor = editor;
}

void TMyStringGrid::EditorDestroyed(CellEditor* editor)
{
    if (m_editor == editor)
        m_editor = nullptr;
}

void TMyStringGrid::EditorButtonClicked(CellEditor*)
{
    // The position is read first and the edit committed, so the handler reads the entered text of
    // that cell.
    const int col = Col();
    const int row = Row();
    EndEdit();
    // No handler call without a current cell.
    if (OnEditButtonClick && col > 0 && row > 0)
        OnEditButtonClick(col, row);
}

void TMyStringGrid::EditorEnterPressed(CellEditor*)
{
    EndEdit();
    // Focus goes back to the grid once the editor is closed, so the next keys reach keyPressEvent
    // and OnEnterKey runs once for this Enter.
    setFocus();
    if (OnEnterKey)
        OnEnterKey();
}

void TMyStringGrid::keyPressEvent(QKeyEvent* event)
{
    // Enter never opens an editor or moves the cell here; it is taken whether or not OnEnterKey is
    // set.
    if (isEnterKey(event)) {
        event->accept();
        if (OnEnterKey)
            OnEnterKey();
        return;
    }
    QTableWidget::keyPressEvent(event);
}

void TMyStringGrid::resizeEvent(QResizeEvent* event)
{
    QTableWidget::resizeEvent(event);
    // The corner button is a plain child widget, so it is placed again after every resize and
    // header layout.
    PlaceCorner();
}

void TMyStringGrid::updateGeometries()
{
    QTableWidget::updateGeometries();
    PlaceCorner();
}

void TMyStringGrid::FocusChanged(QWidget*, QWidget* now)
{
    // Focus going to another window (a chooser, a box) or to no window is no leaving.
    if (now == nullptr || now->window() != window())
        return;
    // Within counts the grid and all its children, open editors included, so focus going from a
    // cell into its editor is no leaving.
    const bool within = Within(now);
    // Only a change between inside and outside calls a handler; moves among the grid's own
    // children call none.
    if (within == m_focusWithin)
        return;
    m_focusWithin = within;
    if (within && OnEnter)
        OnEnter();
    else if (!within && OnExit)
        OnExit();
}

bool TMyStringGrid::Within(const QWidget* w) const
{
    return w != nullptr && (w == this || isAncestorOf(w));
}

void TMyStringGrid::PlaceCorner()
{
    if (m_corner == nullptr)
        return;
    const int frame = frameWidth();
    // The button covers exactly the corner left by the two headers, inside the frame.
    m_corner->setGeometry(frame, frame, verticalHeader()->width(), horizontalHeader()->height());
    // Raising keeps it above the headers and the viewport.
    m_corner->raise();
}

void TMyStringGrid::UpdateCorner()
{
    const bool action = static_cast<bool>(m_cornerAction);
    m_corner->setText(action ? m_cornerActionText : m_cornerText);
    // With an action the button is always drawn raised and shows the action text; without one it
    // is flat and shows the corner caption.
    m_corner->setAutoRaise(!action);
    // Without an action it is only the corner's caption.
    m_corner->setAttribute(Qt::WA_TransparentForMouseEvents, !action);
}

}  // namespace zn::client
