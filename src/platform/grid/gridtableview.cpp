/*
 * Builds frozen columns by laying a second QTableView (m_frozen) over the left edge of the main
 * viewport. Both views share the model and the selection model. The overlay shows only the first
 * m_frozenCount visible columns, in the main header's order and widths. Its scroll bars are hidden
 * and its vertical scroll position is tied both ways to the main one. syncFrozen recomputes the
 * frozen set on header resizes, moves and count changes; placeFrozenView sizes the overlay after
 * resizes and geometry updates, and scrollTo keeps the target cell from ending up under the
 * overlay.
 */
#include <QHeaderView>
#include <QScrollBar>

#include "platform/grid/gridtableview_p.h"

namespace zn::grid {

GridTableView::GridTableView(QWidget* parent) : QTableView(parent), m_frozen(new QTableView(this))
{
    // Per-pixel scrolling in both views lets the vertical offsets copied between them line rows up
    // exactly.
    setHorizontalScrollMode(ScrollPerPixel);
    setVerticalScrollMode(ScrollPerPixel);
    setUpFrozenView();

    QHeaderView* header = horizontalHeader();
    connect(header, &QHeaderView::sectionResized, this, &GridTableView::syncFrozen);
    connect(header, &QHeaderView::sectionMoved, this, &GridTableView::syncFrozen);
    connect(header, &QHeaderView::sectionCountChanged, this, &GridTableView::syncFrozen);
    // Either header may learn of new columns first.
    connect(m_frozen->horizontalHeader(), &QHeaderView::sectionCountChanged, this,
            &GridTableView::syncFrozen);
    connect(m_frozen->horizontalHeader(), &QHeaderView::sectionResized, this,
            &GridTableView::onFrozenSectionResized);
    // A two-way link. It does not loop, because setValue with the slider's current value emits no
    // valueChanged.
    connect(verticalScrollBar(), &QAbstractSlider::valueChanged, m_frozen->verticalScrollBar(),
            &QAbstractSlider::setValue);
    connect(m_frozen->verticalScrollBar(), &QAbstractSlider::valueChanged, verticalScrollBar(),
            &QAbstractSlider::setValue);
}

void GridTableView::setUpFrozenView()
{
    // Keyboard focus stays on the main view, which owns the current index.
    m_frozen->setFocusPolicy(Qt::NoFocus);
    m_frozen->setFrameShape(QFrame::NoFrame);
    m_frozen->verticalHeader()->hide();
    m_frozen->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_frozen->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_frozen->setVerticalScrollMode(ScrollPerPixel);
    m_frozen->setHorizontalScrollMode(ScrollPerPixel);
    m_frozen->setEditTriggers(NoEditTriggers);
    m_frozen->setSelectionBehavior(SelectRows);
    m_frozen->setAutoScroll(false);  // the table scrolls to the current row; rows follow it
    m_frozen->hide();
    // Puts the main viewport below the overlay so the frozen columns paint on top of the scrolling
    // ones.
    viewport()->stackUnder(m_frozen);
}

void GridTableView::setModel(QAbstractItemModel* model)
{
    QTableView::setModel(model);
    m_frozen->setModel(model);
    // Must follow both setModel calls, since setModel gives each view a new selection model.
    // Sharing one keeps selection and current row the same in both views.
    m_frozen->setSelectionModel(selectionModel());
    syncFrozen();
}

void GridTableView::setFrozenCount(int n)
{
    m_frozenCount = qMax(0, n);
    syncFrozen();
}

int GridTableView::frozenWidth() const
{
    int width = 0;
    for (int logical : m_frozenSections)
        width += horizontalHeader()->sectionSize(logical);
    return width;
}

// m_syncing blocks re-entry: resizing the overlay's sections here emits sectionResized, which
// would otherwise push sizes back into the main header.
void GridTableView::syncFrozen()
{
    if (m_syncing)
        return;
    m_syncing = true;
    const QHeaderView* header = horizontalHeader();
    m_frozenSections.clear();
    // Walks visual order, skipping hidden columns. With a count of 2 and columns A, B (hidden), C,
    // the frozen sections are A and C.
    for (int v = 0; v < header->count() && m_frozenSections.size() < m_frozenCount; ++v)
        if (!header->isSectionHidden(header->logicalIndex(v)))
            m_frozenSections.append(header->logicalIndex(v));

    copySectionOrder();
    QHeaderView* frozenHeader = m_frozen->horizontalHeader();
    for (int logical = 0; logical < frozenHeader->count(); ++logical) {
        const bool frozen = m_frozenSections.contains(logical);
        frozenHeader->setSectionHidden(logical, !frozen);
        if (frozen)
            frozenHeader->resizeSection(logical, header->sectionSize(logical));
    }
    // Rows must be as tall as the main view's, or the overlay's rows drift out of line.
    m_frozen->verticalHeader()->setDefaultSectionSize(verticalHeader()->defaultSectionSize());
    m_frozen->setVisible(!m_frozenSections.isEmpty());
    placeFrozenView();
    m_syncing = false;
}

// Fixes each visual position in turn by moving the matching logical section there. Earlier
// positions are already right, so later moves do not disturb them.
void GridTableView::copySectionOrder()
{
    const QHeaderView* header = horizontalHeader();
    QHeaderView* frozenHeader = m_frozen->horizontalHeader();
    for (int v = 0; v < header->count() && v < frozenHeader->count(); ++v) {
        const int from = frozenHeader->visualIndex(header->logicalIndex(v));
        if (from != v)
            frozenHeader->moveSection(from, v);
    }
}

void GridTableView::placeFrozenView()
{
    if (m_frozenSections.isEmpty())
        return;
    QHeaderView* header = horizontalHeader();
    m_frozen->horizontalHeader()->setFixedHeight(header->height());
    // The overlay never grows wider than the viewport. Its top is at the header's y, so its own
    // header covers the frozen part of the main header.
    const int width = qMin(frozenWidth(), viewport()->width());
    m_frozen->setGeometry(viewport()->x(), header->y(), width,
                          header->height() + viewport()->height());
    // Copied again after a geometry change, which can reset the overlay's scroll position.
    m_frozen->verticalScrollBar()->setValue(verticalScrollBar()->value());
}

void GridTableView::onFrozenSectionResized(int logical, int, int newSize)
{
    // A user resizing a frozen column in the overlay's header resizes the main column. Resizes
    // made by syncFrozen are ignored, since they came from the main header.
    if (!m_syncing)
        horizontalHeader()->resizeSection(logical, newSize);
}

void GridTableView::scrollTo(const QModelIndex& index, ScrollHint hint)
{
    // The horizontal offset is saved first, because the base scrollTo may scroll sideways.
    const int column = horizontalScrollBar()->value();
    QTableView::scrollTo(index, hint);
    if (!index.isValid() || m_frozenSections.isEmpty())
        return;
    if (m_frozenSections.contains(index.column())) {
        horizontalScrollBar()->setValue(column);  // a frozen cell is always in sight
        return;
    }
    // visualRect is relative to the viewport. With 120 pixels of frozen columns and a cell whose
    // left edge is at 50, 70 pixels lie under the overlay, so the view scrolls back 70.
    const int hiddenBy = frozenWidth() - visualRect(index).left();
    if (hiddenBy > 0)
        horizontalScrollBar()->setValue(horizontalScrollBar()->value() - hiddenBy);
}

void GridTableView::resizeEvent(QResizeEvent* event)
{
    QTableView::resizeEvent(event);
    // The viewport size changed, so the overlay's width and height follow.
    placeFrozenView();
}

void GridTableView::updateGeometries()
{
    QTableView::updateGeometries();
    placeFrozenView();
}

}  // namespace zn::grid
