/*
 * A table widget over a MemDataSet: a GridModel holds the dataset and the column records, a
 * GridTableView with its frozenView() shows it, and an optional GridFooter sits below. The view's
 * current row is kept in step with the dataset's cursor: changes of the current index go through
 * rowChanged(), which moves the dataset and emits currentRowChanged only when the row differs from
 * lastRow or the call is forced. Code that moves the current row itself sets the quiet flag so the
 * selection signal is ignored, then settles the row once. Width, visibility and caption are kept
 * in the model's column records, and the horizontal header mirrors them.
 */
#include "platform/grid/datagrid.h"

#include <QContextMenuEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QScopedValueRollback>
#include <QVBoxLayout>

#include "platform/dataset/memdataset.h"
#include "platform/grid/celldelegate_p.h"
#include "platform/grid/gridfooter.h"
#include "platform/grid/gridmodel_p.h"
#include "platform/grid/gridtableview_p.h"

namespace zn::grid {

struct DataGrid::Private {
    Features features;
    GridModel* model = nullptr;
    GridTableView* view = nullptr;
    GridFooter* footer = nullptr;  // only with the Footer feature
    // Kept apart from the footer widget's own visibility, so isFooterVisible() reports what was
    // asked for even while the grid itself is hidden.
    bool footerVisible = false;
    // -1 when no row is current or none has been announced yet.
    int lastRow = -1;  // the row last announced
    // While true, currentChanged from the selection model is not passed to rowChanged().
    bool quiet = false;

    QHeaderView* header() const { return view->horizontalHeader(); }
};

DataGrid::DataGrid(QWidget* parent) : DataGrid(AllFeatures, parent) {}

DataGrid::DataGrid(Features features, QWidget* parent)
    : QWidget(parent), d(std::make_unique<Private>())
{
    d->features = features;
    d->model = new GridModel(this);
    // The check box option is fixed here from the features; the footer is created hidden and is
    // shown only by setFooterVisible().
    d->model->setCheckBoxesEnabled(features.testFlag(CheckBoxes));
    d->view = new GridTableView(this);
    d->view->setModel(d->model);
    setUpView();
    if (features.testFlag(Footer)) {
        d->footer = new GridFooter(d->view, d->model, this);
        d->footer->hide();
    }
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(d->view);
    if (d->footer)
        layout->addWidget(d->footer);
    setFocusProxy(d->view);
    // Runs after setModel(), because the selection model it connects to is created when the model
    // is set.
    connectView();
}

DataGrid::~DataGrid() = default;

void DataGrid::setUpView()
{
    GridTableView* view = d->view;
    const bool clickable = d->features.testFlag(TitleButtons);
    // Both views get the same delegate, row selection, single selection and no editing, so a row
    // looks and behaves the same on the frozen side.
    for (QTableView* v : {static_cast<QTableView*>(view), view->frozenView()}) {
        v->setItemDelegate(new CellDelegate(v));
        v->setSelectionBehavior(QAbstractItemView::SelectRows);
        v->setSelectionMode(QAbstractItemView::SingleSelection);
        v->setEditTriggers(QAbstractItemView::NoEditTriggers);
        v->setWordWrap(false);
        v->horizontalHeader()->setSectionsClickable(clickable);
        v->horizontalHeader()->setHighlightSections(false);
    }
    view->verticalHeader()->hide();
    // Fitting columns reads every row, not only those in sight.
    view->verticalHeader()->setResizeContentsPrecision(-1);
    view->horizontalHeader()->setSectionsMovable(true);
    // Key presses arrive at the table, mouse context menus at the viewports, so all three are
    // watched by eventFilter().
    view->installEventFilter(this);
    view->viewport()->installEventFilter(this);
    view->frozenView()->viewport()->installEventFilter(this);
}

void DataGrid::connectView()
{
    QHeaderView* header = d->header();
    // Widths the user drags are written back into the model's column record, so columnWidth()
    // reports them.
    connect(header, &QHeaderView::sectionResized, this, [this](int section, int, int size) {
        // A hidden column reports 0; it keeps the width it will come back with.
        if (size > 0 && !d->header()->isSectionHidden(section))
            d->model->column(section).width = size;
    });
    for (QHeaderView* h : {header, d->view->frozenView()->horizontalHeader()})
        connect(h, &QHeaderView::sectionClicked, this,
                [this](int section) { emit titleClicked(d->model->column(section).fieldName); });
    for (QTableView* v : {static_cast<QTableView*>(d->view), d->view->frozenView()})
        connect(v, &QAbstractItemView::doubleClicked, this,
                [this](const QModelIndex& index) { emit rowDoubleClicked(index.row()); });
    // Only the main view's selection model is watched; a user move of the current cell is
    // announced here unless quiet is set.
    connect(d->view->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) {
                if (!d->quiet)
                    rowChanged(current.isValid() ? current.row() : -1, false);
            });
}

DataGrid::Features DataGrid::features() const
{
    return d->features;
}

// ---- data

void DataGrid::setDataSet(data::MemDataSet* ds)
{
    d->model->setDataSet(ds);
    showNewData();
}

data::MemDataSet* DataGrid::dataSet() const
{
    return d->model->dataSet();
}

void DataGrid::refresh()
{
    d->model->refresh();
    showNewData();
}

// ---- rows

int DataGrid::currentRow() const
{
    const QModelIndex current = d->view->currentIndex();
    return current.isValid() ? current.row() : -1;
}

void DataGrid::setCurrentRow(int row)
{
    QItemSelectionModel* selection = d->view->selectionModel();
    // Rows out of range, and a grid with no columns (no index to make current), clear both the
    // selection and the current index, leaving no current row.
    if (row < 0 || row >= d->model->rowCount() || d->model->columnCount() == 0) {
        selection->clear();
        return;
    }
    // The anchor column keeps scrollTo() on a visible column.
    const QModelIndex index = d->model->index(row, anchorColumn());
    selection->setCurrentIndex(index,
                               QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    d->view->scrollTo(index);
}

int DataGrid::rowCount() const
{
    return d->model->rowCount();
}

bool DataGrid::currentRowInSight() const
{
    const int row = currentRow();
    if (row < 0)
        return false;
    // A row is in sight when any part of its anchor cell overlaps the viewport.
    const QRect rect = d->view->visualRect(d->model->index(row, anchorColumn()));
    return d->view->viewport()->rect().intersects(rect);
}

// One row change of the model, made without announcing the current row and then settled on the
// record that was current before.
class DataGrid::QuietRowChange {
public:
    // The in-sight test is taken before the change, since afterwards the current row may have
    // moved.
    explicit QuietRowChange(DataGrid& grid)
        : m_grid(grid), m_quiet(grid.d->quiet, true), m_inSight(grid.currentRowInSight())
    {
    }
    QuietRowChange(const QuietRowChange&) = delete;
    QuietRowChange& operator=(const QuietRowChange&) = delete;
    // Records the resulting row as lastRow without emitting currentRowChanged and moves the
    // dataset cursor to it. It scrolls only when the current row was in sight before, so a change
    // elsewhere does not jump the user's view.
    bool done(bool changed)
    {
        if (!changed)
            return false;
        Private& d = *m_grid.d;
        const int row = m_grid.currentRow();
        d.lastRow = row;
        if (m_grid.dataSet())
            m_grid.dataSet()->moveTo(row);
        if (m_inSight && row >= 0)
            d.view->scrollTo(d.model->index(row, m_grid.anchorColumn()));
        return true;
    }

private:
    DataGrid& m_grid;
    // Set for the object's whole life and restored on destruction, so it covers the model call
    // made between construction and done().
    const QScopedValueRollback<bool> m_quiet;
    const bool m_inSight;
};

int DataGrid::appendRowFrom(const data::MemDataSet& src, int srcRow)
{
    const int row = rowCount();
    // The new row's number is the old count, or -1 when the model refused the insert.
    return insertRowFrom(row, src, srcRow) ? row : -1;
}

bool DataGrid::insertRow(int row, const QVariantList& values)
{
    QuietRowChange change(*this);
    return change.done(d->model->insertRecord(row, values));
}

bool DataGrid::insertRowFrom(int row, const data::MemDataSet& src, int srcRow)
{
    QuietRowChange change(*this);
    return change.done(d->model->insertRecordFrom(row, src, srcRow));
}

bool DataGrid::setRowFrom(int row, const data::MemDataSet& src, int srcRow)
{
    QuietRowChange change(*this);
    return change.done(d->model->setRecordFrom(row, src, srcRow));
}

bool DataGrid::removeRow(int row)
{
    const int current = currentRow();
    // Removing a row that is not current, or any row without a dataset, keeps the current record
    // and stays silent. Removing the current row first moves to a neighbour, then forces an
    // announcement because the record behind the current row has changed.
    if (row < 0 || row != current || !dataSet()) {
        QuietRowChange change(*this);
        return change.done(d->model->removeRecord(row));
    }
    {
        // Left to itself the selection model would fall back to the row above.
        QuietRowChange change(*this);
        // Removing row 3 of 10 makes row 4 current, which is row 3 after the removal; removing row
        // 9 of 10 falls back to row 8; with a single row, next is -1 and the selection is cleared.
        const int next = row + 1 < rowCount() ? row + 1 : row - 1;
        setCurrentRow(next);
        change.done(d->model->removeRecord(row));
    }
    // Forced because the row number may equal lastRow while the record behind it is another one.
    rowChanged(currentRow(), true);
    return true;
}

// The current cell's column, else the first visible one: the table does not scroll to a cell
// of a hidden column.
int DataGrid::anchorColumn() const
{
    const QHeaderView* header = d->header();
    const QModelIndex current = d->view->currentIndex();
    if (current.isValid() && !header->isSectionHidden(current.column()))
        return current.column();
    // Walks visual positions, so the first visible column is the leftmost one the user sees, not
    // the lowest model index. With every column hidden it still returns the leftmost; with no
    // columns logicalIndex(0) gives -1.
    for (int v = 0; v < header->count(); ++v)
        if (!header->isSectionHidden(header->logicalIndex(v)))
            return header->logicalIndex(v);
    return header->logicalIndex(0);
}

// New data: the dataset's current row, else the first; announced even when the number is the
// same, because the row behind it is not.
void DataGrid::showNewData()
{
    const data::MemDataSet* ds = dataSet();
    int row = -1;
    if (ds && !ds->isEmpty())
        row = ds->eof() ? 0 : ds->recNo();
    {
        const QScopedValueRollback quiet(d->quiet, true);
        // Kept quiet so the row is announced only once, below.
        setCurrentRow(row);
    }
    // Forced whenever a dataset is set; with none, the announcement happens only if the row
    // differs from lastRow, such as from 2 to -1.
    rowChanged(currentRow(), ds != nullptr);
}

void DataGrid::rowChanged(int row, bool force)
{
    // Repeated signals for the same row are dropped unless forced; with row -1 the dataset cursor
    // is left where it was.
    if (row == d->lastRow && !force)
        return;
    d->lastRow = row;
    if (row >= 0 && dataSet())
        dataSet()->moveTo(row);
    emit currentRowChanged(row);
}

bool DataGrid::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == d->view && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // The key is reported without being consumed, so the view still handles it.
        if (key == Qt::Key_Return || key == Qt::Key_Enter)
            emit returnPressed(currentRow());
    }
    // Mouse requests arrive at a viewport, keyboard requests at the table.
    if (event->type() == QEvent::ContextMenu &&
        (watched == d->view || watched == d->view->viewport() ||
         watched == d->view->frozenView()->viewport())) {
        contextMenu(static_cast<QWidget*>(watched), *static_cast<QContextMenuEvent*>(event));
        // Returning true stops the watched widget's default context menu handling.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void DataGrid::contextMenu(QWidget* from, const QContextMenuEvent& event)
{
    // A menu asked for from the keyboard opens at the centre of the current row's anchor cell when
    // that cell is visible, else at the event's own position; the current row does not change.
    if (event.reason() != QContextMenuEvent::Mouse) {
        const int row = currentRow();
        QPoint at = event.globalPos();
        if (row >= 0) {
            const QRect rect = d->view->visualRect(d->model->index(row, anchorColumn()));
            if (d->view->viewport()->rect().intersects(rect))
                at = d->view->viewport()->mapToGlobal(rect.center());
        }
        emit contextMenuRequested(row, at);
        return;
    }
    // A mouse click is mapped into the view that owns the viewport clicked; a click below the last
    // row gives -1, which leaves the current row alone but is still emitted.
    QTableView* view = from == d->view->frozenView()->viewport()
                           ? d->view->frozenView()
                           : static_cast<QTableView*>(d->view);
    const QPoint pos = view->viewport()->mapFrom(from, event.pos());
    const int row = view->indexAt(pos).row();
    // The menu acts on the current row: the row clicked becomes it first.
    if (row >= 0 && row != currentRow())
        setCurrentRow(row);
    emit contextMenuRequested(row, event.globalPos());
}

// ---- columns

void DataGrid::fitColumnsToContents()
{
    // The base's hint is public: every row (see the vertical header's precision), as the
    // delegate paints it.
    const QAbstractItemView* view = d->view;
    const QHeaderView* header = d->header();
    for (int section = 0; section < d->model->columnCount(); ++section) {
        if (header->isSectionHidden(section))
            continue;
        const QString field = d->model->column(section).fieldName;
        // A column grows to the larger of its title and its widest cell, and also the footer's
        // text when the footer is shown; it never shrinks below its stored width.
        int needed = qMax(header->sectionSizeHint(section), view->sizeHintForColumn(section));
        if (isFooterVisible())
            needed = qMax(needed, d->footer->contentWidth(field));
        if (needed > d->model->column(section).width)
            setColumnWidth(field, needed);
    }
}

int DataGrid::sectionOf(const QString& field) const
{
    return d->model->indexOf(field);
}

void DataGrid::clearColumns()
{
    d->model->clearColumns();
}

bool DataGrid::addColumn(const GridColumn& column)
{
    if (!d->model->addColumn(column))
        return false;
    const int section = d->model->columnCount() - 1;
    // The section is given at least the header's minimum size.
    d->header()->resizeSection(section, qMax(column.width, d->header()->minimumSectionSize()));
    d->header()->setSectionHidden(section, !column.visible);
    d->view->syncFrozen();
    // Rebuilding the columns loses the current cell; the row itself has not changed.
    if (currentRow() < 0 && d->lastRow >= 0 && d->lastRow < d->model->rowCount()) {
        // Quiet because lastRow already names this row.
        const QScopedValueRollback quiet(d->quiet, true);
        setCurrentRow(d->lastRow);
    }
    return true;
}

int DataGrid::columnCount() const
{
    return d->model->columnCount();
}

bool DataGrid::hasColumn(const QString& field) const
{
    return sectionOf(field) >= 0;
}

GridColumn DataGrid::column(const QString& field) const
{
    const int section = sectionOf(field);
    return section < 0 ? GridColumn() : d->model->column(section);
}

QStringList DataGrid::columnOrder() const
{
    QStringList order;
    const QHeaderView* header = d->header();
    // Field names in visual order, which differs from model order once the user drags columns.
    for (int v = 0; v < header->count(); ++v)
        order.append(d->model->column(header->logicalIndex(v)).fieldName);
    return order;
}

void DataGrid::setColumnOrder(const QStringList& fields)
{
    QHeaderView* header = d->header();
    QList<int> target;
    for (const QString& field : fields) {
        // Names are trimmed, and unknown or repeated ones are ignored; columns not named keep
        // their present relative order after the named ones.
        const int section = sectionOf(field.trimmed());
        if (section >= 0 && !target.contains(section))
            target.append(section);
    }
    for (int v = 0; v < header->count(); ++v)
        if (!target.contains(header->logicalIndex(v)))
            target.append(header->logicalIndex(v));
    // Each target column is moved into position 'to' in turn, so earlier positions stay settled.
    // For example, visual order [b, a, c] with fields [c] gives target [c, b, a], and the first
    // move alone yields it.
    for (int to = 0; to < target.size(); ++to)
        header->moveSection(header->visualIndex(target[to]), to);
}

int DataGrid::columnWidth(const QString& field) const
{
    const int section = sectionOf(field);
    return section < 0 ? -1 : d->model->column(section).width;
}

void DataGrid::setColumnWidth(const QString& field, int width)
{
    const int section = sectionOf(field);
    if (section < 0)
        return;
    // Clamped to the header's minimum. A hidden column only stores the width, which
    // setColumnVisible() applies when it shows the column again.
    width = qMax(width, d->header()->minimumSectionSize());
    d->model->column(section).width = width;
    if (!d->header()->isSectionHidden(section))
        d->header()->resizeSection(section, width);
}

bool DataGrid::isColumnVisible(const QString& field) const
{
    const int section = sectionOf(field);
    return section >= 0 && d->model->column(section).visible;
}

void DataGrid::setColumnVisible(const QString& field, bool visible)
{
    const int section = sectionOf(field);
    if (section < 0)
        return;
    const int width = d->model->column(section).width;  // unhiding reports the old size
    d->model->column(section).visible = visible;
    d->header()->setSectionHidden(section, !visible);
    if (visible)
        d->header()->resizeSection(section, width);
    d->view->syncFrozen();
}

QString DataGrid::columnCaption(const QString& field) const
{
    const int section = sectionOf(field);
    return section < 0 ? QString() : d->model->column(section).caption;
}

void DataGrid::setColumnCaption(const QString& field, const QString& caption)
{
    const int section = sectionOf(field);
    if (section >= 0)
        d->model->setCaption(section, caption);
}

void DataGrid::setColumnTitleMark(const QString& field, const QString& mark)
{
    const int section = sectionOf(field);
    if (section >= 0)
        d->model->setTitleMark(section, mark);
}

QString DataGrid::columnTitle(const QString& field) const
{
    const int section = sectionOf(field);
    return section < 0 ? QString() : d->model->title(section);
}

// ---- titles and frozen columns

void DataGrid::setSortIndicator(const QString& field, Qt::SortOrder order)
{
    const int section = sectionOf(field);
    for (QHeaderView* h : {d->header(), d->view->frozenView()->horizontalHeader()}) {
        // Both headers show the indicator; an unknown field hides it on both.
        h->setSortIndicatorShown(section >= 0);
        h->setSortIndicator(section, order);
    }
}

void DataGrid::setFrozenColumnCount(int n)
{
    // Ignored without the FrozenColumns feature, so frozenColumnCount() keeps its old value.
    if (d->features.testFlag(FrozenColumns))
        d->view->setFrozenCount(n);
}

int DataGrid::frozenColumnCount() const
{
    return d->view->frozenCount();
}

// ---- footer

void DataGrid::setFooterVisible(bool visible)
{
    // Without the Footer feature this setter and the other footer setters do nothing, and the
    // getters return empty values.
    if (!d->footer)
        return;
    d->footerVisible = visible;
    d->footer->setVisible(visible);
}

bool DataGrid::isFooterVisible() const
{
    return d->footer && d->footerVisible;
}

void DataGrid::setFooterText(const QString& field, const QString& text, Qt::Alignment alignment)
{
    if (d->footer)
        d->footer->setText(field, text, alignment);
}

void DataGrid::setFooterSum(const QString& field)
{
    if (d->footer)
        d->footer->setSum(field);
}

void DataGrid::setFooterValue(const QString& field, const QVariant& value)
{
    if (d->footer)
        d->footer->setValue(field, value);
}

void DataGrid::clearFooter(const QString& field)
{
    if (d->footer)
        d->footer->clearCell(field);
}

void DataGrid::clearFooters()
{
    if (d->footer)
        d->footer->clearCells();
}

void DataGrid::setFooterSumsActive(bool active)
{
    if (d->footer)
        d->footer->setSumsActive(active);
}

bool DataGrid::footerSumsActive() const
{
    return d->footer && d->footer->sumsActive();
}

QString DataGrid::footerText(const QString& field) const
{
    return d->footer ? d->footer->text(field) : QString();
}

QVariant DataGrid::footerValue(const QString& field) const
{
    return d->footer ? d->footer->value(field) : QVariant();
}

}  // namespace zn::grid
