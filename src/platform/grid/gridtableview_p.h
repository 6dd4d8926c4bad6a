#pragma once

#include <QList>
#include <QTableView>

namespace zn::grid {

// The grid's table with its first visible columns frozen: a second view over the same model and
// selection lies on the left of the viewport and shows only those columns, while the table
// scrolls its other columns beneath it. Row scrolling, selection, widths, order and hidden
// columns follow the table; resizing a frozen column in either header resizes it in both.
class GridTableView : public QTableView {
    Q_OBJECT
public:
    explicit GridTableView(QWidget* parent = nullptr);

    void setModel(QAbstractItemModel* model) override;

    // The first n visible columns in display order stay at the left; 0 freezes nothing.
    void setFrozenCount(int n);
    int frozenCount() const { return m_frozenCount; }
    // Logical columns actually frozen now, in display order.
    const QList<int>& frozenSections() const { return m_frozenSections; }
    int frozenWidth() const;
    QTableView* frozenView() const { return m_frozen; }

    // Rereads frozen columns, their order, widths and the overlay's place from the table.
    void syncFrozen();

    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void updateGeometries() override;

private:
    void setUpFrozenView();
    void placeFrozenView();
    void copySectionOrder();
    void onFrozenSectionResized(int logical, int oldSize, int newSize);

    QTableView* m_frozen;
    int m_frozenCount = 0;
    QList<int> m_frozenSections;
    bool m_syncing = false;
};

}  // namespace zn::grid
