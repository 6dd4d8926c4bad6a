#pragma once

#include <memory>
#include <QString>

#include "client/core/basefrm.h"
#include "shared/tcols_vk.h"

namespace Ui {
class TFrmPaiXuSeZhi;
}

namespace zn::client {

// The sort settings dialog. The caller sets Lbzd, calls ChuShiZhi(), runs exec() and reloads its
// data when HadSave is true. Saving sets SortType, SortFields and SortValues only; the
// single-column field and direction belong to the title clicks.
class TFrmPaiXuSeZhi : public TFrmBase {
    Q_OBJECT
public:
    explicit TFrmPaiXuSeZhi(QWidget* parent = nullptr);
    ~TFrmPaiXuSeZhi() override;

    void ChuShiZhi() override;

    TCols_vk* Lbzd = nullptr;  // owned by the caller
    bool HadSave = false;

    // Empty when every row of the sort list names a column; else the message that refuses it.
    QString CheckSortList() const;

protected:
    void OnShown() override;

private:
    bool fillFromLbzd();
    void fillAvailable();
    void fillSortList();
    void appendSortRow(const QString& caption, const QString& direction);
    void appendPlaceholderRow();
    bool sortListEmpty() const;
    int sortRowOf(const QString& caption) const;
    void addColumn();
    void removeColumn();
    void moveSortRow(int delta);
    void save();
    void refuseAndClose();

    std::unique_ptr<Ui::TFrmPaiXuSeZhi> ui;
};

}  // namespace zn::client
